// Drives one dialog of this process from a script, for the tests that
// drive a dialog themselves instead of answering it through the robot.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
