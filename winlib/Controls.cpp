// Controls: creation and the few members that are more than one forward.
#include "Controls.h"
#include <algorithm>
#include <string>

// Each macro names a class and its base for the runtime class information that the matching
// DECLARE_DYNAMIC declares.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

// ---------------------------------------------------------------------------
// Buttons

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The system's own button window class; the caption and BS_ styles in dwStyle go straight to
    // window creation.
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// A parent passes its WM_DRAWITEM for this button back here, so the button draws itself with
// DrawItem.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Messages other than WM_DRAWITEM keep the base handling.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    // pResult may be null; when given, TRUE reports the item as drawn.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
                                UINT nIDBitmapResourceFocus, UINT nIDBitmapResourceDisabled)
{
    // A zero id becomes a null name, so the string overload skips that face instead of looking for
    // resource 0.
    auto name = [](UINT nID) { return nID ? MAKEINTRESOURCEA(nID) : (LPCSTR)nullptr; };
    return LoadBitmaps(name(nIDBitmapResource), name(nIDBitmapResourceSel),
                       name(nIDBitmapResourceFocus), name(nIDBitmapResourceDisabled));
}

// TRUE when every face asked for was loaded; without the up face nothing is.
BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled)
{
    // All old faces go first, so after a failed call none of the earlier bitmaps remain.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    // The up face is required; without it no other face is tried and the call fails.
    if (!lpszBitmapResource || !m_bitmap.LoadBitmap(lpszBitmapResource))
        return FALSE;
    BOOL bAllLoaded = TRUE;
    if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel))
        bAllLoaded = FALSE;
    if (lpszBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus))
        bAllLoaded = FALSE;
    if (lpszBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled))
        bAllLoaded = FALSE;
    return bAllLoaded;
}

void CBitmapButton::SizeToContent()
{
    // Fits the window to the up face only; SWP_NOMOVE and SWP_NOZORDER keep its place and
    // stacking.
    CSize size = m_bitmap.GetSize();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // The face of the state, the up face where that one is missing.
    CBitmap* pBitmap = &m_bitmap;
    UINT state = lpDIS->itemState;
    // Selected wins over focused, which wins over disabled; a pressed, focused button with no
    // selected face but a focus face shows the focus face.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        pBitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        pBitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        pBitmap = &m_bitmapDisabled;
    // Only when the up face never loaded is there nothing to draw.
    if (!pBitmap->m_hObject)
        return;

    CDC dc;
    // The DC belongs to the WM_DRAWITEM sender; it is wrapped only for this call and detached at
    // the end.
    dc.Attach(lpDIS->hDC);
    CDC memDC;
    if (memDC.CreateCompatibleDC(&dc)) {
        // The memory DC's first bitmap is put back before memDC goes out of scope.
        CBitmap* pOld = memDC.SelectObject(pBitmap);
        const CRect rc(lpDIS->rcItem);
        const CSize size = pBitmap->GetSize();
        // Copies from the bitmap's top left, clipped to the smaller size: a 40x20 face in a 30x25
        // item copies 30x20.
        dc.BitBlt(rc.left, rc.top, std::min<int>(size.cx, rc.Width()), std::min<int>(size.cy, rc.Height()),
                  &memDC, 0, 0, SRCCOPY);
        memDC.SelectObject(pOld);
    }
    dc.Detach();
}

// ---------------------------------------------------------------------------
// Edit, static

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

// ---------------------------------------------------------------------------
// Image list

HIMAGELIST CImageList::GetSafeHandle() const
{
    const CImageList* self = this;
    asm volatile("" : "+r"(self));
    return self ? self->m_hImageList : nullptr;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Attach refuses a null handle, so a failed ImageList_Create leaves any list already held in
    // place.
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList)
        return FALSE;
    // The object owns its handle; a list held before is destroyed, not leaked.
    DeleteImageList();
    m_hImageList = hImageList;
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // The handle is cleared even when ImageList_Destroy fails, so it is never destroyed twice.
    BOOL bResult = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return bResult;
}

// ---------------------------------------------------------------------------
// List view

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    // Width and subitem are set only when not -1; otherwise their mask bits stay off and the
    // control picks them.
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    // For this message the control reads only iSubItem and pszText; the item index goes in wParam.
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(LVM_SETITEMTEXTA, nItem, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The control cuts the text to the buffer; grow until it fits.
    for (int nLen = 256;; nLen *= 2) {
        std::string buffer((size_t)nLen, '\0');
        LVITEMA item = {};
        item.iSubItem = nSubItem;
        item.pszText = &buffer[0];
        item.cchTextMax = nLen;
        int nRes = (int)SendMessage(LVM_GETITEMTEXTA, nItem, (LPARAM)&item);
        // A result shorter than nLen - 1 means the whole text fit; at 1,048,576 characters the
        // loop stops and returns what it has.
        if (nRes < nLen - 1 || nLen >= (1 << 20))
            return CString(item.pszText);
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    // Returns the characters copied into lpszText, at most nLen - 1.
    return (int)SendMessage(LVM_GETITEMTEXTA, nItem, (LPARAM)&item);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMA item = {};
    // Only the bits set in nMask change; the rest of the item's state is kept.
    item.state = nState;
    item.stateMask = nMask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, nItem, (LPARAM)&item);
}

HIMAGELIST CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // The control's previous list of that type comes back; this object still owns the list it
    // passed.
    return (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, nImageListType, (LPARAM)pImageList->GetSafeHandle());
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // LVM_GETITEMRECT reads the portion wanted (LVIR_ code) from the left field of the rect it
    // then fills.
    lpRect->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

// ---------------------------------------------------------------------------
// Progress bar

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    PBRANGE range = {0, 0};
    // With wParam TRUE the message returns the low limit; both limits come back in range.
    SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&range);
    nLower = range.iLow;
    nUpper = range.iHigh;
}
