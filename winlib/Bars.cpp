// Control bars: toolbar, band bar, status bar.
#include "Bars.h"
#include "Controls.h"
#include "Frame.h"
#include "App.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// The text of string nID after its first '\n' (the tooltip), or empty.
CString TooltipText(UINT nID)
{
    CString strFull;
    // Id 0, which separators have, gives no text and skips the string lookup.
    if (nID == 0 || !AfxLoadString(nID, strFull))
        return CString();
    // A string "Opens a document\nOpen" gives "Open"; a string without a newline gives an empty
    // tooltip, not the whole string.
    int nNewLine = strFull.Find('\n');
    return nNewLine < 0 ? CString() : strFull.Mid(nNewLine + 1);
}

// Toolbar buttons as command user interfaces.
class CToolCmdUI : public CCmdUI {
public:
    // Addresses the button by its command id through the toolbar's messages; the enable message is
    // sent only when the state differs, so idle updates leave unchanged buttons alone, while
    // m_bEnableChanged is set on every call.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        HWND hWnd = m_pOther->GetSafeHwnd();
        BOOL bEnabled = (BOOL)::SendMessageA(hWnd, TB_ISBUTTONENABLED, m_nID, 0) != 0;
        if (bEnabled != (bOn != FALSE))
            ::SendMessageA(hWnd, TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn != FALSE, 0));
    }
    // Any nonzero nCheck checks the button; the value 2 is treated the same as 1.
    void SetCheck(int nCheck) override
    {
        ::SendMessageA(m_pOther->GetSafeHwnd(), TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck != 0, 0));
    }
    // Command updates never change a toolbar button's text.
    void SetText(LPCTSTR) override {}
};

} // namespace

// ---------------------------------------------------------------------------
// CControlBar

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    // A plain bar asks for its current window size, in either orientation.
    CRect rc;
    GetWindowRect(&rc);
    return rc.Size();
}

// A plain bar has no command updates; the toolbar, band bar and status bar override this.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

CFrameWnd* CControlBar::GetParentFrame() const
{
    // Climbs through every ancestor, so a bar placed inside a band bar still finds its frame; only
    // windows whose permanent object is a CFrameWnd count.
    for (HWND hWnd = ::GetParent(m_hWnd); hWnd; hWnd = ::GetParent(hWnd)) {
        if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(hWnd)))
            return pFrame;
    }
    return nullptr;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM: {
        // What a control inside the bar reports goes to the bar's owner,
        // after the control itself had its chance (reflection).
        LRESULT lResult = 0;
        // Each of the three messages keeps the sending control's handle in a different place.
        HWND hWndCtrl = message == WM_COMMAND ? (HWND)lParam
                      : message == WM_NOTIFY ? ((NMHDR*)lParam)->hwndFrom
                      : ((LPDRAWITEMSTRUCT)lParam)->hwndItem;
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        // The bar itself is left out, so its own notifications are not reflected back to it; a
        // control that handles the message ends it here.
        if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, &lResult))
            return lResult;
        CWnd* pOwner = GetOwner();
        // Never forwarded to the bar itself, which would loop; a bar without an owner falls
        // through to default handling.
        if (pOwner && pOwner->m_hWnd != m_hWnd)
            return pOwner->SendMessage(message, wParam, lParam);
        break;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CToolBarCtrl

HIMAGELIST CToolBarCtrl::SetImageList(CImageList* pImageList)
{
    // Returns the image list the control used before this call.
    return (HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle());
}

HIMAGELIST CToolBarCtrl::SetHotImageList(CImageList* pImageList)
{
    return (HIMAGELIST)SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle());
}

// ---------------------------------------------------------------------------
// CToolBar

CToolBar::CToolBar() {}

CToolBar::~CToolBar()
{
    // The embedded control object only borrows the bar's handle through GetToolBarCtrl; cleared so
    // that it no longer holds the handle once the window is gone.
    m_ctrl.m_hWnd = nullptr;
    // Destroyed only while this object still owns the handle and the window belongs to the calling
    // thread, because DestroyWindow cannot destroy a window of another thread.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
        ::DestroyWindow(m_hWnd);
    // The image strip belongs to the bar and is freed only after the window that used it is gone.
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    // Only the CBRS_ bits are kept as the bar style; the remaining bits go to the window.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_rcBorders = rcBorders;
    // The frame lays the bar out; the control keeps its place and size.
    // It always has its tooltip window; CBRS_TOOLTIPS decides whether it shows.
    DWORD dwWndStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | TBSTYLE_TOOLTIPS
                     | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    SetOwner(pParentWnd);
    // Has to come before any button is added, because the control must know the size of the
    // TBBUTTON structure.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Runs after creation, once the tooltip window exists, so the CBRS_TOOLTIPS bit can switch it
    // on or off.
    SetBarStyle(m_dwStyle);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, MAKEINTRESOURCEA(241));
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const WORD* pData = hGlobal ? (const WORD*)::LockResource(hGlobal) : nullptr;
    DWORD dwSize = ::SizeofResource(hInst, hRsrc);
    // The resource is an array of WORDs: the version, which must be 1, the image width, the image
    // height, the count, and then that many command ids.
    if (!pData || dwSize < 4 * sizeof(WORD) || pData[0] != 1)
        return FALSE;
    const WORD wWidth = pData[1], wHeight = pData[2], wCount = pData[3];
    // Checks that all the ids lie inside the resource: a count of 3 needs 7 WORDs, which is 14
    // bytes.
    if (dwSize < (4u + wCount) * sizeof(WORD))
        return FALSE;

    std::vector<UINT> ids(pData + 4, pData + 4 + wCount);
    if (!SetButtons(ids.data(), (int)ids.size()))
        return FALSE;
    // Buttons are 7 pixels wider and taller than their images, so a 16 x 15 image gives 23 x 22
    // buttons.
    SetSizes(CSize(wWidth + 7, wHeight + 7), CSize(wWidth, wHeight));
    // The image strip is the bitmap with the same resource name.
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    HBITMAP hbm = ::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName);
    if (!hbm)
        return FALSE;
    BITMAP bm = {};
    ::GetObjectA(hbm, sizeof bm, &bm);
    // The strip holds one image of the image size (SetSizes) per button.
    const int nImages = bm.bmWidth / std::max<int>(1, m_sizeImage.cx);
    TBADDBITMAP tbab = { nullptr, (UINT_PTR)hbm };
    // Once a strip is in the control it is swapped in place, so the buttons keep their image
    // indexes; the old bitmap is freed only after the swap has worked.
    if (m_hbmImageWell) {
        TBREPLACEBITMAP tbrb = { nullptr, (UINT_PTR)m_hbmImageWell, nullptr, (UINT_PTR)hbm, nImages };
        if (!SendMessage(TB_REPLACEBITMAP, 0, (LPARAM)&tbrb)) {
            ::DeleteObject(hbm);
            return FALSE;
        }
        ::DeleteObject(m_hbmImageWell);
    } else if (SendMessage(TB_ADDBITMAP, nImages, (LPARAM)&tbab) == -1) {
        ::DeleteObject(hbm);
        return FALSE;
    }
    m_hbmImageWell = hbm;
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // The control is emptied first, so each call replaces all the buttons rather than adding to
    // them.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons;
    int iImage = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON button = {};
        button.iString = -1;
        // A null array turns every entry into a separator.
        if (lpIDArray && lpIDArray[i] != ID_SEPARATOR) {
            // Image indexes count only real buttons: the ids {A, separator, B} give A image 0 and
            // B image 1.
            button.iBitmap = iImage++;
            button.idCommand = (int)lpIDArray[i];
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        } else {
            // For a separator iBitmap holds its width in pixels, not an image index.
            button.iBitmap = 8;     // separator width
            button.fsStyle = TBSTYLE_SEP;
        }
        buttons.push_back(button);
    }
    // With no entries nothing is sent, the call succeeds, and the control stays empty.
    if (buttons.empty())
        return TRUE;
    return (BOOL)SendMessage(TB_ADDBUTTONSA, (WPARAM)buttons.size(), (LPARAM)buttons.data());
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    // Image size first: the control fits the button size around it.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
    Invalidate();
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button = {};
    // An index out of range gives 0, the same id that a separator has.
    if (!SendMessage(TB_GETBUTTON, nIndex, (LPARAM)&button))
        return 0;
    return (UINT)button.idCommand;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button = {};
    if (!SendMessage(TB_GETBUTTON, nIndex, (LPARAM)&button))
        return 0;
    // The style goes in the low word and the state in the high word; SetButtonStyle expects the
    // same packing.
    return MAKELONG(button.fsStyle, button.fsState);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
    // Each half is cut to a byte, because the control keeps style and state as bytes.
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    SendMessage(TB_SETBUTTONINFOA, nIndex, (LPARAM)&info);
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(TB_SETBUTTONINFOA, nIndex, (LPARAM)&info);
}

CString CToolBar::GetButtonText(int nIndex) const
{
    char szText[256] = {0};
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = szText;
    info.cchText = sizeof szText;
    // A failed query gives the empty text; a text longer than the buffer is cut to fit it.
    if (SendMessage(TB_GETBUTTONINFOA, nIndex, (LPARAM)&info) == -1)
        return CString();
    return CString(szText);
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const
{
    // The control object is no window of its own: each call puts the bar's current handle into it,
    // so a caller always reaches the live toolbar.
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    CControlBar::SetBarStyle(dwStyle);
    // The tooltip window exists whenever the control does; this only activates or silences it.
    if (HWND hWndTip = (HWND)SendMessage(TB_GETTOOLTIPS))
        ::SendMessageA(hWndTip, TTM_ACTIVATE, (dwStyle & CBRS_TOOLTIPS) != 0, 0);
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    SIZE size = {0, 0};
    SendMessage(TB_GETMAXSIZE, 0, (LPARAM)&size);
    // With no buttons the control reports a height of 0, so the button height from the high word
    // of the button size keeps a row for the bar in the frame.
    if (size.cy == 0) {     // no buttons yet: one button's height
        DWORD dwSize = (DWORD)SendMessage(TB_GETBUTTONSIZE);
        size.cy = HIWORD(dwSize);
    }
    CSize result(size.cx + m_rcBorders.left + m_rcBorders.right, size.cy + m_rcBorders.top + m_rcBorders.bottom);
    // For a vertical layout the width and height trade places.
    return bHorz ? result : CSize(result.cy, result.cx);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    int nCount = GetCount();
    for (int i = 0; i < nCount; ++i) {
        TBBUTTON button = {};
        SendMessage(TB_GETBUTTON, i, (LPARAM)&button);
        // Separators have no command to update.
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = (UINT)i;
        state.m_nID = (UINT)button.idCommand;
        // Each button goes through DoUpdate with its own command id and index, so the frame's
        // update handlers decide its state.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The toolbar's own tooltip asks the toolbar for its texts: the text
    // after '\n' of the button command's string. Everything else from the
    // tooltip stays with the control.
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = (NMHDR*)lParam;
        // Asks the toolbar control itself for its tooltip window, without passing through this
        // procedure again.
        HWND hWndTip = (HWND)DefWindowProc(TB_GETTOOLTIPS, 0, 0);
        // The null check keeps a notification without a sender from matching a toolbar that has no
        // tooltip window.
        if (pNMHDR->hwndFrom && pNMHDR->hwndFrom == hWndTip) {
            if (pNMHDR->code == TTN_GETDISPINFOA) {
                NMTTDISPINFOA* pInfo = (NMTTDISPINFOA*)pNMHDR;
                // With CBRS_TOOLTIPS off the tip gets an empty text.
                CString strTip = (m_dwStyle & CBRS_TOOLTIPS) ? TooltipText((UINT)pNMHDR->idFrom) : CString();
                // lstrcpynA cuts the tip to the fixed buffer and always ends it with a NUL.
                lstrcpynA(pInfo->szText, strTip, (int)sizeof pInfo->szText);
                pInfo->lpszText = pInfo->szText;
                pInfo->hinst = nullptr;
                return 0;
            }
            if (pNMHDR->code == TTN_GETDISPINFOW) {
                NMTTDISPINFOW* pInfo = (NMTTDISPINFOW*)pNMHDR;
                CString strTip = (m_dwStyle & CBRS_TOOLTIPS) ? TooltipText((UINT)pNMHDR->idFrom) : CString();
                // Converted from the ANSI code page; a conversion that fails, for example because
                // the text does not fit, leaves an empty tip instead.
                int n = ::MultiByteToWideChar(CP_ACP, 0, strTip, -1, pInfo->szText,
                                              (int)(sizeof pInfo->szText / sizeof pInfo->szText[0]));
                if (n == 0)
                    pInfo->szText[0] = 0;
                pInfo->lpszText = pInfo->szText;
                pInfo->hinst = nullptr;
                return 0;
            }
            // Other tooltip notifications stay with the control's own handling and are not passed
            // to the owner.
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CReBar

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    // The frame places the band bar; it computes its own height.
    DWORD dwWndStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    if (!CWnd::Create(REBARCLASSNAMEA, nullptr, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    SetOwner(pParentWnd);
    // The band bar is set up without an image list.
    REBARINFO info = { sizeof info, 0, nullptr };
    SendMessage(RB_SETBARINFO, 0, (LPARAM)&info);
    return TRUE;
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR pszText, CBitmap* pbmp, DWORD dwStyle)
{
    REBARBANDINFOA rbbi = {};
    rbbi.cbSize = sizeof rbbi;
    rbbi.fMask = RBBIM_STYLE;
    // A background bitmap is used only when the CBitmap actually holds a handle.
    if (pbmp && pbmp->GetSafeHandle()) {
        rbbi.fMask |= RBBIM_BACKGROUND;
        rbbi.hbmBack = (HBITMAP)pbmp->GetSafeHandle();
    }
    return DoAddBar(pBar, &rbbi, pszText, dwStyle);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText, DWORD dwStyle)
{
    REBARBANDINFOA rbbi = {};
    rbbi.cbSize = sizeof rbbi;
    rbbi.fMask = RBBIM_STYLE | RBBIM_COLORS;
    rbbi.clrFore = clrFore;
    rbbi.clrBack = clrBack;
    return DoAddBar(pBar, &rbbi, pszText, dwStyle);
}

BOOL CReBar::DoAddBar(CWnd* pBar, REBARBANDINFOA* pRBBI, LPCTSTR pszText, DWORD dwStyle)
{
    CControlBar* pControlBar = dynamic_cast<CControlBar*>(pBar);
    // A control bar reports its horizontal fixed size; any other window is measured by its current
    // window rectangle.
    CSize size = pControlBar ? pControlBar->CalcFixedLayout(FALSE, TRUE) : CSize(0, 0);
    if (!pControlBar) {
        CRect rc;
        pBar->GetWindowRect(&rc);
        size = rc.Size();
    }
    // The bar's commands keep going to the frame once it is the band bar's child.
    if (pControlBar && !pControlBar->GetOwner())
        pControlBar->SetOwner(GetOwner());
    pRBBI->fStyle = dwStyle;
    // The minimum, current and ideal band widths all start at the child's width, so the band opens
    // showing the whole child.
    pRBBI->fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    pRBBI->hwndChild = pBar->GetSafeHwnd();
    pRBBI->cxMinChild = size.cx;
    pRBBI->cyMinChild = size.cy;
    pRBBI->cx = size.cx;
    pRBBI->cxIdeal = size.cx;
    if (pszText) {
        pRBBI->fMask |= RBBIM_TEXT;
        pRBBI->lpText = const_cast<LPSTR>(pszText);
    }
    // Index -1 adds the band after all the others.
    return (BOOL)SendMessage(RB_INSERTBANDA, (WPARAM)-1, (LPARAM)pRBBI);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // A bar resized after it was added (CToolBar::SetSizes) gets a band to fit.
    UINT nBands = GetBandCount();
    for (UINT i = 0; i < nBands; ++i) {
        REBARBANDINFOA rbbi = {};
        rbbi.cbSize = sizeof rbbi;
        rbbi.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
        if (!GetBandInfo(i, &rbbi))
            continue;
        CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(rbbi.hwndChild));
        if (!pBar)
            continue;
        CSize size = pBar->CalcFixedLayout(FALSE, TRUE);
        // Only bands whose size no longer matches their bar are changed, so an unchanged layout
        // sends no update.
        if ((int)rbbi.cxMinChild != size.cx || (int)rbbi.cyMinChild != size.cy) {
            rbbi.fMask = RBBIM_CHILDSIZE | RBBIM_IDEALSIZE;
            rbbi.cxMinChild = size.cx;
            rbbi.cyMinChild = size.cy;
            rbbi.cxIdeal = size.cx;
            SetBandInfo(i, &rbbi);
        }
    }
    CRect rc;
    GetWindowRect(&rc);
    // The height is whatever the band bar reports for its rows.
    int cy = (int)GetBarHeight();
    // A stretching layout asks for 32767, that is, all the width there is; otherwise the current
    // width.
    CSize result(bStretch ? 32767 : rc.Width(), cy);
    return bHorz ? result : CSize(result.cy, result.cx);
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UINT nBands = GetBandCount();
    for (UINT i = 0; i < nBands; ++i) {
        REBARBANDINFOA rbbi = {};
        rbbi.cbSize = sizeof rbbi;
        rbbi.fMask = RBBIM_CHILD;
        if (GetBandInfo(i, &rbbi)) {
            // Only children that are control bars with permanent objects get updates; plain
            // windows in bands are skipped.
            if (CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(rbbi.hwndChild)))
                pBar->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
        }
    }
}

// ---------------------------------------------------------------------------
// CStatusBar

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD dwWndStyle = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER;
    // The size grip is added only when the parent can be resized.
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME))
        dwWndStyle |= SBARS_SIZEGRIP;
    if (!CWnd::Create(STATUSCLASSNAMEA, nullptr, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    SetOwner(pParentWnd);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // The panes are rebuilt from scratch on every call.
    m_panes.clear();
    CClientDC dc(this);
    CFont* pFont = GetFont();
    // Widths are measured in the bar's own font; when it has none, the DC's default font is used.
    CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
    BOOL bAllLoaded = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane = { lpIDArray[i], SBPS_NORMAL, 0, CString() };
        if (pane.nID == ID_SEPARATOR) {
            // A separator becomes a stretching pane with no text and width 0.
            pane.nStyle = SBPS_STRETCH;
        } else {
            // A missing string makes the result FALSE, but the pane is still added with an empty
            // text.
            if (!AfxLoadString(pane.nID, pane.strText))
                bAllLoaded = FALSE;
            pane.cxText = dc.GetTextExtent(pane.strText).cx;
        }
        m_panes.push_back(pane);
    }
    if (pOldFont)
        dc.SelectObject(pOldFont);
    // The parts must exist before their texts are set, because the text message addresses a part
    // by index.
    UpdateParts();
    for (int i = 0; i < GetCount(); ++i)
        UpdatePaneText(i);
    // The Caps, Num and Scroll panes start out showing the current state of their keys.
    UpdateKeyIndicators();
    return bAllLoaded;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first pane with the id wins; -1 when no pane has it.
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[(size_t)i].nID == nIDFind)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    SendMessage(SB_GETRECT, nIndex, (LPARAM)lpRect);
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_panes[(size_t)nIndex].strText = lpszNewText;
    if (bUpdate)
        UpdatePaneText(nIndex);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].strText : CString();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // at() throws std::out_of_range for a bad index, unlike the getters above, which return
    // defaults.
    const Pane& pane = m_panes.at((size_t)nIndex);
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    Pane& pane = m_panes.at((size_t)nIndex);
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    UpdateParts();
    UpdatePaneText(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    Pane& pane = m_panes.at((size_t)nIndex);
    if (pane.nStyle == nStyle)
        return;
    // Parts are recomputed only when the stretch bit flips; other bits change only how the text is
    // shown.
    bool bStretchChanged = ((pane.nStyle ^ nStyle) & SBPS_STRETCH) != 0;
    pane.nStyle = nStyle;
    if (bStretchChanged)
        UpdateParts();
    UpdatePaneText(nIndex);
}

void CStatusBar::UpdateKeyIndicators()
{
    static const struct { UINT nID; int nVirtKey; } keys[] = {
        { ID_INDICATOR_CAPS, VK_CAPITAL }, { ID_INDICATOR_NUM, VK_NUMLOCK }, { ID_INDICATOR_SCRL, VK_SCROLL },
    };
    for (const auto& key : keys) {
        int nIndex = CommandToIndex(key.nID);
        if (nIndex < 0)
            continue;
        // The low bit of GetKeyState is the key's toggle state.
        bool bOn = (::GetKeyState(key.nVirtKey) & 1) != 0;
        UINT nStyle = GetPaneStyle(nIndex);
        // A key that is off disables its pane, which hides the pane's text.
        SetPaneStyle(nIndex, bOn ? (nStyle & ~SBPS_DISABLED) : (nStyle | SBPS_DISABLED));
    }
}

void CStatusBar::UpdatePaneText(int nIndex)
{
    const Pane& pane = m_panes[(size_t)nIndex];
    // Only the drawing bits of the pane style pass to the control, combined with the pane index in
    // wParam.
    UINT nFlags = pane.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
    // A disabled pane shows an empty text but keeps its string, which shows again once the pane is
    // enabled.
    LPCSTR pszShown = (pane.nStyle & SBPS_DISABLED) ? "" : (LPCSTR)pane.strText;
    SendMessage(SB_SETTEXTA, (WPARAM)(nIndex | nFlags), (LPARAM)pszShown);
}

void CStatusBar::UpdateParts()
{
    if (!m_hWnd || m_panes.empty())
        return;
    int borders[3] = {0, 0, 0};     // horizontal, vertical, between panes
    SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
    // A horizontal border of 0 is raised to 2, giving a margin of 2 * 2 + 6 = 10 pixels per fixed
    // pane.
    const int cxMargin = 2 * std::max(borders[0], 2) + 6;
    CRect rc;
    GetClientRect(&rc);
    int cxFixed = 0, nStretch = 0;
    for (const Pane& pane : m_panes) {
        if (pane.nStyle & SBPS_STRETCH)
            ++nStretch;
        else
            cxFixed += pane.cxText + cxMargin + borders[2];
    }
    if (GetStyle() & SBARS_SIZEGRIP)
        cxFixed += ::GetSystemMetrics(SM_CXVSCROLL);
    // The width left over is shared equally by the stretching panes and is never negative: 600
    // pixels with 250 fixed and two stretching panes gives 175 each.
    int cxStretch = nStretch ? std::max(0, (int)rc.Width() - cxFixed) / nStretch : 0;
    std::vector<int> rights;
    int x = 0;
    for (const Pane& pane : m_panes) {
        // Each entry is a right edge, counted from the left edge of the bar.
        x += (pane.nStyle & SBPS_STRETCH) ? cxStretch : pane.cxText + cxMargin + borders[2];
        rights.push_back(x);
    }
    rights.back() = -1;     // the last pane reaches the right edge
    SendMessage(SB_SETPARTS, rights.size(), (LPARAM)rights.data());
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    CRect rc;
    GetWindowRect(&rc);
    // 32767 in the stretching direction makes the status bar take the whole width; its height is
    // its current window height.
    return bHorz ? CSize(32767, rc.Height()) : CSize(rc.Width(), 32767);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // A status bar's idle update only refreshes the key indicators.
    UpdateKeyIndicators();
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CControlBar::WindowProc(message, wParam, lParam);
    // Recomputed after the control has handled the resize, because the widths of the stretching
    // panes depend on the client width.
    if (message == WM_SIZE)
        UpdateParts();
    return lResult;
}
