// Threads: CWinThread and AfxBeginThread. A worker thread runs one
// function; its CWinThread deletes itself (and closes m_hThread) when the
// function returns, unless m_bAutoDelete was cleared before it ended.
#pragma once

#include "Window.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    virtual ~CWinThread();

    // Starts the thread (suspended with CREATE_SUSPENDED).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    operator HANDLE() const { return m_hThread; }

    // A thread without a function runs these: InitInstance, then Run (a
    // message loop) if it succeeded, then ExitInstance for the exit code.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Idle-time work; TRUE asks for more idle calls.
    virtual BOOL OnIdle(LONG lCount);
    // Deletes the object if m_bAutoDelete (called when the thread ends).
    virtual void Delete();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;     // the thread's main window: the loop ends when it goes

protected:
    // One message through PreTranslateMessage and DispatchMessage; FALSE at WM_QUIT.
    BOOL PumpMessage();
    // Whether a message should start a new round of idle calls.
    virtual BOOL IsIdleMessage(MSG* pMsg);

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    MSG m_msgCur = {};
    MSG m_msgLast = {};

private:
    static unsigned __stdcall ThreadEntry(void* pThread);
};

// Starts pfnThreadProc(pParam) on a new thread; the returned object
// deletes itself when the thread ends.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread (started by AfxBeginThread) with nExitCode.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The CWinThread of the calling thread (the application on the main thread), or null.
CWinThread* AfxGetThread();
