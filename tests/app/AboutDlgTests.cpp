// The About dialog, opened from the Help menu as a user would, in more than
// one stage: its caption and owner, its first painted line and its frame
// read back from its pixels, and closing it with OK and with Escape.
#include "DialogDriver.h"
#include "ListRows.h"
#include "MainWindowTest.h"
#include "PaintedLines.h"

#include "resource.h"

#include <map>

namespace {

const char kLine1[] = "Kelvaro Salvadoc Version 5.0.1";
const COLORREF kLineBacks[] = { RGB(232, 237, 224), RGB(228, 236, 215), RGB(224, 235, 207), RGB(220, 233, 200),
                                RGB(217, 232, 194), RGB(213, 231, 184), RGB(209, 230, 177) };

// What the watcher saw of the About dialog.
struct AboutSeen {
    bool bSeen = false;
    std::string strCaption;
    HWND hOwner = nullptr;
    bool bHasOk = false;
    ClientPixels pixels;
    // The dialog's controls, in client pixels. They lie over what the
    // dialog paints: with Wine's stand-in for MS Sans Serif the dialog
    // units come out smaller than on a PC, and the OK button then covers
    // part of the frame's bottom line.
    std::vector<RECT> children;

    bool UnderAChild(int x, int y) const { return Covered(children, x, y); }
};

// The colour seen most often in a rectangle of a capture.
COLORREF MostFrequent(const ClientPixels& image, int left, int top, int right, int bottom)
{
    std::map<COLORREF, int> counts;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            counts[image.At(x, y)]++;
    COLORREF best = 0;
    int nBest = -1;
    for (const auto& entry : counts)
        if (entry.second > nBest) {
            best = entry.first;
            nBest = entry.second;
        }
    return best;
}

enum class CloseBy { OkButton, EscapeKey };

class AboutDlgTest : public FrameOnlyTest {
protected:
    // Help, "About Salvadoc...": the dialog is modal, so this returns once
    // the watcher has looked at it and closed it.
    AboutSeen OpenAboutAndClose(CloseBy closeBy, std::vector<std::string>& others)
    {
        AboutSeen seen;
        DialogDriver driver([](HWND hWnd) { return robot::WindowText(hWnd) == "About Salvadoc"; },
                            [&seen, closeBy](HWND hDlg) {
                                seen.bSeen = true;
                                seen.strCaption = robot::WindowText(hDlg);
                                seen.hOwner = ::GetWindow(hDlg, GW_OWNER);
                                HWND hOk = ::GetDlgItem(hDlg, IDOK);
                                seen.bHasOk = hOk != nullptr;
                                // Let it paint, then read its pixels back.
                                ::Sleep(300);
                                ::RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                                ::Sleep(200);
                                CaptureClient(hDlg, seen.pixels);
                                seen.children = ChildRects(hDlg);
                                if (closeBy == CloseBy::OkButton) {
                                    ::PostMessageA(hOk, BM_CLICK, 0, 0);
                                } else {
                                    robot::PressKey(hDlg, VK_ESCAPE);
                                }
                            });
        SendCommand(ID_APP_ABOUT);
        EXPECT_TRUE(driver.Finish());
        others = driver.Others();
        return seen;
    }

    void ExpectPainted(const AboutSeen& seen)
    {
        const ClientPixels& image = seen.pixels;
        ASSERT_GE(image.nWidth, 460);
        ASSERT_GE(image.nHeight, 185);

        // The frame: one black pixel wide, all the way round, wherever no
        // control lies over it.
        int nOffFrame = 0, nVisible = 0;
        auto check = [&](int x, int y) {
            if (seen.UnderAChild(x, y))
                return;
            nVisible++;
            nOffFrame += image.At(x, y) != 0;
        };
        for (int x = 60; x <= 455; x++) {
            check(x, 20);
            check(x, 180);
        }
        for (int y = 20; y <= 180; y++) {
            check(60, y);
            check(455, y);
        }
        EXPECT_GT(nVisible, 1000) << "frame pixels not covered by a control";
        EXPECT_EQ(nOffFrame, 0) << "pixels of the frame that are not black";
        for (const POINT pt : { POINT{ 200, 19 }, POINT{ 200, 21 }, POINT{ 59, 100 }, POINT{ 61, 100 },
                                POINT{ 454, 100 }, POINT{ 456, 100 }, POINT{ 200, 179 }, POINT{ 200, 181 } })
            if (!seen.UnderAChild(pt.x, pt.y)) {
                EXPECT_NE(image.At(pt.x, pt.y), 0u) << "beside the frame at " << pt.x << ", " << pt.y;
            }

        // Line 1, pixel for pixel where no control covers it.
        ExpectPaintedLine(image, seen.children, { kLine1, { 80, 30, 500, 50 }, kLineBacks[0] }, "verdana", 13);

        // Every line is drawn on its own background colour.
        for (int i = 0; i < 7; i++) {
            const int nTop = 30 + 20 * i;
            EXPECT_EQ(Rgb(MostFrequent(image, 80, nTop, 130, nTop + 13)), Rgb(kLineBacks[i])) << "line " << i + 1;
        }
    }
};

TEST_F(AboutDlgTest, OpensFromTheHelpMenuPaintsItsLinesAndClosesWithOk)
{
    std::vector<std::string> others;
    const AboutSeen seen = OpenAboutAndClose(CloseBy::OkButton, others);
    ASSERT_TRUE(seen.bSeen);
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_EQ(seen.strCaption, "About Salvadoc");
    EXPECT_EQ(seen.hOwner, m_hFrame);
    EXPECT_TRUE(seen.bHasOk);
    ExpectPainted(seen);
    EXPECT_TRUE(::IsWindowEnabled(m_hFrame)) << "the frame is usable again";

    if (!seen.pixels.pixels.empty())
        SaveBmp(seen.pixels, CaptureFolder() + "/about.bmp");
}

TEST_F(AboutDlgTest, OpensInTheRepairedStageAndClosesWithEscape)
{
    AddRow(View().m_listRepaired, "a.doc", "C:\\a.doc", true, "Repaired");
    View().SetStage(STAGE_REPAIRED);
    std::vector<std::string> others;
    const AboutSeen seen = OpenAboutAndClose(CloseBy::EscapeKey, others);
    ASSERT_TRUE(seen.bSeen);
    EXPECT_TRUE(others.empty()) << others.front();
    ExpectPainted(seen);
    EXPECT_EQ(View().m_nStage, STAGE_REPAIRED) << "the stage is not changed";
    EXPECT_TRUE(::IsWindowEnabled(m_hFrame));
}

}  // namespace
