// GDI wrappers: selection gives back what was selected, fills and text
// land where they should.
#include "WinLib.h"
#include "TestResources.h"

#include <gtest/gtest.h>

namespace {

// A memory DC compatible with the screen, with a 40 by 30 bitmap selected in, so each test can
// draw and read pixels back with GetPixel.
class MemoryDCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClientDC screen(nullptr);
        ASSERT_TRUE(m_dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(m_bitmap.CreateCompatibleBitmap(&screen, 40, 30));
        // The DC's own bitmap is kept so TearDown can select it back before m_bitmap and the DC
        // are destroyed.
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
    }
    void TearDown() override { m_dc.SelectObject(m_pOldBitmap); }
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
};

TEST_F(MemoryDCTest, SelectObjectReturnsThePreviousObject)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(17, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, "Times New Roman"));
    // The raw handle of the default font, to compare with the wrapper SelectObject returns.
    HGDIOBJ hDefault = ::GetCurrentObject(m_dc, OBJ_FONT);
    CFont* pOld = m_dc.SelectObject(&font);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetSafeHandle(), hDefault);
    EXPECT_EQ(::GetCurrentObject(m_dc, OBJ_FONT), font.GetSafeHandle());
    // Selecting the old font back returns a wrapper for ours and leaves the DC as it was before
    // font is destroyed.
    CFont* pMine = m_dc.SelectObject(pOld);
    EXPECT_EQ(pMine->GetSafeHandle(), font.GetSafeHandle());
}

TEST_F(MemoryDCTest, FillSolidRectFillsExactlyItsRectangle)
{
    m_dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    // Right and bottom edges are exclusive: (10, 5, 20, 15) covers x 10 to 19 and y 5 to 14, so
    // (19, 14) is filled while (20, 14) and (9, 5) stay white.
    m_dc.FillSolidRect(CRect(10, 5, 20, 15), RGB(190, 225, 142));
    EXPECT_EQ(m_dc.GetPixel(10, 5), RGB(190, 225, 142));
    EXPECT_EQ(m_dc.GetPixel(19, 14), RGB(190, 225, 142));
    EXPECT_EQ(m_dc.GetPixel(20, 14), RGB(255, 255, 255));
    EXPECT_EQ(m_dc.GetPixel(9, 5), RGB(255, 255, 255));
}

TEST_F(MemoryDCTest, BitBltCopiesALoadedBitmap)
{
    CBitmap face;
    ASSERT_TRUE(face.LoadBitmap(IDB_FACE_UP));
    // The bitmap is red with a green last column; copied to (3, 4), its column 9 and row 5 land at
    // (12, 9), which is green, and (13, 9) keeps the black fill.
    EXPECT_EQ(face.GetSize(), CSize(10, 6));
    CDC faceDC;
    ASSERT_TRUE(faceDC.CreateCompatibleDC(&m_dc));
    CBitmap* pOld = faceDC.SelectObject(&face);
    m_dc.FillSolidRect(0, 0, 40, 30, RGB(0, 0, 0));
    ASSERT_TRUE(m_dc.BitBlt(3, 4, 10, 6, &faceDC, 0, 0, SRCCOPY));
    // The face bitmap is selected out before face and faceDC go out of scope.
    faceDC.SelectObject(pOld);
    EXPECT_EQ(m_dc.GetPixel(3, 4), RGB(255, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(12, 9), RGB(0, 255, 0));
    EXPECT_EQ(m_dc.GetPixel(13, 9), RGB(0, 0, 0));
}

TEST_F(MemoryDCTest, TextIsDrawnInTheTextColourOnTheBackgroundColour)
{
    m_dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    m_dc.SetTextColor(RGB(0, 0, 0));
    m_dc.SetBkColor(RGB(0, 128, 0));
    CRect rc(0, 0, 40, 30);
    // With format 0 the text is drawn at the rectangle's top left, and the opaque cell behind it
    // takes the background colour.
    EXPECT_GT(m_dc.DrawText(CString("W"), &rc, 0), 0);
    EXPECT_EQ(m_dc.GetPixel(0, 0), RGB(0, 128, 0));   // opaque: the cell's background
    CSize size = m_dc.GetTextExtent(CString("W"));
    // A pixel just past the width of "W" lies outside the text cell and keeps the white fill.
    EXPECT_EQ(m_dc.GetPixel(size.cx + 1, 1), RGB(255, 255, 255));
}

TEST_F(MemoryDCTest, LinesAndRectangleUseTheDefaultBlackPen)
{
    m_dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    m_dc.MoveTo(2, 2);
    m_dc.LineTo(30, 2);
    // (15, 2) lies on the line from (2, 2) to (30, 2).
    EXPECT_EQ(m_dc.GetPixel(15, 2), RGB(0, 0, 0));
    // MoveTo returns the previous current position, which LineTo left at its end point.
    CPoint ptOld = m_dc.MoveTo(5, 20);
    EXPECT_EQ(ptOld, CPoint(30, 2));
}

} // namespace
