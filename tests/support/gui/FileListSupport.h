// Pieces of the file-list and About tests: a folder of test files that the
// open dialog starts in, the date text of a file's creation time worked
// out apart from the program's own formatting, the main window without the
// dialog robot (for dialogs the test drives itself), and a watcher thread
// that drives one dialog of this process from a script.
#pragma once

#include "GuiTestSupport.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A fresh folder under the temporary folder, made the current directory,
// where the open dialog starts. Removed with its files afterwards.
class TestFolder {
public:
    explicit TestFolder(const std::string& strName);
    ~TestFolder();
    void MakeFile(const std::string& strName, size_t nBytes);
    // The full path of a name in the folder, spelled as given.
    std::string Path(const std::string& strName) const { return m_strPath + "\\" + strName; }
    const std::string& Folder() const { return m_strPath; }

private:
    std::string m_strPath;
    std::vector<std::string> m_files;
    char m_szOldDir[MAX_PATH] = {0};
};

// "Thu, Dec 11, 2026": the file's creation time in local time, from the
// file system, with English day and month abbreviations.
std::string CreationDateText(const std::string& strPath);

// The main window as the program starts it, with no dialog robot: for the
// tests that drive a dialog themselves (the robot would close it).
class FrameOnlyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CWizardView& View() { return m_pFrame->m_wndView; }
    void SendCommand(UINT nID) { ::SendMessageA(m_hFrame, WM_COMMAND, MAKEWPARAM(nID, 0), 0); }

    CMainFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};

// Waits (on its own thread) for a visible dialog of this process that
// match() accepts, runs drive() on it, and closes every other dialog that
// shows meanwhile, noting it. Every wait is bounded: a dialog that is not
// found, or not gone after drive(), is closed, so the test never hangs.
class DialogDriver {
public:
    DialogDriver(std::function<bool(HWND)> match, std::function<void(HWND)> drive);
    ~DialogDriver();
    // Waits for the driven dialog to be gone; FALSE if it never came.
    bool Finish(DWORD dwTimeoutMs = 15000);
    const std::vector<std::string>& Others() const { return m_others; }

private:
    void Run();
    std::function<bool(HWND)> m_match;
    std::function<void(HWND)> m_drive;
    std::atomic<bool> m_bStop{ false };
    std::atomic<bool> m_bDriven{ false };
    std::vector<std::string> m_others;   // read after Finish
    std::thread m_thread;
};

// The visible dialogs (#32770) of this process.
std::vector<HWND> VisibleDialogs();
std::string WindowTextOf(HWND hWnd);
