// GDI: device contexts (CDC, CPaintDC, CClientDC, CWindowDC) and drawing
// objects (CGdiObject, CPen, CBrush, CFont, CBitmap, CRgn). Each object
// owns its handle and deletes it when destroyed; SelectObject returns the
// previously selected object as a temporary wrapper (valid until the
// thread's next idle time), to be selected back before the DC goes.
#pragma once

#include "Window.h"

// Base of the pen, brush, font, bitmap and region wrappers. Each subclass creates its object
// through Attach, so m_hObject is the one handle that the cast operators and GetObject read.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    // Null while nothing is attached. The destructor calls DeleteObject, so whoever holds a
    // non-null handle here owns it.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() {}
    // Virtual, so deleting a CPen or CFont through a CGdiObject pointer still releases the handle.
    virtual ~CGdiObject() { DeleteObject(); }
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const;

    BOOL Attach(HGDIOBJ hObject);
    // Hands the handle to the caller and leaves m_hObject null, so the destructor has nothing left
    // to delete. Use it to keep a handle alive after its wrapper is gone.
    HGDIOBJ Detach() { HGDIOBJ h = m_hObject; m_hObject = nullptr; return h; }
    BOOL DeleteObject();
    // Copies the object's description (a LOGFONTA, a BITMAP and so on) into lpObject, at most
    // nCount bytes. Returns the bytes written, or 0 on failure, as GetObjectA does.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
    // A stock object: used, never deleted.
    BOOL CreateStockObject(int nIndex);

    static CGdiObject* FromHandle(HGDIOBJ hObject);

protected:
    BOOL m_bStock = FALSE;  // stock objects are never deleted
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() {}
    // The result of CreatePen is dropped, so test GetSafeHandle after construction if creation can
    // fail.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
        { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    operator HPEN() const { return (HPEN)m_hObject; }
    static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() {}
    // explicit keeps a bare COLORREF from turning into a brush by implicit conversion.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateSysColorBrush(int nIndex);
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
    static CBrush* FromHandle(HBRUSH hBrush);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, LPCTSTR lpszFacename)
    {
        // Arguments pass straight to CreateFontA: a negative nHeight asks for a character height,
        // a positive one for a cell height. nWeight 0 picks the default weight.
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic,
                                    bUnderline, cStrikeOut, nCharSet, nOutPrecision, nClipPrecision,
                                    nQuality, nPitchAndFamily, lpszFacename));
    }
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
    // Fills a LOGFONTA with the font's attributes and returns the number of bytes written, 0 on
    // failure.
    int GetLogFont(LOGFONTA* pLogFont) const { return GetObject(sizeof(LOGFONTA), pLogFont); }
    operator HFONT() const { return (HFONT)m_hObject; }
    static CFont* FromHandle(HFONT hFont);
};

// Forward declaration so that CBitmap::CreateCompatibleBitmap can name CDC before its class
// appears.
class CDC;

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    // A bitmap resource of the resource module.
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
    // Loads by name from the resource module. The numeric overload above reaches this one through
    // MAKEINTRESOURCEA.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // nPlanes times nBitcount gives the bits per pixel. When lpBits is not null, its scan lines
    // must be word aligned, as CreateBitmap requires.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
        { return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits)); }
    // Returns the bytes written into pBitMap (width, height, planes, bit count), or 0 on failure.
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    CSize GetSize() const;  // width and height in pixels
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
    static CBitmap* FromHandle(HBITMAP hBitmap);
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    // The right and bottom edges are exclusive: CreateRectRgn(0, 0, 10, 10) covers pixels 0 to 9
    // in each direction.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    operator HRGN() const { return (HRGN)m_hObject; }
};

// ---------------------------------------------------------------------------

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // The device context that every inline drawing and attribute wrapper below acts on.
    HDC m_hDC = nullptr;
    // A second handle kept beside m_hDC. None of the inline wrappers in this class read it.
    HDC m_hAttribDC = nullptr;

    CDC() {}
    // Deletes the DC it holds (made by CreateCompatibleDC, or attached);
    // Detach first to keep it.
    virtual ~CDC();
    // Lets a CDC be passed wherever an HDC is expected.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;

    static CDC* FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    // Selection: each returns the object selected before, or null.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);

    // Attributes
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    // Returns a level to give to RestoreDC, or 0 on failure. RestoreDC(-1) restores the most
    // recent save.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    // Returns the region type or ERROR. The clip only ever shrinks, so bracket this with SaveDC
    // and RestoreDC to undo it.
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    // lpRect must not be null, because its four fields are read directly.
    int IntersectClipRect(LPCRECT lpRect)
        { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }

    // Text
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
        { return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat); }
    // Passes the CString's length instead of -1, so the text is not scanned for its terminator.
    // With DT_CALCRECT, lpRect is updated and nothing is drawn.
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
        { return DrawText((LPCTSTR)str, str.GetLength(), lpRect, nFormat); }
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount)
        { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, (LPCTSTR)str, str.GetLength()); }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent((LPCTSTR)str, str.GetLength()); }

    // Drawing
    // Fills with a solid colour. Like the real library's, this leaves the
    // DC's background colour set to clr.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // cx and cy are a width and a height, not a right and bottom corner.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // Unlike FillSolidRect, this leaves the background colour untouched. pBrush is dereferenced,
    // so it must point to an object.
    void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle()); }
    // A null pSrcDC passes a null source. That is valid only for raster operations that don't read
    // the source, such as PATCOPY or BLACKNESS.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
        { return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop); }
    // Scales nSrcWidth by nSrcHeight source pixels into nWidth by nHeight destination pixels. With
    // equal sizes it behaves like BitBlt.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop)
        { return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr,
                              xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop); }
    // Returns the previous current position.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position to (x, y) without painting the end point, which becomes the
    // new current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Outlines with the selected pen and fills with the selected brush.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Returns CLR_INVALID for a point outside the clipping region.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
};

// BeginPaint / EndPaint for the lifetime of the object.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    virtual ~CPaintDC();
    // The PAINTSTRUCT of this paint. Its rcPaint member is the area that needs redrawing.
    PAINTSTRUCT m_ps;
protected:
    HWND m_hWnd;
};

// GetDC / ReleaseDC of a window's client area.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    virtual ~CClientDC();
protected:
    HWND m_hWnd;
};

// GetWindowDC / ReleaseDC: the whole window, frame included.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    virtual ~CWindowDC();
protected:
    HWND m_hWnd;
};
