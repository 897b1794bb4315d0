// The signal guard of SignalGuard.h.
#include "SignalGuard.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Fixed buffers and flags: the handler may only call async-signal-safe
// functions and must never see a half-copied path.
char s_szGuardFolder[4096];
char s_szGuardFile[4096];
char s_szGuardPart[4096];
volatile sig_atomic_t s_bGuardArmed = 0;
volatile sig_atomic_t s_bPartArmed = 0;

// The signals whose default action ends the process and that can be
// caught (SIGKILL cannot: nothing can clean up after it). SIGXFSZ is not
// among them: it is ignored instead. The real-time signals are added at
// installation.
const int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Faults raised by an instruction: the handler returns, the instruction
// faults again, and the handler there before (the default's core dump, or
// a sanitizer's report) sees the fault as it was.
bool IsFault(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
}

// What each signal did before the guard, to hand it back.
struct sigaction s_before[NSIG];

void OnEndingSignal(int sig)
{
    if (s_bPartArmed)
        unlink(s_szGuardPart);
    if (s_bGuardArmed) {
        if (s_szGuardFile[0])
            unlink(s_szGuardFile);
        if (s_szGuardFolder[0])
            rmdir(s_szGuardFolder);
    }
    s_bGuardArmed = s_bPartArmed = 0;
    sigaction(sig, &s_before[sig], nullptr);
    // Blocked while this handler runs, so it ends the process only once
    // the handler returns, by what it did before.
    if (!IsFault(sig))
        raise(sig);
}

void Guard(int sig)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);   // no second signal inside the handler
    if (sigaction(sig, nullptr, &s_before[sig]) != 0 || s_before[sig].sa_handler == SIG_IGN)
        return;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void PrepareSignals()
{
    static bool s_bInstalled = false;
    if (s_bInstalled)
        return;
    s_bInstalled = true;
    signal(SIGXFSZ, SIG_IGN);
    for (int sig : kEndingSignals)
        Guard(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        Guard(sig);
}

void GuardTempFolder(const CString& folder, const CString& file)
{
    PrepareSignals();
    s_bGuardArmed = 0;
    if (folder.IsEmpty() || folder.GetLength() >= (int)sizeof s_szGuardFolder
        || file.GetLength() >= (int)sizeof s_szGuardFile)
        return;
    memcpy(s_szGuardFile, file.GetString(), (size_t)file.GetLength() + 1);
    memcpy(s_szGuardFolder, folder.GetString(), (size_t)folder.GetLength() + 1);
    s_bGuardArmed = 1;
}

void GuardPartFile(const CString& path)
{
    PrepareSignals();
    s_bPartArmed = 0;
    if (path.IsEmpty() || path.GetLength() >= (int)sizeof s_szGuardPart)
        return;
    memcpy(s_szGuardPart, path.GetString(), (size_t)path.GetLength() + 1);
    s_bPartArmed = 1;
}
