// The message pump of MessagePump.h.
#include "MessagePump.h"

namespace {

// Constant-initialized, so no start-up order can reset it.
IdleWorkFn g_pfnIdle = nullptr;

}  // namespace

void SetIdleWork(IdleWorkFn pfnIdle)
{
    g_pfnIdle = pfnIdle;
}

void PumpMessages(DWORD dwMs)
{
    PumpUntil([] { return false; }, dwMs);
}

bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    LONG lIdle = 0;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;  // a closed main window's loop end: nothing here ends
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            lIdle = 0;
        } else if (!g_pfnIdle || !g_pfnIdle(lIdle++)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
}
