#include "Files.h"

CString CTime::Format(const char* pszFormat) const
{
    time_t t = m_time;
    struct tm local;
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0)
        return CString();
#else
    if (!localtime_r(&t, &local))
        return CString();
#endif
    char buf[256];
    size_t n = strftime(buf, sizeof buf, pszFormat, &local);
    return CString(buf, (int)n);
}

// Windows names a file after its last backslash, slash or drive colon; on
// POSIX only a slash separates, and a name may hold ':' and '\\'.
#ifdef _WIN32
static const char kPathSeparators[] = "\\/:";
#else
static const char kPathSeparators[] = "/";
#endif

CString FileNameOfPath(const CString& path)
{
    int cut = -1;
    for (const char* sep = kPathSeparators; *sep; ++sep) {
        int i = path.ReverseFind(*sep);
        if (i > cut)
            cut = i;
    }
    return path.Mid(cut + 1);
}

CString CFile::GetFileName() const
{
    return FileNameOfPath(m_strFileName);
}
