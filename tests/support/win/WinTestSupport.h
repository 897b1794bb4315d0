// Small helpers of the class library's Windows tests.
#pragma once

#include <windows.h>

// Handles this thread's messages for about nMs milliseconds.
inline void PumpMessages(DWORD nMs = 50)
{
    DWORD dwStart = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;   // a test's main window went; nothing here ends
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - dwStart < nMs);
}

// Sets or clears a toggle key (Caps, Num, Scroll Lock) in this thread's
// keyboard state, as GetKeyState reports it.
inline void SetToggleKey(int nVirtKey, bool bOn)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    state[nVirtKey] = (BYTE)(bOn ? (state[nVirtKey] | 1) : (state[nVirtKey] & ~1));
    ::SetKeyboardState(state);
}
