// CMainFrame: window class, command routing, focus, size, help and close.
// The creation of its bars is in MainFrameCreate.cpp.
#include "MainFrame.h"

#include "MessageTexts.h"
#include "resource.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
}

CMainFrame::~CMainFrame()
{
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view first: the menu items and toolbar buttons of 61204 to 61209
    // are its commands; then the frame's own map and the application's.
    if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnSetFocus(CWnd* /*pOldWnd*/)
{
    m_wndView.SetFocus();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // The frame's client size, not the view's.
    m_wndView.LayoutControls(nType, cx, cy);
}

void CMainFrame::OnHelpContents()
{
    // Relative: resolved against the current directory. A missing file is
    // not reported.
    ::ShellExecuteA(nullptr, "open", "help.chm", nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnClose()
{
    // Every way of closing passes here: the close box, the system menu,
    // Alt+F4 and File, Exit. A failed shell call is not reported.
    // A running job reports to the view and walks its queue until it ends;
    // closing now would destroy both under it. The job cannot be stopped
    // and ends by itself, so the user is asked to wait for it.
    if (m_wndView.IsBatchRunning()) {
        MessageBox(kBusy, kCaption, MB_ICONWARNING);
        return;
    }
    ::ShellExecuteA(nullptr, "open", SALVADOC_WEB_PAGE, nullptr, nullptr, SW_SHOWNORMAL);
    CFrameWnd::OnClose();
}
