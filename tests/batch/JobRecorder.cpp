/*
 * Runs a repair or save job on a thread of its own while a hidden window on the calling thread
 * receives the job's progress messages, turning each one into a Notice. Run creates the thread
 * suspended, starts watching its Sleep calls, then resumes it and pumps messages, polling every
 * few milliseconds for dialog boxes the job thread has open. WndProc finds the recorder through
 * the window's user data and passes each message of the job's kind to Record. Record stamps the
 * notice with the time, the boxes seen since the notice before, the Sleep calls taken and whether
 * queue files are held open. The free helpers build the expected (code, item) order and fill or
 * read back a queue.
 */
#include "JobRecorder.h"

#include "BatchProtocol.h"
#include "RepairJob.h"
#include "SaveJob.h"
#include "SleepRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kClassName[] = "SalvadocJobRecorder";

// True when a file exists and another handle cannot open it for reading,
// whatever sharing it offers: someone holds it open without sharing.
bool HeldOpen(const std::string& path)
{
    // An empty entry and the "FAIL" entry that a failed item leaves name no file, so they count as
    // not held.
    if (path.empty() || path == "FAIL")
        return false;
    // Because every share mode is offered, the open fails with ERROR_SHARING_VIOLATION only when
    // some handle holds the file without sharing; a missing file fails with another error and
    // counts as not held.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// What the recorder's thread starts: the job's function and its record.
struct JobStart {
    UINT (*pfnThreadProc)(LPVOID);
    JobParams* pParams;
};

DWORD WINAPI JobThread(LPVOID p)
{
    // The record is copied before the heap copy that Run allocated is freed here.
    JobStart start = *(JobStart*)p;
    delete (JobStart*)p;
    return start.pfnThreadProc(start.pParams);
}

}  // namespace

const JobKind kRepairJob = {RepairThreadProc, WM_REPAIR_PROGRESS};
const JobKind kSaveJob = {SaveThreadProc, WM_SAVE_PROGRESS};

CJobRecorder::CJobRecorder(const JobKind& kind) : m_kind(kind)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);   // fails harmlessly when already registered
    HWND hWnd = CreateWindowExA(0, kClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    // This is set before any job message can arrive, so that the static WndProc can reach this
    // recorder.
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, (LONG_PTR)this);
    m_wnd.m_hWnd = hWnd;
    QueryPerformanceFrequency(&m_freq);
}

CJobRecorder::~CJobRecorder()
{
    HWND hWnd = m_wnd.m_hWnd;
    m_wnd.m_hWnd = nullptr;
    DestroyWindow(hWnd);
}

long CJobRecorder::Run(CStringList& queue, const std::string& suffix, const std::string& saveFolder,
                       DWORD timeoutMs)
{
    m_pQueue = &queue;
    notices.clear();
    // The box times are reset so that a box from an earlier run is not charged to this run's first
    // notice.
    m_boxFirstSeenMs = m_boxLastSeenMs = -1;
    if (!InstallSleepRecorder())
        ADD_FAILURE() << "the test program imports no Sleep: the job's pauses cannot be counted";
    JobParams* p = new JobParams{&m_wnd, &queue, suffix.c_str(), saveFolder.c_str(), pfnRepair};
    QueryPerformanceCounter(&m_start);
    // Suspended until its Sleep calls are watched, so none goes unrecorded.
    HANDLE hThread = CreateThread(nullptr, 0, JobThread, new JobStart{m_kind.pfnThreadProc, p}, CREATE_SUSPENDED,
                                  &jobThreadId);
    WatchThreadForSleeps(jobThreadId);
    ResumeThread(hThread);
    const DWORD deadline = GetTickCount() + timeoutMs;
    for (;;) {
        // Wakes every few milliseconds to note the job's message boxes.
        DWORD r = MsgWaitForMultipleObjects(1, &hThread, FALSE, 5, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        // The signed difference keeps the check right across a tick-counter wrap: with a deadline
        // of 100 just after a wrap, a tick count of 0xFFFFFFF0 gives -112, so the run is not yet
        // late.
        if ((LONG)(GetTickCount() - deadline) > 0) {
            // On timeout the thread is not waited for: Sleep watching stops, its handle is closed,
            // and -1 is returned.
            WatchThreadForSleeps(0);
            CloseHandle(hThread);
            return -1;
        }
        LookForBoxes();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    WatchThreadForSleeps(0);
    DWORD code = 0;
    GetExitCodeThread(hThread, &code);
    CloseHandle(hThread);
    return (long)code;
}

double CJobRecorder::Now() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Milliseconds since the start in Run: 3,000,000 counts at a frequency of 10,000,000 give
    // 300.0.
    return 1000.0 * (double)(now.QuadPart - m_start.QuadPart) / (double)m_freq.QuadPart;
}

static BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    char cls[16] = {0};
    GetClassNameA(hWnd, cls, sizeof cls);
    // "#32770" is the window class of standard dialog boxes, message boxes included; returning
    // FALSE stops the enumeration at the first one found.
    if (strcmp(cls, "#32770") == 0) {
        *(bool*)lParam = true;
        return FALSE;
    }
    return TRUE;
}

void CJobRecorder::LookForBoxes()
{
    bool found = false;
    EnumThreadWindows(jobThreadId, FindBox, (LPARAM)&found);
    if (found) {
        m_boxLastSeenMs = Now();
        if (m_boxFirstSeenMs < 0)
            m_boxFirstSeenMs = m_boxLastSeenMs;
    }
}

void CJobRecorder::Record(WPARAM code, int item)
{
    Notice n;
    n.code = code;
    n.item = item;
    n.ms = Now();
    n.boxFirstSeenMs = m_boxFirstSeenMs;
    n.boxLastSeenMs = m_boxLastSeenMs;
    // Resetting here means each notice reports only the boxes seen since the notice before it.
    m_boxFirstSeenMs = m_boxLastSeenMs = -1;
    // The job's thread waits in SendMessage meanwhile: every Sleep it made
    // before this notice is in.
    n.sleeps = TakeSleeps();
    n.allCopiesClosed = true;
    // An item outside the queue gives a null POSITION and an empty entry, which HeldOpen reports
    // as not held.
    POSITION pos = m_pQueue->FindIndex(item);
    n.entry = pos ? std::string(m_pQueue->GetAt(pos)) : std::string();
    n.entryHeld = HeldOpen(n.entry);
    // The check covers every queue entry only for PROGRESS_DONE; for any other code
    // allCopiesClosed stays true.
    if (code == PROGRESS_DONE) {
        for (POSITION q = m_pQueue->GetHeadPosition(); q;)
            if (HeldOpen(std::string(m_pQueue->GetNext(q))))
                n.allCopiesClosed = false;
    }
    notices.push_back(n);
}

LRESULT CALLBACK CJobRecorder::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CJobRecorder* self = (CJobRecorder*)GetWindowLongPtrA(hWnd, GWLP_USERDATA);
    // Messages that arrive before the user data is set find a null self and go to DefWindowProcA.
    if (self && msg == self->m_kind.nMessage) {
        self->Record(wParam, (int)lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

std::vector<DWORD> Pauses(int count)
{
    return std::vector<DWORD>((size_t)count, JOB_PAUSE_MS);
}

std::vector<std::pair<int, int>> CodesOf(const std::vector<Notice>& notices)
{
    std::vector<std::pair<int, int>> out;
    for (const Notice& n : notices)
        out.push_back({(int)n.code, n.item});
    return out;
}

std::vector<std::pair<int, int>> ExpectedCodes(int beginCode, const std::vector<bool>& succeeded)
{
    std::vector<int> outcomes;
    for (bool b : succeeded)
        outcomes.push_back(b ? PROGRESS_OK : PROGRESS_FAILED);
    return ExpectedOutcomeCodes(beginCode, outcomes);
}

std::vector<std::pair<int, int>> ExpectedOutcomeCodes(int beginCode, const std::vector<int>& outcomes)
{
    std::vector<std::pair<int, int>> c;
    for (int i = 0; i < (int)outcomes.size(); i++) {
        c.push_back({beginCode, i});
        c.push_back({outcomes[i], i});
    }
    // For example, begin code B with outcomes {OK, FAILED} gives (B,0), (OK,0), (B,1), (FAILED,1),
    // (DONE,0).
    c.push_back({PROGRESS_DONE, 0});
    return c;
}

void FillQueue(CStringList& queue, const std::vector<std::string>& entries)
{
    // The queue is emptied first, so it ends up holding exactly the given entries, in order.
    queue.RemoveAll();
    for (const std::string& e : entries)
        queue.AddTail(e.c_str());
}

std::vector<std::string> EntriesOf(CStringList& queue)
{
    std::vector<std::string> out;
    for (POSITION pos = queue.GetHeadPosition(); pos;)
        out.push_back(std::string(queue.GetNext(pos)));
    return out;
}
