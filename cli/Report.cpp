#include "Report.h"

#include <cerrno>
#include <cstdio>

namespace {

const unsigned char DEL = 0x7F;

// The characters with an escape of their own; other control characters
// are written "\xHH".
const struct {
    char c;
    const char* pszEscape;
} kNamedEscapes[] = {
#ifndef _WIN32
    {'\\', "\\\\"},
#endif
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
};

const char* NamedEscape(char c)
{
    for (const auto& named : kNamedEscapes)
        if (named.c == c)
            return named.pszEscape;
    return nullptr;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == DEL;
}

}  // namespace

CString EscapeForReport(const char* pszText)
{
    CString out;
    for (const char* p = pszText; *p; ++p) {
        if (const char* pszEscape = NamedEscape(*p)) {
            out += pszEscape;
        } else if (IsControl((unsigned char)*p)) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)*p);
            out += hex;
        } else {
            out += *p;
        }
    }
    return out;
}

void CReportWriter::NoteError()
{
    // A write that failed without an error number (a short write) reads
    // as an I/O error.
    if (m_nFirstError == 0)
        m_nFirstError = errno != 0 ? errno : EIO;
}

void CReportWriter::Line(const CString& text)
{
    const CString escaped = EscapeForReport(text);
    errno = 0;
    if (fputs(escaped, stdout) == EOF || fputc('\n', stdout) == EOF)
        NoteError();
}

void CReportWriter::Text(const char* pszText)
{
    // The error number is taken at the write that failed: an unbuffered
    // stream (a device on Windows) fails here, and a later flush of the
    // failed stream no longer says why.
    errno = 0;
    if (fputs(pszText, stdout) == EOF)
        NoteError();
}

void CReportWriter::EndFile()
{
    errno = 0;
    if (fflush(stdout) != 0)
        NoteError();
}

bool CReportWriter::Finish(int& nOsError)
{
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout))
        NoteError();
    errno = 0;
    if (fclose(stdout) != 0)
        NoteError();
    nOsError = m_nFirstError;
    return m_nFirstError == 0;
}

CString FormatFileLine(const char* pszFile, const CRepairOutcome& outcome, RepairMode mode)
{
    CString line;
    if (mode == RepairMode::Check) {
        if (outcome.m_bOpens)
            line.Format("%s: opens (%d streams, %llu bytes)", pszFile, outcome.m_nStreams,
                        (unsigned long long)outcome.m_nStreamBytes);
        else
            line = CString(pszFile) + ": does not open: " + outcome.m_strReason;
    } else if (outcome.m_strOutPath.IsEmpty()) {
        line = CString(pszFile) + ": failed: " + outcome.m_strReason;
    } else {
        line = outcome.m_strOutPath + ": " + (outcome.m_bOpens ? CString("Repaired") : outcome.m_strReason);
    }
    return line;
}
