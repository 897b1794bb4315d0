// salvadoc_window_driver: drives a top-level window of another program,
// found by its title, as a user would: its menu commands and closing.
// The steps run in the order given:
//
//   salvadoc_window_driver TITLE STEP...
//     --wait SECONDS   wait until the window is there and visible
//     --command ID     send it WM_COMMAND with the menu item ID
//     --close          send it WM_CLOSE, as the close box does
//     --gone SECONDS   wait until the window no longer exists
//
// Exit status: 0 every step done, 1 a wait ran out or there was no window
// to send to, 2 usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const UINT kHandleTimeoutMs = 30000;

struct Search {
    const char* pszTitle;
    bool bVisibleOnly;
    HWND hFound;
};

BOOL CALLBACK MatchTitle(HWND hWnd, LPARAM lParam)
{
    Search& search = *reinterpret_cast<Search*>(lParam);
    char szTitle[512];
    if (search.bVisibleOnly && !IsWindowVisible(hWnd))
        return TRUE;
    if (GetWindowTextA(hWnd, szTitle, sizeof szTitle) && !std::strcmp(szTitle, search.pszTitle)) {
        search.hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// A top-level window with the title. A program may keep hidden windows of
// the same title beside the one the user sees (a setup program does), so
// all of them are looked at, not only the first.
HWND FindTitled(const char* pszTitle, bool bVisibleOnly)
{
    Search search = {pszTitle, bVisibleOnly, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

HWND FindVisible(const char* pszTitle)
{
    return FindTitled(pszTitle, true);
}

// Polls every 100 ms for up to nSeconds; true once done() holds.
template <class F>
bool WaitFor(int nSeconds, F done)
{
    for (int nTries = nSeconds * 10; nTries >= 0; nTries--) {
        if (done())
            return true;
        Sleep(100);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: salvadoc_window_driver TITLE [--wait S] [--command ID] [--close] [--gone S]...\n");
        return 2;
    }
    const char* pszTitle = argv[1];
    for (int i = 2; i < argc; i++) {
        const char* pszStep = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (!std::strcmp(pszStep, "--wait") && bHasValue) {
            const int nSeconds = std::atoi(argv[++i]);
            if (!WaitFor(nSeconds, [&] { return FindVisible(pszTitle) != nullptr; })) {
                std::fprintf(stderr, "salvadoc_window_driver: no window \"%s\" within %d s\n", pszTitle, nSeconds);
                return 1;
            }
        } else if ((!std::strcmp(pszStep, "--command") && bHasValue) || !std::strcmp(pszStep, "--close")) {
            HWND hWnd = FindVisible(pszTitle);
            if (!hWnd) {
                std::fprintf(stderr, "salvadoc_window_driver: no window \"%s\" for %s\n", pszTitle, pszStep);
                return 1;
            }
            // Sent, as a menu item or the close box delivers it: the window
            // has handled it when the call returns. Bounded, so a window
            // that stops in a message box fails the step instead of
            // holding the driver.
            const bool bClose = !std::strcmp(pszStep, "--close");
            const WPARAM wParam = bClose ? 0 : MAKEWPARAM(std::atoi(argv[++i]), 0);
            DWORD_PTR dwResult = 0;
            if (!SendMessageTimeoutA(hWnd, bClose ? WM_CLOSE : WM_COMMAND, wParam, 0, SMTO_NORMAL,
                                     kHandleTimeoutMs, &dwResult)) {
                std::fprintf(stderr, "salvadoc_window_driver: \"%s\" did not handle %s within %lu ms\n", pszTitle,
                             pszStep, (unsigned long)kHandleTimeoutMs);
                return 1;
            }
        } else if (!std::strcmp(pszStep, "--gone") && bHasValue) {
            const int nSeconds = std::atoi(argv[++i]);
            if (!WaitFor(nSeconds, [&] { return FindTitled(pszTitle, false) == nullptr; })) {
                std::fprintf(stderr, "salvadoc_window_driver: window \"%s\" still there after %d s\n", pszTitle, nSeconds);
                return 1;
            }
        } else {
            std::fprintf(stderr, "salvadoc_window_driver: unknown step %s\n", pszStep);
            return 2;
        }
    }
    return 0;
}
