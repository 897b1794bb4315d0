// The dialog driver of DialogDriver.h.
#include "DialogDriver.h"

#include "DialogRobot.h"

#include <algorithm>

// m_thread is the last member, so m_match, m_drive and both flags are built before Run starts on
// the new thread.
DialogDriver::DialogDriver(std::function<bool(HWND)> match, std::function<void(HWND)> drive)
    : m_match(std::move(match)), m_drive(std::move(drive)), m_thread([this] { Run(); })
{
}

DialogDriver::~DialogDriver()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Polls every 20 ms until drive() has run or the timeout passes, then stops and joins the thread
// either way. The result tells whether drive() ran.
bool DialogDriver::Finish(DWORD dwTimeoutMs)
{
    const DWORD dwStart = ::GetTickCount();
    while (!m_bDriven && ::GetTickCount() - dwStart < dwTimeoutMs)
        ::Sleep(20);
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_bDriven;
}

void DialogDriver::Run()
{
    const DWORD kFindMs = 15000, kGoneMs = 5000;
    const DWORD dwStart = ::GetTickCount();
    HWND hDriven = nullptr;
    DWORD dwDriven = 0;
    std::vector<HWND> closed;
    while (!m_bStop) {
        for (HWND hWnd : robot::ProcessDialogs()) {
            if (hWnd == hDriven || std::find(closed.begin(), closed.end(), hWnd) != closed.end())
                continue;
            // For the first 2 seconds a non-matching dialog is skipped, not closed, and can still
            // match on a later pass. After that, or once a match is driven, every other dialog is
            // noted, closed and listed in closed, so it is noted only once.
            if (!hDriven && m_match(hWnd)) {
                m_drive(hWnd);
                hDriven = hWnd;
                dwDriven = ::GetTickCount();
                m_bDriven = true;
            } else if (hDriven || ::GetTickCount() - dwStart > 2000) {
                // Someone else's dialog (a message box): note and close it.
                m_others.push_back(robot::WindowText(hWnd) + ": " + robot::WindowText(::GetDlgItem(hWnd, 0xFFFF)));
                ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
                ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
                closed.push_back(hWnd);
            }
        }
        const DWORD dwNow = ::GetTickCount();
        // Lost means nothing matched within 15 s, and the loop then ends. Stuck means the driven
        // dialog is still visible 5 s after drive(). That dialog is then forgotten, so a later
        // matching dialog can be driven.
        const bool bLost = !hDriven && dwNow - dwStart > kFindMs;
        const bool bStuck = hDriven && ::IsWindow(hDriven) && ::IsWindowVisible(hDriven) && dwNow - dwDriven > kGoneMs;
        if (bLost || bStuck) {
            // Free the test's thread, whatever is open.
            for (HWND hWnd : robot::ProcessDialogs())
                ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
            if (bStuck) {
                m_others.push_back("driven dialog stayed open");
                hDriven = nullptr;
            }
            if (bLost)
                break;
        }
        ::Sleep(20);
    }
}
