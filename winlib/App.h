// The application: CWinApp (the program's one global object, its
// start-up values and the GUI thread's message loop) and the global
// accessors. WinMain lives in AppMain.cpp, linked into the program only.
#pragma once

#include "Window.h"
#include "Threads.h"

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // With no name the title is string AFX_IDS_APP_TITLE (57344), or the
    // program file's name when the string table has none.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance() override;
    // The message loop: accelerators of the main frame (its
    // PreTranslateMessage), idle updates when the queue runs empty; ends
    // when the main window is gone. Returns ExitInstance().
    virtual int Run() override;
    virtual int ExitInstance() override;
    // lCount 0: the main frame's bars are brought up to date; temporary
    // objects are freed.
    virtual BOOL OnIdle(LONG lCount) override;

    // The class library's profile key; kept, nothing here reads it.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // Nothing to do on the systems we run on; kept for the program's start-up.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }

    HICON LoadIcon(UINT nIDResource) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(nIDResource)); }
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

    // ID_APP_EXIT: sends WM_CLOSE to the main window.
    afx_msg void OnAppExit();

    LPCTSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

protected:
    CString m_strAppName;
    CString m_strRegistryKey;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The calling thread's main window, else the application's.
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// Sets up the library for the program: instance, command line, common controls.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// No ActiveX controls here: nothing to enable.
inline void AfxEnableControlContainer() {}
// A message box owned by the main window, captioned with the application title.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
