// The Setting dialog as a user meets it (Tool, Settings): its look, its
// painted labels, the folder browser behind Browse, the ways to leave it,
// and the last backslash found as a character.
#include "SettingsFixture.h"

#include "MultibyteCodePage.h"
#include "PaintedLines.h"

#include <shellapi.h>
#include <shlobj.h>

namespace {

using robot::Answer;

const char kLabelFace[] = "verdana";
const int kLabelHeight = 13;
const LabelLine kLabels[] = {
    { "Set \"Suffix \" for repaired files.", { 20, 25, 300, 50 }, RGB(231, 237, 222) },
    { "Path for saving repaired file(s)", { 20, 65, 300, 80 }, RGB(221, 234, 202) },
};

BOOL CALLBACK CollectStaticText(HWND hChild, LPARAM lParam)
{
    char szClass[32] = {0};
    ::GetClassNameA(hChild, szClass, sizeof szClass);
    if (lstrcmpiA(szClass, "Static") == 0) {
        char szText[512] = {0};
        ::GetWindowTextA(hChild, szText, sizeof szText);
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(szText);
    }
    return TRUE;
}

// The texts a dialog shows in its static controls (the browser's title).
std::vector<std::string> StaticTexts(HWND hDlg)
{
    std::vector<std::string> texts;
    ::EnumChildWindows(hDlg, CollectStaticText, (LPARAM)&texts);
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string WindowsFolder()
{
    char szFolder[MAX_PATH] = {0};
    ::GetWindowsDirectoryA(szFolder, sizeof szFolder);
    return szFolder;
}

// The name the shell shows for one of its folders.
std::string ShellDisplayName(int nCsidl)
{
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, nCsidl, &pidl)) || !pidl)
        return "(no folder " + std::to_string(nCsidl) + ")";
    SHFILEINFOA info = {};
    ::SHGetFileInfoA((LPCSTR)pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
    ::CoTaskMemFree(pidl);
    return info.szDisplayName;
}

TEST_F(SettingsTest, DialogIsOwnedByTheFrameShowsTheSettingsAndPaintsItsLabels)
{
    StoreAndRestart("C:\\Repaired\\", "_fixed");
    ClientPixels pixels;
    std::vector<RECT> children;
    const auto seen = OpenSettings({ Answer::Button(IDCANCEL).Inspect([&](HWND hDlg) {
        RepaintAndCapture(hDlg, pixels);
        children = ChildRects(hDlg);
    }) });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Setting");
    EXPECT_EQ(seen[0].hOwner, m_hFrame);
    EXPECT_EQ(seen[0].buttons, (std::vector<int>{ IDOK, IDCANCEL, kBrowseButton }));
    EXPECT_EQ(seen[0].edits.size(), 2u);
    EXPECT_EQ(EditText(seen[0], kSuffixEdit), "_fixed");
    EXPECT_EQ(EditText(seen[0], kFolderEdit), "C:\\Repaired");
    EXPECT_TRUE(seen[0].checks.empty());

    ASSERT_GT(pixels.nWidth, 0) << "no capture";
    for (const LabelLine& line : kLabels)
        ExpectPaintedLine(pixels, children, line, kLabelFace, kLabelHeight);
    SaveBmp(pixels, CaptureFolder() + "/settings.bmp");
}

// Tool, Settings while the Setting dialog is open (the main window takes
// the command when something has enabled it behind the dialog) opens no
// second dialog, whose OK would put back the settings of its start after
// the first one's.
TEST_F(SettingsTest, ASecondSettingsCommandOpensNoSecondDialog)
{
    StoreAndRestart("C:\\Repaired\\", "_old");
    size_t nOpen = 0;
    const auto seen = OpenSettings({ Answer::Button(IDOK).Type(kSuffixEdit, "_new").Inspect([&](HWND hDlg) {
        nOpen = GiveSettingsCommandAgain(m_hFrame, hDlg);
    }) });
    ASSERT_EQ(seen.size(), 1u) << "a second Setting dialog";
    EXPECT_EQ(nOpen, 1u);
    EXPECT_EQ(Suffix(), "_new");
}

// The folder browser, owned by the dialog and titled "Select Folder",
// hands a drive's root back as C:\ with its backslash: the setting then
// ends in two, is stored so, and the dialog shows C:\ again next time.
TEST_F(SettingsTest, DriveRootChosenInBrowseEndsInTwoBackslashesAndIsShownAsTheRootAgain)
{
    m_registry.Create();
    std::vector<std::string> browserTexts;
    auto seen = OpenSettings({ Answer::Button(kBrowseButton).OpensDialog(),
                               Answer::Folder("C:\\").Inspect([&](HWND hBrowser) {
                                   browserTexts = StaticTexts(hBrowser);
                               }),
                               Answer::Button(IDOK) });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].hOwner, seen[0].hWnd) << "the browser is owned by the Setting dialog";
    EXPECT_TRUE(Contains(browserTexts, "Select Folder")) << "the browser's title";
    EXPECT_EQ(seen[2].hWnd, seen[0].hWnd);
    EXPECT_EQ(EditText(seen[2], kFolderEdit), "C:\\") << "the folder edit after Browse";
    EXPECT_EQ(Folder(), "C:\\\\");

    const auto calls = TakeBrowseCalls();
    const auto frees = TakeFreeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hOwner, seen[0].hWnd);
    EXPECT_EQ(calls[0].strTitle, "Select Folder");
    EXPECT_FALSE(calls[0].bRoot) << "the desktop is the root";
    EXPECT_TRUE(calls[0].bDisplayName);
    EXPECT_EQ(calls[0].ulFlags, 0u);
    EXPECT_FALSE(calls[0].bCallback);
    ASSERT_NE(calls[0].pResult, nullptr);
    EXPECT_EQ(calls[0].strPath, "C:\\");
    EXPECT_TRUE(FreedAfter(frees, calls[0])) << "the item-ID list is freed";

    RestartMainWindow([] { EXPECT_EQ(TestSettingsRegistry::Read("SaveFolder").bytes, std::string("C:\\\\", 5)); });
    EXPECT_EQ(Folder(), "C:\\\\");
    seen = OpenSettings({ Answer::Button(IDCANCEL) });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(EditText(seen[0], kFolderEdit), "C:\\");
}

// Browse fills the folder edit only; the settings change with OK alone.
TEST_F(SettingsTest, CancelEscapeAndTheCloseBoxKeepTheSettingsAfterBrowse)
{
    StoreAndRestart("C:\\Keep\\", "_keep");
    const std::string strChosen = WindowsFolder();
    const struct {
        const char* label;
        Answer end;
    } cases[] = {
        { "Cancel", Answer::Button(IDCANCEL) },
        { "Escape", Answer::EscapeKey() },
        { "close box", Answer::CloseBox() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto seen = OpenSettings({ Answer::Button(kBrowseButton).OpensDialog().Type(kSuffixEdit, "_typed"),
                                         Answer::Folder(strChosen), c.end });
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(EditText(seen[2], kFolderEdit), strChosen) << "the chosen folder lands in the edit";
        EXPECT_EQ(EditText(seen[2], kSuffixEdit), "_typed");
        EXPECT_EQ(Folder(), "C:\\Keep\\");
        EXPECT_EQ(Suffix(), "_keep");
        const auto calls = TakeBrowseCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(FreedAfter(TakeFreeCalls(), calls[0]));
    }
}

// A shell folder without a path in the file system (My Computer, the
// Recycle Bin) leaves the folder edit as it was, as does cancelling the
// browser; a list the browser returned is freed. (Wine's browser cannot
// go to the Control Panel: it has no place in its tree.)
TEST_F(SettingsTest, FolderWithoutAPathOrACancelledBrowserLeavesTheFolderEdit)
{
    const struct {
        const char* label;
        Answer choice;
        int nCsidl;     // the folder chosen, 0 when the browser is cancelled
    } cases[] = {
        { "My Computer", Answer::SpecialFolder(CSIDL_DRIVES), CSIDL_DRIVES },
        { "Recycle Bin", Answer::SpecialFolder(CSIDL_BITBUCKET), CSIDL_BITBUCKET },
        { "cancelled", Answer::Cancel(), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        View().m_strSaveFolder = "C:\\Keep\\";   // whatever the case before did
        const auto seen = OpenSettings({ Answer::Button(kBrowseButton).OpensDialog(), c.choice, Answer::Button(IDOK) });
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(EditText(seen[2], kFolderEdit), "C:\\Keep");
        EXPECT_EQ(Folder(), "C:\\Keep\\");
        const auto calls = TakeBrowseCalls();
        const auto frees = TakeFreeCalls();
        ASSERT_EQ(calls.size(), 1u);
        if (!c.nCsidl) {
            EXPECT_EQ(calls[0].pResult, nullptr);
            continue;
        }
        ASSERT_NE(calls[0].pResult, nullptr) << "the browser returned the folder";
        EXPECT_FALSE(calls[0].bHasPath) << calls[0].strPath;
        EXPECT_EQ(calls[0].strShellName, ShellDisplayName(c.nCsidl)) << "the folder asked for was chosen";
        EXPECT_TRUE(FreedAfter(frees, calls[0]));
    }
}

// In code page 932 the bytes 0x95 0x5C are one character: the folder
// shown ends before the last real backslash. In a single-byte code page
// the same 0x5C is the last backslash.
TEST_F(SettingsTest, LastBackslashIsFoundAsACharacter)
{
    const std::string strStored = "C:\\Dir\\Na\x95\\";
    const struct {
        const char* label;
        int nCodePage;
        const char* shown;
        const char* afterOk;
    } cases[] = {
        { "932", 932, "C:\\Dir", "C:\\Dir\\" },
        { "single-byte", 0, "C:\\Dir\\Na\x95", "C:\\Dir\\Na\x95\\" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RestartMainWindow([this, &strStored] { m_registry.SetBytes("SaveFolder", REG_BINARY, strStored); });
        ASSERT_EQ(Folder(), strStored);
        MultibyteCodePage codePage(c.nCodePage);
        ASSERT_TRUE(codePage.IsSet());
        const auto seen = OpenSettings({ Answer::Button(IDOK) });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(EditText(seen[0], kFolderEdit), c.shown);
        EXPECT_EQ(Folder(), c.afterOk);
    }
}

}  // namespace
