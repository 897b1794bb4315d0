// Painting and layout, read back from pixels: the gradient's bands in a
// memory DC, the painted texts and the banner in the view's client area,
// the status line, and the places of the children.
#include "BatchProtocol.h"
#include "Gradient.h"
#include "ListRows.h"
#include "MainWindowTest.h"
#include "ViewTestSupport.h"
#include "WindowCapture.h"
#include "resource.h"

#include <set>

namespace {

unsigned Rgb(int r, int g, int b) { return ((unsigned)r << 16) | ((unsigned)g << 8) | (unsigned)b; }

// A bare popup window of exactly nWidth x nHeight (no frame), so that its
// window rectangle is the size the gradient is measured on.
class PopupWindow {
public:
    PopupWindow(int nWidth, int nHeight)
    {
        m_hWnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, nWidth, nHeight, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    }
    ~PopupWindow() { ::DestroyWindow(m_hWnd); }
    HWND m_hWnd;
};

// The gradient of a window nWidth x nHeight, painted into a memory DC.
CapturedImage PaintGradient(int nWidth, int nHeight)
{
    PopupWindow window(nWidth, nHeight);
    CapturedImage image;
    HDC hdcScreen = ::GetDC(nullptr);
    HDC hdcMem = ::CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, nWidth, nHeight);
    HGDIOBJ hOld = ::SelectObject(hdcMem, hbm);
    PaintGradientBackground(CWnd::FromHandle(window.m_hWnd), CDC::FromHandle(hdcMem));
    EXPECT_TRUE(CaptureBitmapOfDC(hdcMem, nWidth, nHeight, image));
    ::SelectObject(hdcMem, hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(hdcMem);
    ::ReleaseDC(nullptr, hdcScreen);
    return image;
}

// Every band is 4 rows of one colour across the whole width.
void ExpectUniformBands(const CapturedImage& image)
{
    for (int y = 0; y < image.nHeight; y++) {
        const unsigned clrBand = image.At(0, y - y % 4);
        for (int x : { 0, image.nWidth / 2, image.nWidth - 1 }) {
            if (image.At(x, y) != clrBand) {
                ADD_FAILURE() << "row " << y << ", x " << x << " differs from its band";
                return;
            }
        }
    }
}

TEST(GradientTest, A400PixelWindowGoesFromGreyTo192_225_142InSinglePrecision)
{
    const CapturedImage image = PaintGradient(300, 400);
    ASSERT_EQ(image.nHeight, 400);
    EXPECT_EQ(image.At(0, 0), Rgb(239, 239, 239)) << "the first band is one step below 240";
    EXPECT_EQ(image.At(0, 4), Rgb(239, 239, 238));
    EXPECT_EQ(image.At(0, 396), Rgb(192, 225, 142)) << "the last of 100 bands";
    EXPECT_EQ(image.At(299, 399), Rgb(192, 225, 142));
    ExpectUniformBands(image);
}

TEST(GradientTest, A600PixelWindowEndsOneLowerInEachChannel)
{
    const CapturedImage image = PaintGradient(200, 600);
    ASSERT_EQ(image.nHeight, 600);
    EXPECT_EQ(image.At(0, 0), Rgb(239, 239, 239));
    EXPECT_EQ(image.At(0, 4), Rgb(239, 239, 238));
    EXPECT_EQ(image.At(0, 596), Rgb(191, 224, 141)) << "the last of 150 bands";
    ExpectUniformBands(image);
}

TEST(GradientTest, ChannelsAreTruncatedTowardZeroToTheirLow8Bits)
{
    // One pixel high: q = 0.25, so the one band steps by 192, 60 and 392;
    // blue becomes -152, whose low 8 bits are 104.
    const CapturedImage image = PaintGradient(10, 1);
    ASSERT_EQ(image.nHeight, 1);
    EXPECT_EQ(image.At(0, 0), Rgb(48, 180, 104));
    // Three pixels high: blue 240 - 130.67 = 109.33, truncated to 109.
    const CapturedImage image3 = PaintGradient(10, 3);
    EXPECT_EQ(image3.At(0, 2), Rgb(176, 220, 109));
}

class ViewPaintTest : public MainWindowTest {
protected:
    // The view's client area as painted now.
    CapturedImage CaptureView()
    {
        View().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages(30);
        CapturedImage image;
        HDC hdc = ::GetDC(View().m_hWnd);
        RECT rc;
        ::GetClientRect(View().m_hWnd, &rc);
        EXPECT_TRUE(CaptureBitmapOfDC(hdc, rc.right, rc.bottom, image));
        ::ReleaseDC(View().m_hWnd, hdc);
        return image;
    }

    int ViewWindowHeight()
    {
        RECT rc;
        ::GetWindowRect(View().m_hWnd, &rc);
        return rc.bottom - rc.top;
    }

    // Pixels of clr inside rc (client coordinates), leaving out the visible
    // children, so that only what the view paints itself counts.
    int CountPainted(const CapturedImage& image, const RECT& rc, unsigned clr)
    {
        std::vector<RECT> children;
        for (HWND hChild = ::GetWindow(View().m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(hChild))
                continue;
            RECT rcChild;
            ::GetWindowRect(hChild, &rcChild);
            ::MapWindowPoints(nullptr, View().m_hWnd, (LPPOINT)&rcChild, 2);
            children.push_back(rcChild);
        }
        int nCount = 0;
        for (int y = std::max(0, (int)rc.top); y < std::min(image.nHeight, (int)rc.bottom); y++) {
            for (int x = std::max(0, (int)rc.left); x < std::min(image.nWidth, (int)rc.right); x++) {
                bool bInChild = false;
                for (const RECT& rcChild : children)
                    bInChild = bInChild || (x >= rcChild.left && x < rcChild.right && y >= rcChild.top && y < rcChild.bottom);
                if (!bInChild && image.At(x, y) == clr)
                    nCount++;
            }
        }
        return nCount;
    }
};

const unsigned kBlack = 0;
const unsigned kTextBack = 0xBEE18E;  // RGB(190, 225, 142)

// "Select All " only where the box shows; the instruction only in stages
// 0, 2 and 4. Both are black text on (190, 225, 142).
TEST_F(ViewPaintTest, LabelAndInstructionAreDrawnInTheirStagesOnly)
{
    FillAllLists(View());
    for (int nStage : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE("stage " + std::to_string(nStage));
        View().SetStage(nStage);
        const CapturedImage image = CaptureView();
        const int h = ViewWindowHeight();
        const RECT rcLabel = { 90, h - 57, 200, h - 30 };
        const RECT rcInstruction = { 50, h - 80, 600, h - 60 };
        const bool bLabel = nStage == 0 || nStage == 2;
        const bool bInstruction = nStage != 1 && nStage != 3;
        if (bLabel) {
            EXPECT_GT(CountPainted(image, rcLabel, kBlack), 20);
            EXPECT_GT(CountPainted(image, rcLabel, kTextBack), 100);
        } else {
            EXPECT_EQ(CountPainted(image, rcLabel, kBlack), 0);
            EXPECT_EQ(CountPainted(image, rcLabel, kTextBack), 0);
        }
        if (bInstruction)
            EXPECT_GT(CountPainted(image, rcInstruction, kBlack), 50);
        else
            EXPECT_EQ(CountPainted(image, rcInstruction, kBlack), 0);
    }
}

// The logo is copied as it is; the banner bitmap is never filled, so
// MERGEPAINT turns its untouched (black) pixels white and leaves the
// background where the text's white cells lie.
TEST_F(ViewPaintTest, LogoIsCopiedAndTheBannerMergesOntoTheGradient)
{
    const CapturedImage image = CaptureView();

    HDC hdcScreen = ::GetDC(nullptr);
    HDC hdcMem = ::CreateCompatibleDC(hdcScreen);
    HBITMAP hbmLogo = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_LOGO));
    ASSERT_NE(hbmLogo, nullptr);
    HGDIOBJ hOld = ::SelectObject(hdcMem, hbmLogo);
    CapturedImage logo;
    ASSERT_TRUE(CaptureBitmapOfDC(hdcMem, 76, 76, logo));
    ::SelectObject(hdcMem, hOld);
    ::DeleteObject(hbmLogo);

    int nDiffer = 0;
    for (int y = 0; y < 76; y++)
        for (int x = 0; x < 76; x++)
            nDiffer += image.At(10 + x, 10 + y) != logo.At(x, y);
    EXPECT_EQ(nDiffer, 0) << "logo pixels at (10, 10)";

    // The gradient the view would have under the banner.
    RECT rcView;
    ::GetWindowRect(View().m_hWnd, &rcView);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, image.nWidth, image.nHeight);
    hOld = ::SelectObject(hdcMem, hbm);
    PaintGradientBackground(&View(), CDC::FromHandle(hdcMem));
    CapturedImage gradient;
    ASSERT_TRUE(CaptureBitmapOfDC(hdcMem, image.nWidth, image.nHeight, gradient));
    ::SelectObject(hdcMem, hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(hdcMem);
    ::ReleaseDC(nullptr, hdcScreen);

    EXPECT_EQ(image.At(151, 11), gradient.At(151, 11)) << "inside the text's white cell";
    EXPECT_EQ(image.At(150 + 519, 10 + 64), 0xFFFFFFu) << "an unfilled pixel of the banner";
}

TEST_F(ViewPaintTest, StatusLineLeavesATailUntilTheNextRepaint)
{
    FillAllLists(View());
    View().SetStage(STAGE_REPAIRING);
    CaptureView();
    const CRect rcStatus = View().m_rcStatus;
    ASSERT_GT(rcStatus.Width(), 400);
    const RECT rcTail = { rcStatus.left + 200, rcStatus.top, rcStatus.right, rcStatus.bottom };

    View().DrawStatusLine("Reparing....    C:\\Documents and Settings\\user\\My Documents\\long name.doc");
    CapturedImage image;
    auto grab = [&] {
        HDC hdc = ::GetDC(View().m_hWnd);
        RECT rc;
        ::GetClientRect(View().m_hWnd, &rc);
        CaptureBitmapOfDC(hdc, rc.right, rc.bottom, image);
        ::ReleaseDC(View().m_hWnd, hdc);
    };
    grab();
    const int nTail = CountPainted(image, rcTail, kBlack);
    EXPECT_GT(nTail, 30) << "the long text reaches past 200 pixels";

    // A short text covers only its own cells.
    View().DrawStatusLine("Short");
    grab();
    EXPECT_EQ(CountPainted(image, rcTail, kBlack), nTail);

    // A repaint, such as a stage change, wipes the status line out.
    View().SetStage(STAGE_REPAIRING);
    image = CaptureView();
    EXPECT_EQ(CountPainted(image, rcStatus, kBlack), 0);
    EXPECT_EQ(CountPainted(image, rcStatus, kTextBack), 0);
}

// Where LayoutControls puts each child, in the view's client coordinates.
CRect PlaceOf(CWizardView& view, CWnd& child)
{
    CRect rc;
    child.GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, view.m_hWnd, (LPPOINT)&rc, 2);
    return rc;
}

TEST_F(ViewPaintTest, LayoutFollowsTheGivenClientSize)
{
    for (CSize size : { CSize(900, 640), CSize(1150, 790) }) {
        const int cx = size.cx, cy = size.cy;
        SCOPED_TRACE(std::to_string(cx) + " x " + std::to_string(cy));
        View().LayoutControls(SIZE_RESTORED, cx, cy);
        const CRect rcList(50, 100, cx - 50, cy - 180);
        EXPECT_EQ(PlaceOf(View(), View().m_listSource), rcList);
        EXPECT_EQ(PlaceOf(View(), View().m_listRepaired), rcList);
        EXPECT_EQ(PlaceOf(View(), View().m_listSaved), rcList);
        EXPECT_EQ(PlaceOf(View(), View().m_btnNext), CRect(cx - 134, cy - 145, cx - 52, cy - 106));
        EXPECT_EQ(PlaceOf(View(), View().m_btnFinished), CRect(cx - 134, cy - 145, cx - 52, cy - 106));
        EXPECT_EQ(PlaceOf(View(), View().m_btnPrevious), CRect(cx - 243, cy - 145, cx - 159, cy - 106));
        EXPECT_EQ(PlaceOf(View(), View().m_chkSelectAll), CRect(70, cy - 150, 83, cy - 137));
        EXPECT_EQ(PlaceOf(View(), View().m_progress), CRect(100, cy - 130, cx - 100, cy - 110));
        EXPECT_EQ(View().m_rcStatus, CRect(100, cy - 150, cx - 100, cy - 130));
    }
    // Nothing is clamped: a minimized frame's 0 x 0 gives a strip of
    // negative width above the top.
    View().LayoutControls(SIZE_MINIMIZED, 0, 0);
    EXPECT_EQ(View().m_rcStatus, CRect(100, -150, -100, -130));
}

// What a list shows in one stage's capture: the rows of the stage's list
// (C:\docs\<name>), and in stages 1 and 3 the bar and the status line.
struct CaptureRow {
    const char* name;
    bool bTicked;
    const char* column3;   // creation time in stage 0, else the Status
};
struct StageCapture {
    std::vector<CaptureRow> rows;
    int nPos, nUpper;
    const char* statusLine;
};

// Captures of every stage for a person to look at (the help and the README
// show them), under the build folder. Each shows that moment of one run as
// a user sees it: of four picked files a, c and d are ticked and repaired;
// c fails; while d is repaired its rows are still unticked (the repair
// ticks them at its end); c is unticked before the save; d is being saved.
TEST_F(ViewPaintTest, SavesACaptureOfEachStage)
{
    const StageCapture stages[] = {
        { { { "a.doc", true, "Mon, Jan 05, 2026" }, { "b.doc", false, "Tue, Jan 06, 2026" },
            { "c.doc", true, "Wed, Jan 07, 2026" }, { "d.doc", true, "Thu, Jan 08, 2026" } }, 0, 0, nullptr },
        { { { "a.doc", false, "Repaired" }, { "c.doc", false, "Failed" }, { "d.doc", false, "Repairing" } },
          5, 6, "Reparing....    C:\\docs\\d.doc" },
        { { { "a.doc", true, "Repaired" }, { "c.doc", false, "Failed" }, { "d.doc", true, "Repaired" } }, 0, 0,
          nullptr },
        { { { "a.doc", false, "Saved" }, { "d.doc", false, "Saving" } }, 3, 4, "Saving....    C:\\docs\\d.doc" },
        { { { "a.doc", false, "Saved" }, { "d.doc", false, "Saved" } }, 0, 0, nullptr },
    };
    CListCtrl* lists[] = { &View().m_listSource, &View().m_listRepaired, &View().m_listRepaired,
                           &View().m_listSaved, &View().m_listSaved };
    for (int nStage : { 0, 1, 2, 3, 4 }) {
        const StageCapture& capture = stages[nStage];
        EmptyAllLists(View());
        // Every guard passes: the source and the repaired list have a tick.
        AddRow(View().m_listSource, "a.doc", "C:\\docs\\a.doc", true);
        AddRow(View().m_listRepaired, "a.doc", "C:\\docs\\a.doc", true);
        View().SetStage(nStage);
        ASSERT_EQ(View().m_nStage, nStage);
        CListCtrl& list = *lists[nStage];
        list.DeleteAllItems();
        for (const CaptureRow& row : capture.rows)
            AddRow(list, row.name, (std::string("C:\\docs\\") + row.name).c_str(), row.bTicked, row.column3);
        if (capture.statusLine) {
            View().m_progress.SetRange(0, (short)capture.nUpper);
            View().m_progress.SetPos(capture.nPos);
        }
        ::RedrawWindow(m_hFrame, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages(50);
        // After the repaint, which wipes the status line.
        if (capture.statusLine)
            View().DrawStatusLine(capture.statusLine);
        CapturedImage image;
        ASSERT_TRUE(CaptureWindow(m_hFrame, false, image));
        const std::string strPath = CaptureFolder() + "/stage" + std::to_string(nStage) + ".bmp";
        EXPECT_TRUE(SaveBmp(image, strPath)) << strPath;
        // A real picture, not a blank or black one: the gradient alone has
        // dozens of colours.
        std::set<unsigned> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 50u);
    }
}

// A capture of the outcomes a repair shows, for the help's page on the
// repair: each row's Status set by the view from the repair job's code, as
// at the end of a batch.
TEST_F(ViewPaintTest, SavesACaptureOfTheRepairOutcomes)
{
    const struct {
        const char* name;
        WPARAM code;
        const char* status;
    } rows[] = {
        {"letter.doc", PROGRESS_OK, "Repaired"},
        {"report.doc", PROGRESS_PARTLY_REPAIRED, "Partly repaired"},
        {"notes.doc", PROGRESS_NOT_READABLE, "Not readable"},
        {"budget.doc", PROGRESS_FAILED, "Failed"},
    };
    EmptyAllLists(View());
    AddRow(View().m_listSource, "a.doc", "C:\\docs\\a.doc", true);
    AddRow(View().m_listRepaired, "a.doc", "C:\\docs\\a.doc", true);
    View().SetStage(STAGE_REPAIRED);
    ASSERT_EQ(STAGE_REPAIRED, View().m_nStage);
    CListCtrl& list = View().m_listRepaired;
    list.DeleteAllItems();
    std::vector<std::string> statuses;
    for (const auto& row : rows) {
        const int nRow = AddRow(list, row.name, (std::string("C:\\docs\\") + row.name).c_str(), true);
        View().SendMessage(WM_REPAIR_PROGRESS, row.code, nRow);
        statuses.push_back(row.status);
    }
    EXPECT_EQ(statuses, Column(list, 3));
    ::RedrawWindow(m_hFrame, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(50);
    CapturedImage image;
    ASSERT_TRUE(CaptureWindow(m_hFrame, false, image));
    const std::string strPath = CaptureFolder() + "/outcomes.bmp";
    EXPECT_TRUE(SaveBmp(image, strPath)) << strPath;
    std::set<unsigned> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace
