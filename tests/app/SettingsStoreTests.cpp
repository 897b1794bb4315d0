// The two settings in the registry: loaded when the main window starts,
// changed in the Setting dialog, stored when it closes, and only ever in
// a key that exists. Each test works on the test program's own key.
#include "SettingsFixture.h"

namespace {

using robot::Answer;

TEST_F(SettingsTest, ChangesMadeInTheDialogAreStoredAtExitAndLoadedAtTheNextStart)
{
    StoreAndRestart("C:\\Repaired\\", "_fixed");
    EXPECT_EQ(Folder(), "C:\\Repaired\\");
    EXPECT_EQ(Suffix(), "_fixed");

    auto seen = OpenSettings({ Answer::Button(IDOK).Type(kSuffixEdit, "_new").Type(kFolderEdit, "D:\\Out") });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(EditText(seen[0], kSuffixEdit), "_fixed");
    EXPECT_EQ(EditText(seen[0], kFolderEdit), "C:\\Repaired");
    EXPECT_EQ(Folder(), "D:\\Out\\");
    EXPECT_EQ(Suffix(), "_new");
    // The registry gets them only when the window closes.
    EXPECT_EQ(m_registry.Read("SaveFolder").bytes, std::string("C:\\Repaired\\", 13));

    RestartMainWindow([] {
        const auto folder = TestSettingsRegistry::Read("SaveFolder");
        const auto suffix = TestSettingsRegistry::Read("Suffix");
        EXPECT_EQ(folder.dwType, (DWORD)REG_SZ);
        EXPECT_EQ(suffix.dwType, (DWORD)REG_SZ);
        // The text and its NUL, the size counting the NUL.
        EXPECT_EQ(folder.bytes, std::string("D:\\Out\\", 8));
        EXPECT_EQ(suffix.bytes, std::string("_new", 5));
    });
    EXPECT_EQ(Folder(), "D:\\Out\\");
    EXPECT_EQ(Suffix(), "_new");
    seen = OpenSettings({ Answer::Button(IDCANCEL) });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(EditText(seen[0], kSuffixEdit), "_new");
    EXPECT_EQ(EditText(seen[0], kFolderEdit), "D:\\Out");
}

// The key is opened, never made: without it both settings start empty,
// OK without typing makes the folder a lone backslash, and what the user
// sets is gone at the next start.
TEST_F(SettingsTest, WithoutTheKeyNothingIsLoadedAndNothingIsCreated)
{
    ASSERT_FALSE(TestSettingsRegistry::KeyExists());
    EXPECT_EQ(Folder(), "");
    EXPECT_EQ(Suffix(), "");

    auto seen = OpenSettings({ Answer::Button(IDOK) });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(EditText(seen[0], kSuffixEdit), "");
    EXPECT_EQ(EditText(seen[0], kFolderEdit), "");
    EXPECT_EQ(Folder(), "\\");
    EXPECT_EQ(Suffix(), "");

    OpenSettings({ Answer::Button(IDOK).Type(kSuffixEdit, "_x").Type(kFolderEdit, "C:\\Out") });
    EXPECT_EQ(Folder(), "C:\\Out\\");
    RestartMainWindow([] { EXPECT_FALSE(TestSettingsRegistry::KeyExists()) << "made at exit"; });
    EXPECT_FALSE(TestSettingsRegistry::KeyExists()) << "made at start";
    EXPECT_EQ(Folder(), "");
    EXPECT_EQ(Suffix(), "");
}

// The dialog shows the folder up to its last backslash, and OK puts one
// backslash back after whatever the edit holds.
TEST_F(SettingsTest, FolderIsShownWithoutItsLastBackslashAndOkAddsOne)
{
    const struct {
        const char* stored;
        const char* shown;
        const char* afterOk;
    } cases[] = {
        { "C:\\Repaired\\", "C:\\Repaired", "C:\\Repaired\\" },
        { "C:\\\\", "C:\\", "C:\\\\" },
        { "Repaired", "", "\\" },
        { "\\", "", "\\" },
        { "C:\\a\\b", "C:\\a", "C:\\a\\" },
        { "\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreAndRestart(c.stored, "_r");
        const auto seen = OpenSettings({ Answer::Button(IDOK) });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(EditText(seen[0], kFolderEdit), c.shown);
        EXPECT_EQ(Folder(), c.afterOk);
        EXPECT_EQ(Suffix(), "_r");
    }
}

std::string Chars(size_t nLength, char ch)
{
    return std::string(nLength, ch);
}

std::string WithNul(const std::string& str)
{
    return str + std::string(1, '\0');
}

// Each value is read into a buffer of 512 bytes, offered whole: a value
// that fits is taken up to its first NUL or its end, one that does not
// fit leaves its setting empty, and neither is read past the buffer. The
// type is not looked at.
TEST_F(SettingsTest, StoredValuesAreTakenAsTextWithinTheirBuffer)
{
    const struct {
        const char* label;
        DWORD dwType;
        bool bFolderStored;
        std::string folderBytes, suffixBytes;
        std::string folder, suffix;     // the settings loaded
    } cases[] = {
        { "suffix longer than the folder", REG_SZ, true, WithNul("C:\\"), WithNul(Chars(300, 's')), "C:\\",
          Chars(300, 's') },
        { "folder longer than the suffix", REG_SZ, true, WithNul(Chars(300, 'f')), WithNul("_r"), Chars(300, 'f'),
          "_r" },
        { "without a NUL", REG_SZ, true, "C:\\Out\\", "_fixed", "C:\\Out\\", "_fixed" },
        { "511 characters and NUL", REG_SZ, true, WithNul(Chars(511, 'f')), WithNul(Chars(511, 's')), Chars(511, 'f'),
          Chars(511, 's') },
        // All 512 bytes come back, with no NUL after them.
        { "512 characters without NUL", REG_SZ, true, Chars(512, 'f'), Chars(512, 's'), Chars(512, 'f'),
          Chars(512, 's') },
        // 513 bytes: the query answers ERROR_MORE_DATA.
        { "512 characters and NUL", REG_SZ, true, WithNul(Chars(512, 'f')), WithNul(Chars(512, 's')), "", "" },
        { "one too long beside one that fits", REG_SZ, true, WithNul(Chars(600, 'f')), WithNul("_r"), "", "_r" },
        { "binary", REG_BINARY, true, "C:\\Bin\\", "_bin", "C:\\Bin\\", "_bin" },
        { "binary up to its first NUL", REG_BINARY, true, std::string("C:\\\0D:\\", 6), std::string("ab\0cd", 5),
          "C:\\", "ab" },
        { "empty", REG_SZ, true, "", "", "", "" },
        { "folder missing", REG_SZ, false, "", WithNul("_r"), "", "_r" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RestartMainWindow([this, &c] {
            TestSettingsRegistry::Remove();
            if (c.bFolderStored)
                m_registry.SetBytes("SaveFolder", c.dwType, c.folderBytes);
            m_registry.SetBytes("Suffix", c.dwType, c.suffixBytes);
            // Stored exactly so, without a NUL added.
            EXPECT_EQ(TestSettingsRegistry::Read("SaveFolder").bytes, c.folderBytes);
            EXPECT_EQ(TestSettingsRegistry::Read("Suffix").bytes, c.suffixBytes);
        });
        EXPECT_EQ(Folder(), c.folder);
        EXPECT_EQ(Suffix(), c.suffix);
    }
}

}  // namespace
