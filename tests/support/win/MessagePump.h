// This thread's messages, dispatched while a test waits for its windows:
// the one message pump of the Windows tests.
#pragma once

#include <windows.h>

#include <functional>

// Work to do whenever the queue runs empty: the application's idle work
// (CWinApp::OnIdle with its count), TRUE while it wants more. The window
// tests set their application's, so status prompts and bars are brought up
// to date as in the program's own loop; without it the pump only waits.
typedef BOOL (*IdleWorkFn)(LONG lCount);
void SetIdleWork(IdleWorkFn pfnIdle);

// Dispatches this thread's messages for dwMs milliseconds.
void PumpMessages(DWORD dwMs = 50);
// Pumps until done() holds or dwTimeoutMs has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs);
