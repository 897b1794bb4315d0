// A plain hidden window that stands in for the view: it receives a job's
// notifications (the repair job's or the save job's) and records each one
// with the queue entry of its item as it is at that moment.
#pragma once

#include "ClassicRepair.h"
#include "Strings.h"
#include "Window.h"

#include <string>
#include <vector>

struct Notice {
    WPARAM code;
    int item;
    std::string entry;    // the item's queue entry when the notice arrived
    double ms;            // since the job was started
    bool entryHeld;       // the entry names a file that no other handle can open now
    bool allCopiesClosed; // PROGRESS_DONE: every copy named in the queue can be opened
    double boxFirstSeenMs; // when a box of the job's thread first existed since
                           // the notice before, or -1
    double boxLastSeenMs; // when a box of the job's thread last existed since the
                          // notice before, or -1 (it outlives its hiding: under
                          // Wine without a window manager taking it down takes
                          // a while, and MessageBoxA returns only then)
    std::vector<DWORD> sleeps; // the job thread's Sleep calls since the notice
                               // before, with the milliseconds each asked for
};

// What Notice::sleeps holds for count pauses of the jobs (JOB_PAUSE_MS).
std::vector<DWORD> Pauses(int count);

// A job as the view starts it: its thread function and the message it
// reports with.
struct JobKind {
    UINT (*pfnThreadProc)(LPVOID);
    UINT nMessage;
};
extern const JobKind kRepairJob;   // RepairThreadProc, WM_REPAIR_PROGRESS
extern const JobKind kSaveJob;     // SaveThreadProc, WM_SAVE_PROGRESS

class CJobRecorder {
public:
    explicit CJobRecorder(const JobKind& kind = kRepairJob);
    ~CJobRecorder();
    CJobRecorder(const CJobRecorder&) = delete;
    CJobRecorder& operator=(const CJobRecorder&) = delete;

    // Starts the job over queue on a thread of its own, with a JobParams
    // holding the suffix and the save folder (the save job's settings), and
    // handles its notifications here until the thread has ended (at most
    // timeoutMs), recording the thread's Sleep calls (SleepRecorder.h).
    // Returns the thread's exit code, or -1 when it did not end in time.
    long Run(CStringList& queue, const std::string& suffix = "", const std::string& saveFolder = "",
             DWORD timeoutMs = 60000);

    // The repair job's repair of each copy, handed to it in its JobParams.
    void (*pfnRepair)(CFile& copy) = RepairCompoundHeader;

    std::vector<Notice> notices;
    DWORD jobThreadId = 0;

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void Record(WPARAM code, int item);
    double Now() const;
    void LookForBoxes();

    const JobKind m_kind;
    CWnd m_wnd;
    CStringList* m_pQueue = nullptr;
    LARGE_INTEGER m_start = {}, m_freq = {};
    double m_boxFirstSeenMs = -1;
    double m_boxLastSeenMs = -1;
};

// (code, item) pairs, for comparing a run's order with the expected one.
std::vector<std::pair<int, int>> CodesOf(const std::vector<Notice>& notices);
// The order a job must report items with these outcomes in (true: the item
// succeeded): begin and outcome for each, then PROGRESS_DONE.
std::vector<std::pair<int, int>> ExpectedCodes(int beginCode, const std::vector<bool>& succeeded);
// The same with each item's outcome code.
std::vector<std::pair<int, int>> ExpectedOutcomeCodes(int beginCode, const std::vector<int>& outcomes);

// A queue as the view builds it, and its entries read back.
void FillQueue(CStringList& queue, const std::vector<std::string>& entries);
std::vector<std::string> EntriesOf(CStringList& queue);
