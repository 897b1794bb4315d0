// Shared pieces of the window tests: the application object of the test
// program, a fixture that starts the main window as the program does,
// message pumping, list rows, and captures under the build folder.
#pragma once

#include "DialogRobot.h"
#include "MainFrame.h"
#include "RepairApp.h"
#include "WizardHooks.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The test program's one application object (the program's is theApp).
extern CRepairApp g_testApp;
// The class library's start-up for the test program (once). It also points
// the view's settings at the program's own key (TestSettingsKey), so no
// window test reads or writes a user's settings, nor another test
// program's.
void InitTestApp();
// The settings key of this test program under HKEY_CURRENT_USER:
// Software\Kelvaro\Salvadoc tests\<process id>. It does not exist until a
// test makes it, so the settings start empty and are not stored.
const char* TestSettingsKey();
// Puts the wizard's hooks back as a test program runs with them: the
// program's own, but for the settings' key (TestSettingsKey).
void ResetWizardHooks();

// Dispatches this thread's messages for dwMs milliseconds, with the
// application's idle work whenever the queue runs empty (status prompts).
void PumpMessages(DWORD dwMs);
// Pumps until done() holds or dwTimeoutMs has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs);

// Appends a row to a list (columns 0 to 2 and, when given, 3) and sets
// its tick; returns its index.
int AddRow(CListCtrl& list, const char* pszName, const char* pszPath, bool bTicked,
           const char* pszColumn3 = nullptr);
// The ticks of every row, in order.
std::vector<bool> Ticks(CListCtrl& list);
// Column nColumn of every row, in order.
std::vector<std::string> Column(CListCtrl& list, int nColumn);

// The folder for captures a person can look at: <build>/captures.
std::string CaptureFolder();

// The main window started the way the program does (CRepairApp::
// InitInstance), at a size where every control has room, with jobs not
// started on entering stage 1 or 3; null (and a test failure) if it did
// not start. CloseMainWindow destroys it (the frame deletes itself).
CMainFrame* StartMainWindow();
void CloseMainWindow(HWND hFrame);

// Starts the main window with a dialog robot watching, and closes it
// afterwards.
// Jobs are not started when a test enters stage 1 or 3.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CWizardView& View() { return m_pFrame->m_wndView; }
    // A command as from a menu item or toolbar button (WM_COMMAND to the frame).
    void SendCommand(UINT nID);
    // The client size of the frame.
    CSize FrameClientSize() const;
    // Closes the main window (its view stores the settings) and starts it
    // again (a new view loads them), as a user restarting the program;
    // between() runs while no window is up.
    void RestartMainWindow(const std::function<void()>& between = nullptr);

    robot::DialogRobot m_robot;
    CMainFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};
