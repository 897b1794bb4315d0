// version_info: prints the version information of a Windows program as
// the system reads it (GetFileVersionInfo), one NAME=VALUE per line:
//
//   FixedFileVersion=5.0.0.1
//   FixedProductVersion=5.0.0.1
//   ProductName=...            (and the other strings below, when present)
//
// The strings are those of the first translation the file lists.
// Exit status: 0 printed, 1 the file has no version information, 2 usage.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

void PrintVersion(const char* pszName, DWORD dwMS, DWORD dwLS)
{
    std::printf("%s=%lu.%lu.%lu.%lu\n", pszName, (unsigned long)HIWORD(dwMS), (unsigned long)LOWORD(dwMS),
                (unsigned long)HIWORD(dwLS), (unsigned long)LOWORD(dwLS));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info FILE\n");
        return 2;
    }
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(argv[1], &dwHandle);
    if (dwSize == 0)
        return 1;
    std::vector<char> data(dwSize);
    if (!GetFileVersionInfoA(argv[1], 0, dwSize, data.data()))
        return 1;

    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT uLen = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&pFixed), &uLen) || uLen < sizeof *pFixed)
        return 1;
    PrintVersion("FixedFileVersion", pFixed->dwFileVersionMS, pFixed->dwFileVersionLS);
    PrintVersion("FixedProductVersion", pFixed->dwProductVersionMS, pFixed->dwProductVersionLS);

    struct Translation {
        WORD wLanguage;
        WORD wCodePage;
    }* pTranslation = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslation), &uLen) ||
        uLen < sizeof *pTranslation)
        return 0;
    std::printf("Translation=%04x%04x\n", pTranslation->wLanguage, pTranslation->wCodePage);
    static const char* const names[] = {"ProductName",    "CompanyName",     "FileVersion",      "ProductVersion",
                                        "FileDescription", "LegalCopyright", "InternalName", "OriginalFilename"};
    for (const char* pszName : names) {
        char szPath[128];
        std::snprintf(szPath, sizeof szPath, "\\StringFileInfo\\%04x%04x\\%s", pTranslation->wLanguage,
                      pTranslation->wCodePage, pszName);
        char* pszValue = nullptr;
        if (VerQueryValueA(data.data(), szPath, reinterpret_cast<void**>(&pszValue), &uLen) && pszValue)
            std::printf("%s=%s\n", pszName, pszValue);
    }
    return 0;
}
