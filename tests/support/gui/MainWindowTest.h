// The main window started as the program starts it, and the fixtures of
// the window tests: with a dialog robot watching, or without one for the
// tests that drive a dialog themselves.
#pragma once

#include "DialogRobot.h"
#include "MainFrame.h"
#include "MessagePump.h"
#include "TestApp.h"
#include "WizardHooks.h"

#include <gtest/gtest.h>

#include <functional>

// The main window started the way the program does (CRepairApp::
// InitInstance), at a size where every control has room, with jobs not
// started on entering stage 1 or 3; null (and a test failure) if it did
// not start. CloseMainWindow destroys it (the frame deletes itself).
CMainFrame* StartMainWindow();
void CloseMainWindow(HWND hFrame);

// Tool, Settings given to the main window once more, from another thread
// (the dialog robot's) while the Setting dialog hOpen is open: how many
// Setting dialogs were open then. Any other one is closed at once, so that
// hOpen can still be answered.
size_t GiveSettingsCommandAgain(HWND hFrame, HWND hOpen);

// Starts the main window before each test and closes it afterwards, with
// no dialog robot: for the tests that drive a dialog themselves (the robot
// would close it). Jobs are not started when a test enters stage 1 or 3.
class FrameOnlyTest : public ::testing::Test {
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

    CMainFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};

// The same with a dialog robot watching from before the window starts
// until after it is closed.
class MainWindowTest : public FrameOnlyTest {
protected:
    robot::DialogRobot m_robot;
};
