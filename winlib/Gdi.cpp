// GDI objects and device contexts.
#include "Gdi.h"
#include "WinLibState.h"
#include "App.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

CGdiObject* NewWrapperFor(HGDIOBJ hObject)
{
    // Picks the wrapper class from the handle's GDI type; extended pens also get CPen, and unknown
    // types a plain CGdiObject.
    switch (::GetObjectType(hObject)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
    }
}

// The temporary wrapper of hObject, of class T (replaced when the handle
// was seen before as an object of another kind).
template <class T> T* TempGdiObject(HGDIOBJ hObject)
{
    // Wrappers live in a per-thread map keyed by handle and are reused by later calls, so one
    // handle keeps one wrapper while its class fits.
    if (!hObject)
        return nullptr;
    AfxThreadState& state = AfxGetThreadState();
    if (!state.pTempGdi)
        state.pTempGdi = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    CGdiObject*& pTemp = (*state.pTempGdi)[hObject];
    // A wrapper of the wrong class is detached before deletion, so the GDI object itself survives.
    if (pTemp && !dynamic_cast<T*>(pTemp)) {
        pTemp->Detach();
        delete pTemp;
        pTemp = nullptr;
    }
    if (!pTemp) {
        pTemp = NewWrapperFor(hObject);
        // When the handle's own type does not fit T, for example a brush handle asked for as
        // CFont, a plain T wraps it instead.
        if (!dynamic_cast<T*>(pTemp)) {
            delete pTemp;
            pTemp = new T;
        }
        pTemp->m_hObject = hObject;
    }
    return static_cast<T*>(pTemp);
}

} // namespace

// ---------------------------------------------------------------------------

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    const CGdiObject* self = Opaque(this);
    return self ? self->m_hObject : nullptr;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A null handle is refused and the current object kept; otherwise the current object is
    // deleted first, so the wrapper holds only the new handle.
    if (!hObject)
        return FALSE;
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Stock and system-colour objects are only forgotten, never passed to ::DeleteObject, and
    // count as success.
    BOOL bResult = m_bStock ? TRUE : ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    m_bStock = FALSE;
    return bResult;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    if (!Attach(::GetStockObject(nIndex)))
        return FALSE;
    // m_bStock is set after Attach because Attach's DeleteObject clears it.
    m_bStock = TRUE;
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (!Attach(::GetSysColorBrush(nIndex)))
        return FALSE;
    m_bStock = TRUE;
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return TempGdiObject<CGdiObject>(hObject); }
CPen* CPen::FromHandle(HPEN hPen) { return TempGdiObject<CPen>(hPen); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return TempGdiObject<CBrush>(hBrush); }
CFont* CFont::FromHandle(HFONT hFont) { return TempGdiObject<CFont>(hFont); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return TempGdiObject<CBitmap>(hBitmap); }

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

CSize CBitmap::GetSize() const
{
    BITMAP bm = {};
    // Without a bitmap, or when GetBitmap fails, the size is 0 by 0.
    if (!m_hObject || !GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// ---------------------------------------------------------------------------

CDC::~CDC()
{
    // Wrappers that must not delete their DC detach it in their own destructors, which run before
    // this one.
    if (m_hDC)
        ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    const CDC* self = Opaque(this);
    return self ? self->m_hDC : nullptr;
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    AfxThreadState& state = AfxGetThreadState();
    if (!state.pTempDCs)
        state.pTempDCs = new std::unordered_map<HDC, CDC*>;
    // DC wrappers follow the same per-thread scheme as the GDI ones: one per handle, created on
    // first request.
    CDC*& pTemp = (*state.pTempDCs)[hDC];
    if (!pTemp) {
        pTemp = new CDC;
        pTemp->Attach(hDC);
    }
    return pTemp;
}

BOOL CDC::Attach(HDC hDC)
{
    // Attaching over a DC already held fails, so callers delete or detach first; the output and
    // attribute DC become the same handle.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // The new DC is created before the old one is deleted, so a failure leaves the current DC in
    // place.
    HDC hDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
    if (!hDC)
        return FALSE;
    DeleteDC();
    return Attach(hDC);
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // The result wraps the object that was selected before, or is null when selection failed.
    return CPen::FromHandle((HPEN)::SelectObject(m_hDC, pPen->GetSafeHandle()));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, pBrush->GetSafeHandle()));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle((HFONT)::SelectObject(m_hDC, pFont->GetSafeHandle()));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, pBitmap->GetSafeHandle()));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->GetSafeHandle()));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    // Measured on the attribute DC; if the call fails the size stays 0 by 0.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &size);
    return CSize(size);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // (10,20) with size 30 by 40 becomes the rectangle 10,20 to 40,60.
    CRect rc(x, y, x + cx, y + cy);
    FillSolidRect(&rc, clr);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT ptOld = {0, 0};
    ::MoveToEx(m_hDC, x, y, &ptOld);
    return CPoint(ptOld);
}

// ---------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // BeginPaint and EndPaint bracket the object's life; the destructor detaches so ~CDC does not
    // delete the paint DC.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // A DC from GetDC goes back through ReleaseDC, detached first so ~CDC does not delete it.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // The same pairing as CClientDC, but this DC covers the whole window, non-client area
    // included.
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
