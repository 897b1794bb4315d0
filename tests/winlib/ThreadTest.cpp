// Worker threads: they run with their parameter and priority, and their
// objects go away when they end.
#include "WinLib.h"

#include <gtest/gtest.h>

namespace {

// The worker writes these fields, and the test reads them only after waiting for the thread to
// end.
struct Probe {
    int nPriority = 0;
    CWinThread* pSelf = nullptr;
    int nValue = 0;
};

UINT ProbeProc(LPVOID pParam)
{
    Probe* pProbe = static_cast<Probe*>(pParam);
    // Read inside the worker, so it shows the priority AfxBeginThread set before resuming it.
    pProbe->nPriority = ::GetThreadPriority(::GetCurrentThread());
    pProbe->pSelf = AfxGetThread();
    pProbe->nValue += 41;
    return 7;
}

TEST(Threads, AfxBeginThreadRunsTheFunctionWithItsParameterAndPriority)
{
    Probe probe;
    // Started suspended so its handle can be duplicated before it runs; once the thread ends, an
    // auto-deleting object and its own handle may already be gone.
    CWinThread* pThread = AfxBeginThread(ProbeProc, &probe, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, nullptr);
    HANDLE hThread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &hThread,
                                  0, FALSE, DUPLICATE_SAME_ACCESS));
    pThread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(hThread, 5000), WAIT_OBJECT_0);
    DWORD dwExitCode = 0;
    ::GetExitCodeThread(hThread, &dwExitCode);
    ::CloseHandle(hThread);
    EXPECT_EQ(dwExitCode, 7u);
    EXPECT_EQ(probe.nValue, 41);
    EXPECT_EQ(probe.nPriority, THREAD_PRIORITY_BELOW_NORMAL);
    // Compared by address only, since the object may already be deleted; inside the worker,
    // AfxGetThread returned its own object.
    EXPECT_EQ(probe.pSelf, pThread);
}

// A thread object that says when it is deleted.
class CNotingThread : public CWinThread {
public:
    // m_hDeleted is not owned; the test that made the event closes it.
    CNotingThread(AFX_THREADPROC pfn, LPVOID pParam, HANDLE hDeleted) : CWinThread(pfn, pParam), m_hDeleted(hDeleted) {}
    ~CNotingThread() override { ::SetEvent(m_hDeleted); }
    HANDLE m_hDeleted;
};

TEST(Threads, ThreadObjectDeletesItselfWhenTheThreadEnds)
{
    HANDLE hDeleted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Probe probe;
    CNotingThread* pThread = new CNotingThread(ProbeProc, &probe, hDeleted);
    // pThread is not used after CreateThread, since the object deletes itself when the thread
    // ends; the event is the only sign of it.
    ASSERT_TRUE(pThread->CreateThread());
    EXPECT_EQ(::WaitForSingleObject(hDeleted, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.nValue, 41);
    ::CloseHandle(hDeleted);
}

TEST(Threads, WithoutAutoDeleteTheObjectAndItsHandleStay)
{
    HANDLE hDeleted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Probe probe;
    CNotingThread* pThread = new CNotingThread(ProbeProc, &probe, hDeleted);
    // With auto-delete off, the object and m_hThread stay valid after the thread ends, so the
    // handle can be waited on and the exit code read; the test must delete the object.
    pThread->m_bAutoDelete = FALSE;
    ASSERT_TRUE(pThread->CreateThread());
    ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, 5000), WAIT_OBJECT_0);
    // A zero timeout only checks that the destructor has not run yet.
    EXPECT_EQ(::WaitForSingleObject(hDeleted, 0), (DWORD)WAIT_TIMEOUT);
    DWORD dwExitCode = 0;
    EXPECT_TRUE(::GetExitCodeThread(pThread->m_hThread, &dwExitCode));
    EXPECT_EQ(dwExitCode, 7u);
    delete pThread;
    // delete runs the destructor, which sets the event.
    EXPECT_EQ(::WaitForSingleObject(hDeleted, 0), WAIT_OBJECT_0);
    ::CloseHandle(hDeleted);
}

UINT EndEarlyProc(LPVOID pParam)
{
    *static_cast<int*>(pParam) = 1;
    // AfxEndThread does not return, so nReached stays 1 and the exit code is 3 instead of the 0
    // below.
    AfxEndThread(3);
    *static_cast<int*>(pParam) = 2;     // not reached
    return 0;
}

TEST(Threads, AfxEndThreadEndsWithItsCode)
{
    int nReached = 0;
    CWinThread* pThread = AfxBeginThread(EndEarlyProc, &nReached, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, nullptr);
    HANDLE hThread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &hThread,
                                  0, FALSE, DUPLICATE_SAME_ACCESS));
    pThread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(hThread, 5000), WAIT_OBJECT_0);
    DWORD dwExitCode = 0;
    ::GetExitCodeThread(hThread, &dwExitCode);
    ::CloseHandle(hThread);
    EXPECT_EQ(dwExitCode, 3u);
    EXPECT_EQ(nReached, 1);
}

} // namespace
