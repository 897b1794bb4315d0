// Inside the class library only: the per-thread state (the window being
// created, the message being handled, temporary wrappers) and the
// creation hook that ties a CWnd to its HWND.
#pragma once

#include "Window.h"
#include <unordered_map>

class CGdiObject;
class CDC;

struct AfxThreadState {
    CWnd* pWndInit = nullptr;       // the CWnd whose window is being created
    MSG msgCur = {};                // the message being handled (Default())
    std::unordered_map<HWND, CWnd*>* pTempWnds = nullptr;
    std::unordered_map<HGDIOBJ, CGdiObject*>* pTempGdi = nullptr;
    std::unordered_map<HDC, CDC*>* pTempDCs = nullptr;
};

AfxThreadState& AfxGetThreadState();

// While it lives, the next window created on this thread is tied to pWnd
// (and subclassed if its class has a window procedure of its own).
class CWndCreation {
public:
    explicit CWndCreation(CWnd* pWnd);
    ~CWndCreation();
    // Whether the window was seen being created.
    bool Attached() const { return AfxGetThreadState().pWndInit != m_pWnd; }
    CWndCreation(const CWndCreation&) = delete;
    CWndCreation& operator=(const CWndCreation&) = delete;
private:
    CWnd* m_pWnd;
    CWnd* m_pWndSaved;
    HHOOK m_hHook;
};

// Forgets pWnd as the main window of the calling thread and of the application.
void AfxForgetMainWnd(CWnd* pWnd);

// p, hidden from the optimizer: the class library's Get*/Safe* functions
// answer for a null `this`, as callers rely on, and a compiler may
// otherwise drop the test as impossible.
template <class T> const T* Opaque(const T* p)
{
    asm volatile("" : "+r"(p));
    return p;
}
