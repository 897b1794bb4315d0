/*
 * Support for the file-list and About tests. TestFolder makes an emptied folder under the
 * temporary folder and makes it the current directory until it is destroyed. CreationDateText
 * formats a file's creation time by itself. FrameOnlyTest opens and closes the main window around
 * each test. DialogDriver runs a watcher thread that finds this process's visible dialogs through
 * VisibleDialogs and reads their text through WindowTextOf.
 */
#include "FileListSupport.h"

#include <algorithm>

namespace {

// GetLongPathNameA returns 0 on failure and the needed size when the buffer is too small; both
// cases keep the path as given.
std::string LongPathOf(const std::string& strPath)
{
    char szLong[MAX_PATH] = {0};
    DWORD n = ::GetLongPathNameA(strPath.c_str(), szLong, sizeof szLong);
    return n > 0 && n < sizeof szLong ? std::string(szLong) : strPath;
}

// Callback for EnumWindows. It keeps only visible top-level windows of this process whose class is
// the standard dialog class, and it returns TRUE so the enumeration goes on.
BOOL CALLBACK CollectDialog(HWND hWnd, LPARAM lParam)
{
    DWORD dwPid = 0;
    ::GetWindowThreadProcessId(hWnd, &dwPid);
    char szClass[16] = {0};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    if (dwPid == ::GetCurrentProcessId() && ::IsWindowVisible(hWnd) && std::string(szClass) == "#32770")
        ((std::vector<HWND>*)lParam)->push_back(hWnd);
    return TRUE;
}

}  // namespace

TestFolder::TestFolder(const std::string& strName)
{
    char szTemp[MAX_PATH] = {0};
    ::GetTempPathA(sizeof szTemp, szTemp);
    std::string strBase = LongPathOf(szTemp);
    if (!strBase.empty() && strBase.back() == '\\')
        strBase.pop_back();
    strBase += "\\salvadoc-filelists";
    ::CreateDirectoryA(strBase.c_str(), nullptr);
    m_strPath = strBase + "\\" + strName;
    // Left over from an earlier run: start empty.
    WIN32_FIND_DATAA found;
    // Only files are removed: DeleteFileA fails on the . and .. entries and on any subfolder,
    // which stay.
    HANDLE hFind = ::FindFirstFileA((m_strPath + "\\*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do
            ::DeleteFileA(Path(found.cFileName).c_str());
        while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
    }
    ::CreateDirectoryA(m_strPath.c_str(), nullptr);
    ::GetCurrentDirectoryA(sizeof m_szOldDir, m_szOldDir);
    ::SetCurrentDirectoryA(m_strPath.c_str());
}

// The old current directory is restored first, because Windows cannot remove a folder that a
// process holds as its current directory. RemoveDirectoryA then succeeds only if MakeFile's files
// were all the folder held.
TestFolder::~TestFolder()
{
    ::SetCurrentDirectoryA(m_szOldDir);
    for (const std::string& strName : m_files)
        ::DeleteFileA(Path(strName).c_str());
    ::RemoveDirectoryA(m_strPath.c_str());
}

void TestFolder::MakeFile(const std::string& strName, size_t nBytes)
{
    // CREATE_ALWAYS truncates an existing file. A file that cannot be made is reported as a test
    // failure and is not recorded for deletion.
    HANDLE hFile = ::CreateFileA(Path(strName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create " << Path(strName);
        return;
    }
    std::string bytes(nBytes, 'x');
    DWORD dwWritten = 0;
    // With zero bytes the write is skipped, which leaves an empty file.
    if (nBytes)
        ::WriteFile(hFile, bytes.data(), (DWORD)nBytes, &dwWritten, nullptr);
    ::CloseHandle(hFile);
    m_files.push_back(strName);
}

std::string CreationDateText(const std::string& strPath)
{
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME ftLocal;
    SYSTEMTIME st;
    // On failure this returns a message in parentheses instead of a date, so a comparison with the
    // program's text fails and shows why.
    if (!::GetFileAttributesExA(strPath.c_str(), GetFileExInfoStandard, &data) ||
        !::FileTimeToLocalFileTime(&data.ftCreationTime, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st))
        return "(no creation time for " + strPath + ")";
    char szText[32];
    // wDayOfWeek counts from 0 for Sunday and wMonth from 1, so (wMonth + 11) % 12 maps January to
    // 0 and December to 11. The day is zero-padded, so the fifth shows as 05.
    snprintf(szText, sizeof szText, "%s, %s %02u, %04u", kDays[st.wDayOfWeek % 7], kMonths[(st.wMonth + 11) % 12],
             (unsigned)st.wDay, (unsigned)st.wYear);
    return szText;
}

void FrameOnlyTest::SetUp()
{
    m_pFrame = StartMainWindow();
    // ASSERT_NE returns from SetUp on failure, which leaves m_hFrame at nullptr.
    ASSERT_NE(m_pFrame, nullptr);
    m_hFrame = m_pFrame->m_hWnd;
}

void FrameOnlyTest::TearDown()
{
    CloseMainWindow(m_hFrame);
    m_pFrame = nullptr;
}

std::vector<HWND> VisibleDialogs()
{
    std::vector<HWND> found;
    ::EnumWindows(CollectDialog, (LPARAM)&found);
    return found;
}

std::string WindowTextOf(HWND hWnd)
{
    // The buffer starts zeroed, so a hung window, or one that gives no answer within 2 seconds,
    // yields an empty string. Longer texts are cut at 1023 characters.
    char szText[1024] = {0};
    DWORD_PTR dwResult = 0;
    ::SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof szText, (LPARAM)szText, SMTO_ABORTIFHUNG, 2000, &dwResult);
    return szText;
}

// Same member order as in the class, so the thread starts only after the callbacks and the flags
// are built.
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
        for (HWND hWnd : VisibleDialogs()) {
            if (hWnd == hDriven || std::find(closed.begin(), closed.end(), hWnd) != closed.end())
                continue;
            // A dialog that does not match during the first 2 seconds stays open and is tested
            // again on each pass.
            if (!hDriven && m_match(hWnd)) {
                m_drive(hWnd);
                hDriven = hWnd;
                dwDriven = ::GetTickCount();
                m_bDriven = true;
            } else if (hDriven || ::GetTickCount() - dwStart > 2000) {
                // Someone else's dialog (a message box): note and close it.
                m_others.push_back(WindowTextOf(hWnd) + ": " + WindowTextOf(::GetDlgItem(hWnd, 0xFFFF)));
                ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
                ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
                closed.push_back(hWnd);
            }
        }
        const DWORD dwNow = ::GetTickCount();
        // Tick differences are unsigned, so the 15 s and 5 s limits still hold when the counter
        // wraps.
        const bool bLost = !hDriven && dwNow - dwStart > kFindMs;
        const bool bStuck = hDriven && ::IsWindow(hDriven) && ::IsWindowVisible(hDriven) && dwNow - dwDriven > kGoneMs;
        if (bLost || bStuck) {
            // Free the test's thread, whatever is open.
            for (HWND hWnd : VisibleDialogs())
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
