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

CString FileNameOfPath(const CString& path)
{
    int cut = -1;
    for (char sep : {'\\', '/', ':'}) {
        int i = path.ReverseFind(sep);
        if (i > cut)
            cut = i;
    }
    return path.Mid(cut + 1);
}

CString CFile::GetFileName() const
{
    return FileNameOfPath(m_strFileName);
}
