// CFrameWnd: creation from resources, layout of bars and pane, command
// routing to the application, status prompts.
#include "Frame.h"
#include "App.h"
#include "WinLibState.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_MENUSELECT()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() {}
CFrameWnd::~CFrameWnd() {}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    m_nIDHelp = nIDResource;
    CString strFull;
    if (AfxLoadString(nIDResource, strFull)) {
        // The title is the string's text before the first newline: "Repair\nDocument" gives
        // "Repair"; with no string the title stays as it was.
        int nNewLine = strFull.Find('\n');
        m_strTitle = nNewLine < 0 ? strFull : strFull.Left(nNewLine);
    }
    // The frame's class carries the icon of the same id, when there is one;
    // a derived PreCreateWindow may choose another class.
    LPCTSTR lpszClass = nullptr;
    // With no icon of this id the class stays null, and PreCreateWindow registers the default
    // class instead.
    if (HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource))) {
        lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                        (HBRUSH)(COLOR_WINDOW + 1), hIcon);
    }
    // A copy is passed because Create assigns lpszWindowName to m_strTitle, which would otherwise
    // read from the string it is replacing.
    CString strTitle = m_strTitle;
    if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd,
                MAKEINTRESOURCEA(nIDResource), 0, pContext))
        return FALSE;   // the frame has deleted itself
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    // A menu that cannot be loaded ends creation before any window exists: the frame stops being
    // the main window and deletes itself through PostNcDestroy, so callers must not touch it after
    // FALSE.
    if (lpszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            AfxForgetMainWnd(this);
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    // Only the FWS_ bits are kept here; the whole style, those bits included, still goes to
    // CreateEx.
    m_dwFrameStyle = dwStyle & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    int x = rect.left, y = rect.top, cx, cy;
    // rectDefault has CW_USEDEFAULT in left, which makes all four values default; otherwise
    // (10,20,410,320) gives x 10, y 20, cx 400, cy 300.
    if (rect.left == CW_USEDEFAULT) {
        x = y = cx = cy = CW_USEDEFAULT;
    } else {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd->GetSafeHwnd(), hMenu, (LPVOID)pContext)) {
        // The menu is destroyed only if it is still a menu, as the failed window creation may
        // already have destroyed it.
        if (hMenu && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class is registered only when none was chosen; FALSE, when registration fails, stops the
    // window from being created.
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
    }
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // The table is loaded once; a second call keeps the first table and returns FALSE.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

void CFrameWnd::PostNcDestroy()
{
    // Frames must therefore be allocated with new; the object is gone once its window is
    // destroyed.
    delete this;
}

// ---------------------------------------------------------------------------
// Messages

int CFrameWnd::OnCreate(LPCREATESTRUCT)
{
    return Default() == -1 ? -1 : 0;
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The pane takes the focus, as the active view would.
    if (HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::SetFocus(hPane);
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    Default();
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Separators, popups and item 0 show no prompt; the chosen id is tracked and shown at once,
    // which also updates m_nIDLastMessage.
    if (nFlags == 0xFFFF && !hSysMenu)
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;    // the menu closed
    else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK)))
        m_nIDTracking = 0;
    else if (nItemID >= 0xF000 && nItemID < 0xF1F0)
        m_nIDTracking = 0;                      // system commands have no prompts here
    else
        m_nIDTracking = nItemID;
    SetMessageText(m_nIDTracking);
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    // The default procedure runs first, then item states are set; TRUE keeps CWnd from handling
    // the message again. A nonzero high word of lParam marks the window menu, whose items are left
    // alone.
    case WM_INITMENUPOPUP:
        *pResult = Default();
        if (!HIWORD(lParam))
            OnInitMenuPopup((HMENU)wParam);
        return TRUE;
    case WM_EXITMENULOOP:
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        SetMessageText(m_nIDTracking);
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Every item gets its state from its command: with no state handler, it
// is enabled exactly when some handler on the route takes the command.
void CFrameWnd::OnInitMenuPopup(HMENU hMenu)
{
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
        UINT nID = ::GetMenuItemID(hMenu, i);
        if (nID == 0 || nID == (UINT)-1)
            continue;   // separator or popup
        CCmdUI state;
        state.m_hMenu = hMenu;
        state.m_nIndex = (UINT)i;
        state.m_nID = nID;
        // Disabling of items no handler takes applies only to ids below 0xF000, so system commands
        // are never disabled this way.
        state.DoUpdate(this, m_bAutoMenuEnable && nID < 0xF000);
    }
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = (NMHDR*)lParam;
    switch (pNMHDR->code) {
    // A band bar that changed height needs the other bars and the pane moved.
    case RBN_HEIGHTCHANGE:
        RecalcLayout();
        break;
    case TBN_HOTITEMCHANGE: {
        // The pointer on a toolbar button: its prompt, while the bar wants that.
        CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(pNMHDR->hwndFrom));
        if (pBar && (pBar->GetBarStyle() & CBRS_FLYBY)) {
            NMTBHOTITEM* pHot = (NMTBHOTITEM*)pNMHDR;
            // Leaving a button, or a hot id of 0, shows the idle prompt; otherwise the button's
            // command id is tracked and shown.
            m_nIDTracking = (pHot->dwFlags & HICF_LEAVING) ? AFX_IDS_IDLEMESSAGE : (UINT)pHot->idNew;
            if (m_nIDTracking == 0)
                m_nIDTracking = AFX_IDS_IDLEMESSAGE;
            SetMessageText(m_nIDTracking);
        }
        break;
    }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The window's own route is tried first; the application gets the command only if nothing
    // there took it, and with no application the result is FALSE.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Only key messages are checked against the accelerators; a translated key is consumed and
    // goes no further.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable
        && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// Layout

void CFrameWnd::RecalcLayout(BOOL)
{
    // The guard stops nested layouts, such as a band bar's height notification sent while that bar
    // is being moved.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    CRect rc;
    GetClientRect(&rc);
    // Children are taken in Z order, and each bar cuts its strip from the edge of what is left, so
    // earlier bars sit outermost: with an 800 by 600 client, a 28-pixel top bar and a 20-pixel
    // status bar, the pane gets 0,28 to 800,580.
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        int nID = ::GetDlgCtrlID(hChild);
        // A bar hidden on purpose takes no room; the frame itself may be hidden still.
        if (nID < AFX_IDW_CONTROLBAR_FIRST || nID > AFX_IDW_CONTROLBAR_LAST
            || !(::GetWindowLongPtrA(hChild, GWL_STYLE) & WS_VISIBLE))
            continue;
        CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(hChild));
        // A window with a bar id but no CControlBar object is placed at the top at its current
        // window size.
        DWORD dwAlign = pBar ? (pBar->GetBarStyle() & CBRS_ALIGN_ANY) : CBRS_ALIGN_TOP;
        bool bHorz = (dwAlign & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
        if (bHorz && pBar)  // the band bar wraps its bands to the width it gets
            ::MoveWindow(hChild, rc.left, rc.top, rc.Width(), pBar->CalcFixedLayout(TRUE, TRUE).cy, FALSE);
        CSize size;
        if (pBar) {
            size = pBar->CalcFixedLayout(TRUE, bHorz);
        } else {
            CRect rcChild;
            ::GetWindowRect(hChild, &rcChild);
            size = rcChild.Size();
        }
        if (dwAlign & CBRS_ALIGN_BOTTOM) {
            // Each size is clamped to the room left: a 28-pixel bar with 10 pixels remaining gets
            // 10, and with none it gets 0.
            int cy = std::min<int>(size.cy, std::max<int>(0, rc.Height()));
            ::MoveWindow(hChild, rc.left, rc.bottom - cy, rc.Width(), cy, TRUE);
            rc.bottom -= cy;
        } else if (dwAlign & CBRS_ALIGN_LEFT) {
            int cx = std::min<int>(size.cx, std::max<int>(0, rc.Width()));
            ::MoveWindow(hChild, rc.left, rc.top, cx, rc.Height(), TRUE);
            rc.left += cx;
        } else if (dwAlign & CBRS_ALIGN_RIGHT) {
            int cx = std::min<int>(size.cx, std::max<int>(0, rc.Width()));
            ::MoveWindow(hChild, rc.right - cx, rc.top, cx, rc.Height(), TRUE);
            rc.right -= cx;
        } else {
            int cy = std::min<int>(size.cy, std::max<int>(0, rc.Height()));
            ::MoveWindow(hChild, rc.left, rc.top, rc.Width(), cy, TRUE);
            rc.top += cy;
        }
    }
    if (HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(hPane, rc.left, rc.top, std::max<int>(0, rc.Width()), std::max<int>(0, rc.Height()), TRUE);
    m_bInRecalcLayout = FALSE;
}

// ---------------------------------------------------------------------------
// Status prompts and idle time

CString CFrameWnd::GetPrompt(UINT nID)
{
    CString strFull;
    // Id 0 and ids with no string give an empty prompt; "Open a file\nOpen" gives "Open a file".
    if (nID == 0 || !AfxLoadString(nID, strFull))
        return CString();
    int nNewLine = strFull.Find('\n');
    return nNewLine < 0 ? strFull : strFull.Left(nNewLine);
}

CWnd* CFrameWnd::GetMessageBar()
{
    return FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR));
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // A status bar gets the text in pane 0; any other window with the status bar id gets it as its
    // window text.
    CWnd* pBar = GetMessageBar();
    if (CStatusBar* pStatusBar = dynamic_cast<CStatusBar*>(pBar))
        pStatusBar->SetPaneText(0, lpszText);
    else if (pBar)
        pBar->SetWindowText(lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SetMessageText(GetPrompt(nID));
    // Recording the shown id lets idle time skip rewriting a prompt that already shows.
    m_nIDLastMessage = nID;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    if (!m_hWnd)
        return;
    // The prompt is rewritten only when the tracked command changed; then each child bar updates
    // its buttons through this frame's command route.
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(hChild)))
            pBar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}
