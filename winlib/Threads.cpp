// CWinThread, AfxBeginThread, AfxEndThread and the message loop.
#include "Threads.h"
#include "WinLibState.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
// Each thread's own CWinThread, set by ThreadEntry or AfxSetThread and read by AfxGetThread. It
// stays null on threads that neither of these set.
thread_local CWinThread* t_pThread = nullptr;
}

CWinThread* AfxGetThread() { return t_pThread; }

// The application object sets itself as the main thread's.
void AfxSetThread(CWinThread* pThread) { t_pThread = pThread; }

CWinThread::CWinThread() {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    unsigned nThreadID = 0;
    // The thread is always created suspended, so m_hThread and m_nThreadID are stored before it
    // can run, end and delete this object.
    m_hThread = (HANDLE)_beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this,
                                       dwCreateFlags | CREATE_SUSPENDED, &nThreadID);
    if (!m_hThread)
        return FALSE;
    m_nThreadID = nThreadID;
    // Once running, the thread may end and delete this object at any time.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    // Set before the thread body runs, so AfxGetThread works inside it.
    t_pThread = pThread;
    UINT nExitCode;
    if (pThread->m_pfnThreadProc)
        nExitCode = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    else if (pThread->InitInstance())
        nExitCode = (UINT)pThread->Run();
    else
        nExitCode = (UINT)pThread->ExitInstance();
    // Temporary wrappers made on this thread are freed first. Delete comes last because it may
    // free pThread, after which only the local nExitCode is used.
    AfxDeleteTempMaps();
    t_pThread = nullptr;
    pThread->Delete();
    return nExitCode;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance()
{
    // After GetMessage returns FALSE, m_msgCur holds WM_QUIT, whose wParam is the code given to
    // PostQuitMessage.
    return (int)m_msgCur.wParam;
}

BOOL CWinThread::OnIdle(LONG)
{
    // Returning FALSE ends the idle round after this first call.
    AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // From the message's window up to the main window, each object may take it.
    HWND hWndStop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // The main window is still offered the message, but windows above it are not. With no main
        // window, the walk reaches the top level.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // A pointer that did not move, a repaint and the caret's blink do not
    // change what the bars show.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        bool bSame = m_msgLast.message == pMsg->message && m_msgLast.pt.x == pMsg->pt.x && m_msgLast.pt.y == pMsg->pt.y;
        m_msgLast = *pMsg;
        // TRUE only when the pointer moved, so a second WM_MOUSEMOVE at the same point does not
        // restart idle processing.
        return !bSame;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // Idle calls run while the queue is empty, with lIdleCount counting 0, 1, 2 and so on. The
        // first FALSE from OnIdle stops them until a message restarts idle processing.
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    // Forced suspended, so the priority is set before the thread can run and delete the object.
    // The caller's flag then decides whether to resume.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        // m_bAutoDelete is still TRUE here, so this frees the object.
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    CWinThread* pThread = t_pThread;
    AfxDeleteTempMaps();
    t_pThread = nullptr;
    // With bDelete FALSE, the object survives and the caller must delete it.
    if (pThread && bDelete)
        pThread->Delete();
    _endthreadex(nExitCode);
    for (;;) {}     // not reached
}
