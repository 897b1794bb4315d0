// with-temp-folder DIR PROGRAM [ARG]...: runs PROGRAM with its arguments,
// TMP and TEMP set to DIR, and ends with PROGRAM's exit status (125 when
// PROGRAM could not be started).
//
// Wine gives a program started from Linux the TMP and TEMP of the prefix's
// registry, whatever the Linux environment holds; a program started by a
// Windows program inherits that program's environment. So a test that wants
// the program under test to use a temporary folder of the test's own starts
// it through this one.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const DWORD EXIT_NOT_STARTED = 125;

// arg quoted so that the C runtime's parser of the new program reads it
// back as it was: backslashes count only before a quote.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    for (size_t i = 0;; ++i) {
        size_t nBackslashes = 0;
        for (; i < arg.size() && arg[i] == L'\\'; ++i)
            ++nBackslashes;
        if (i == arg.size()) {
            out.append(2 * nBackslashes, L'\\');
            break;
        }
        if (arg[i] == L'"')
            out.append(2 * nBackslashes + 1, L'\\');
        else
            out.append(nBackslashes, L'\\');
        out.push_back(arg[i]);
    }
    out.push_back(L'"');
    return out;
}

// The standard handle, made inheritable for the new program.
HANDLE Inherited(DWORD nStdHandle)
{
    HANDLE h = ::GetStdHandle(nStdHandle);
    if (h != nullptr && h != INVALID_HANDLE_VALUE)
        ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) {
        fputs("usage: with-temp-folder DIR PROGRAM [ARG]...\n", stderr);
        return EXIT_NOT_STARTED;
    }
    ::SetEnvironmentVariableW(L"TMP", argv[1]);
    ::SetEnvironmentVariableW(L"TEMP", argv[1]);

    std::wstring commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited(STD_INPUT_HANDLE);
    startup.hStdOutput = Inherited(STD_OUTPUT_HANDLE);
    startup.hStdError = Inherited(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(argv[2], buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        fprintf(stderr, "with-temp-folder: cannot start %ls (error %lu)\n", argv[2], ::GetLastError());
        return EXIT_NOT_STARTED;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nExitCode = EXIT_NOT_STARTED;
    ::GetExitCodeProcess(process.hProcess, &nExitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return (int)nExitCode;
}
