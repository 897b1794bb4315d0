// CWinApp and the global accessors of the application.
#include "App.h"
#include "Frame.h"
#include "WinLibState.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void AfxSetThread(CWinThread* pThread);     // Threads.cpp

namespace {
// The application object set by the most recent CWinApp constructor; only that object's destructor
// clears it again.
CWinApp* s_pApp = nullptr;
// Set only by AfxSetResourceHandle; while it is null, resources are loaded from the instance
// handle.
HINSTANCE s_hInstResource = nullptr;

// The program file's name without folder and extension.
CString ModuleTitle()
{
    char szPath[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    // ReverseFind gives -1 when there is no backslash, so Mid(0) keeps the whole name; a path
    // ending in a folder and "app.exe" gives "app".
    int nSlash = strPath.ReverseFind('\\');
    CString strName = strPath.Mid(nSlash + 1);
    int nDot = strName.ReverseFind('.');
    return nDot < 0 ? strName : strName.Left(nDot);
}
} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    s_pApp = this;
    AfxSetThread(this);
    // The application is the program's global object, not one made on the heap, so its thread must
    // never delete it.
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    m_hInstance = ::GetModuleHandleA(nullptr);
    if (lpszAppName)
        m_strAppName = lpszAppName;
    else if (!AfxLoadString(AFX_IDS_APP_TITLE, m_strAppName))
        m_strAppName = ModuleTitle();
    // Points into m_strAppName, so it holds only while that string is left unchanged.
    m_pszAppName = m_strAppName;
}

CWinApp::~CWinApp()
{
    if (s_pApp == this)
        s_pApp = nullptr;
    // Cleared only while the thread pointer still names this object, so no accessor hands out a
    // destroyed application.
    if (AfxGetThread() == this)
        AfxSetThread(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    // Without a main window there is nothing to wait for.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

int CWinApp::ExitInstance()
{
    // The last message the loop fetched, which after the loop is the WM_QUIT; its wParam is the
    // code given to PostQuitMessage.
    return (int)m_msgCur.wParam;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Only the first idle pass after a message updates the frame's bars; later passes with higher
    // counts skip this.
    if (lCount == 0) {
        CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
        // A frame that is not yet created or is hidden gets no command updates.
        if (pFrame && pFrame->m_hWnd && pFrame->IsWindowVisible())
            pFrame->OnIdleUpdateCmdUI();
    }
    return CWinThread::OnIdle(lCount);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    // The profile name shares the application name's buffer.
    m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString strKey;
    // A missing string leaves the key empty, and the empty key is still stored.
    AfxLoadString(nIDRegistryKey, strKey);
    SetRegistryKey(strKey);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------------------

CWinApp* AfxGetApp() { return s_pApp; }

CWnd* AfxGetMainWnd()
{
    // A thread with a main window of its own gets that window before the application's.
    CWinThread* pThread = AfxGetThread();
    if (pThread && pThread->m_pMainWnd)
        return pThread->m_pMainWnd;
    return s_pApp ? s_pApp->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName()
{
    if (s_pApp)
        return s_pApp->m_pszAppName;
    // Without an application object (tests): the same rule as its constructor.
    static const CString strName = [] {
        CString str;
        if (!AfxLoadString(AFX_IDS_APP_TITLE, str))
            str = ModuleTitle();
        return str;
    }();
    return strName;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Before AfxWinInit has run, or without an application, the module handle of the process's own
    // program file is used.
    return s_pApp && s_pApp->m_hInstance ? s_pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return s_hInstResource ? s_hInstResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { s_hInstResource = hInstResource; }

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
    AfxInitCommonControls();
    if (s_pApp) {
        s_pApp->m_hInstance = hInstance;
        s_pApp->m_lpCmdLine = lpCmdLine;
        s_pApp->m_nCmdShow = nCmdShow;
        // Taken again here from the thread that calls AfxWinInit, which in WinMain is the thread
        // that runs the loop.
        s_pApp->m_nThreadID = ::GetCurrentThreadId();
        AfxSetThread(s_pApp);
    }
    return TRUE;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWnd* pMain = AfxGetMainWnd();
    HWND hOwner = pMain ? pMain->GetSafeHwnd() : nullptr;
    if (hOwner && ::GetWindowThreadProcessId(hOwner, nullptr) != ::GetCurrentThreadId())
        hOwner = nullptr;   // another thread's window does not own our box
    // The caption comes from AfxGetAppName, so the box is captioned even when there is no
    // application object.
    return ::MessageBoxA(hOwner, lpszText, AfxGetAppName(), nType);
}

void AfxForgetMainWnd(CWnd* pWnd)
{
    CWinThread* pThread = AfxGetThread();
    // Only the calling thread's own main window ends that thread's loop; the application's pointer
    // is cleared below without posting a quit.
    if (pThread && pThread->m_pMainWnd == pWnd) {
        pThread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);   // the thread's main window is gone: its loop ends
    }
    // Checked on its own: the forgotten window can be the application's main window while the
    // calling thread has a different one.
    if (s_pApp && s_pApp->m_pMainWnd == pWnd)
        s_pApp->m_pMainWnd = nullptr;
}
