// shell_open_recorder: stands in for the program a file type opens with,
// so a test sees what the shell was asked to open without opening it
// (Wine cannot show every kind of file). A test registers, for the type,
// the command
//
//   "...\shell_open_recorder.exe" "RECORD" "%1"
//
// and the recorder writes into RECORD three lines: the path it was given,
// that path made full against the current folder it was started in, and
// that current folder. The shell starts it in the current folder of the
// program that asked, so the third line is that program's. The record
// appears whole (written beside it, then renamed), so a test that waits
// for it never reads half of it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc != 3)
        return 2;
    const std::string strRecord = __argv[1];
    const char* pszPath = __argv[2];
    char szFull[MAX_PATH * 4];
    const DWORD dwFull = GetFullPathNameA(pszPath, sizeof szFull, szFull, nullptr);
    if (dwFull == 0 || dwFull >= sizeof szFull)
        return 1;

    char szCurrent[MAX_PATH * 4];
    const DWORD dwCurrent = GetCurrentDirectoryA(sizeof szCurrent, szCurrent);
    if (dwCurrent == 0 || dwCurrent >= sizeof szCurrent)
        return 1;

    const std::string strPart = strRecord + ".part";
    FILE* pFile = std::fopen(strPart.c_str(), "wb");
    if (!pFile)
        return 1;
    const bool bWritten = std::fprintf(pFile, "%s\n%s\n%s\n", pszPath, szFull, szCurrent) > 0;
    if (std::fclose(pFile) != 0 || !bWritten)
        return 1;
    return MoveFileExA(strPart.c_str(), strRecord.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
