/*
 * Runs the Windows repair tool on one file as its own process, waits up to a minute, and returns
 * the output it wrote, found by the input's file name with kSuffix kept before the extension.
 */
#include "ToolOutput.h"

#include "DamagedDocuments.h"
#include "Files.h"
#include "OutputName.h"

#include <windows.h>

namespace {

const char kSuffix[] = "_tool";
const DWORD kToolTimeoutMs = 60000;

}  // namespace

Bytes WrittenBySalvadocRepair(const std::string& path, const std::string& folder)
{
    // Each path is quoted so that spaces in it survive.
    std::string command = "\"" + WinePath(SALVADOC_REPAIR_TOOL) + "\" --suffix " + kSuffix + " --out \"" + folder +
                           "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return Bytes();
    const bool bEnded = WaitForSingleObject(pi.hProcess, kToolTimeoutMs) == WAIT_OBJECT_0;
    // A tool still running at the timeout is killed, and any output it left is ignored.
    if (!bEnded)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string out =
        folder + "\\" + std::string(MakeOutputNameKeepingExtension(FileNameOfPath(path.c_str()), kSuffix));
    return bEnded && GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES ? ReadAll(out) : Bytes();
}
