// The main window with the settings key of the test program under the
// test's control, the folder browser's calls recorded, and Tool, Settings
// opened as a user opens it.
#pragma once

#include "FolderBrowserRecorder.h"
#include "MainWindowTest.h"
#include "TestSettingsRegistry.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

// The Setting dialog's controls, as a user finds them.
const int kBrowseButton = 1001;
const int kSuffixEdit = 1002;
const int kFolderEdit = 1003;

// The text of an edit as the robot saw it, or a text no edit shows.
inline std::string EditText(const robot::SeenDialog& seen, int nID)
{
    const auto it = seen.edits.find(nID);
    return it == seen.edits.end() ? "(no edit " + std::to_string(nID) + ")" : it->second;
}

class SettingsTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallFolderBrowserRecorder()); }
    void SetUp() override
    {
        // Nothing left of an earlier test: the main window starts without
        // a key, so with empty settings.
        TestSettingsRegistry::Remove();
        MainWindowTest::SetUp();
        TakeBrowseCalls();
        TakeFreeCalls();
    }

    // Restarts with both settings stored as REG_SZ, so the view loads
    // them. They are stored while no window is up: the closing view
    // stores its own.
    void StoreAndRestart(const std::string& strFolder, const std::string& strSuffix)
    {
        RestartMainWindow([this, &strFolder, &strSuffix] {
            m_registry.SetText("SaveFolder", strFolder);
            m_registry.SetText("Suffix", strSuffix);
        });
    }

    // Tool, Settings, with the robot answering the Setting dialog and any
    // dialog opened over it in this order; what it saw of them.
    std::vector<robot::SeenDialog> OpenSettings(const std::vector<robot::Answer>& answers)
    {
        const size_t nBefore = m_robot.Seen().size();
        for (const robot::Answer& answer : answers)
            m_robot.Expect(answer);
        SendCommand(ID_TOOL_SETTINGS);
        EXPECT_TRUE(m_robot.WaitForAll(15000));
        const std::vector<robot::SeenDialog> seen = m_robot.Seen();
        return std::vector<robot::SeenDialog>(seen.begin() + (std::ptrdiff_t)std::min(nBefore, seen.size()),
                                              seen.end());
    }

    std::string Folder() { return (const char*)View().m_strSaveFolder; }
    std::string Suffix() { return (const char*)View().m_strSuffix; }

    TestSettingsRegistry m_registry;
};
