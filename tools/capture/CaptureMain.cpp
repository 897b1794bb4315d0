// salvadoc_capture: waits for a top-level window with the given title,
// saves a capture of it as a 24-bit BMP file and, with --close, closes it
// as a user would (WM_CLOSE). Used by scripts/start.sh without a display.
//
//   salvadoc_capture TITLE OUT.bmp [--wait SECONDS] [--settle MS] [--close]
//
// Exit status: 0 saved, 1 the window did not appear, 2 usage, 3 capture failed.
#include "WindowCapture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: salvadoc_capture TITLE OUT.bmp [--wait SECONDS] [--settle MS] [--close]\n");
        return 2;
    }
    const char* pszTitle = argv[1];
    const char* pszOut = argv[2];
    int nWaitSeconds = 30;
    int nSettleMs = 2000;
    bool bClose = false;
    for (int i = 3; i < argc; i++) {
        if (!std::strcmp(argv[i], "--wait") && i + 1 < argc)
            nWaitSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
            nSettleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--close"))
            bClose = true;
        else {
            std::fprintf(stderr, "salvadoc_capture: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    HWND hWnd = nullptr;
    for (int nTries = nWaitSeconds * 10; nTries >= 0 && !(hWnd && IsWindowVisible(hWnd)); nTries--) {
        hWnd = FindWindowA(nullptr, pszTitle);
        if (!(hWnd && IsWindowVisible(hWnd)))
            Sleep(100);
    }
    if (!hWnd || !IsWindowVisible(hWnd)) {
        std::fprintf(stderr, "salvadoc_capture: no window \"%s\" appeared within %d s\n", pszTitle, nWaitSeconds);
        return 1;
    }
    // Let it paint, then bring it in front of anything else.
    Sleep((DWORD)nSettleMs);
    SetForegroundWindow(hWnd);
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);

    CapturedImage image;
    const bool bSaved = CaptureWindow(hWnd, true, image) && SaveBmp(image, pszOut);
    if (bSaved)
        std::printf("saved %d x %d capture of \"%s\" to %s\n", image.nWidth, image.nHeight, pszTitle, pszOut);
    else
        std::fprintf(stderr, "salvadoc_capture: could not capture \"%s\"\n", pszTitle);
    if (bClose)
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return bSaved ? 0 : 3;
}
