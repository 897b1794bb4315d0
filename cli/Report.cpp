/*
 * Builds the report's text: each file's outcome as one escaped plain line or as one JSON object,
 * and CReportWriter sends that text to standard output. Both escapers read the text byte by byte,
 * so a name holding control characters or invalid UTF-8 still yields one line. Lines and Text go
 * out during each file, and EndFile flushes at that file's end. Finish is called once, last: it
 * closes standard output and reports the first error number recorded by any of these writes.
 */
#include "Report.h"

#include <cerrno>
#include <cstdio>
#include <string>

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

// A linear scan of the short table; nullptr for any other character, which then goes to the
// control check. On Windows the backslash is therefore printable and passes unchanged.
const char* NamedEscape(char c)
{
    for (const auto& named : kNamedEscapes)
        if (named.c == c)
            return named.pszEscape;
    return nullptr;
}

bool IsControl(unsigned char c)
{
    // Bytes 0x80 and above, the bytes of UTF-8 characters, are not control here and pass as they
    // are.
    return c < 0x20 || c == DEL;
}

}  // namespace

CString EscapeForReport(const char* pszText)
{
    CString out;
    for (const char* p = pszText; *p; ++p) {
        // Named escapes are tried first, so a newline becomes "\n" rather than "\x0A".
        if (const char* pszEscape = NamedEscape(*p)) {
            out += pszEscape;
        } else if (IsControl((unsigned char)*p)) {
            char hex[8];
            // For example, byte 0x1B becomes the four characters "\x1B"; the 8-byte buffer holds
            // them and the terminator.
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
    // Cleared so that NoteError sees only this write's error number, not one left by an earlier
    // call.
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
    // ferror also catches a failure that an earlier buffered write left on the stream, even when
    // this flush succeeds.
    if (fflush(stdout) != 0 || ferror(stdout))
        NoteError();
    errno = 0;
    if (fclose(stdout) != 0)
        NoteError();
    // The first error of the run, which may come from any earlier write, not only from this close.
    nOsError = m_nFirstError;
    return m_nFirstError == 0;
}

CString DescribeText(const CRepairOutcome& outcome)
{
    if (outcome.m_strTextPath.IsEmpty())
        return "no text: " + outcome.m_strTextReason;
    return "text: " + outcome.m_strTextPath + ", " + std::to_string(outcome.m_nTextCharacters).c_str() +
           " characters, " + outcome.m_strTextFrom;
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
        // With an output, the line names the output rather than the input, and shows "Repaired"
        // only when it opens; otherwise it shows the reason, such as "salvaged: 4 of 5 streams
        // whole".
        line = outcome.m_strOutPath + ": " + (outcome.m_bOpens ? CString("Repaired") : outcome.m_strReason);
    }
    if (!outcome.m_strTextPath.IsEmpty() || !outcome.m_strTextReason.IsEmpty())
        line += " (" + DescribeText(outcome) + ")";
    return line;
}

namespace {

// Indexed by FileVerdict's value, so these words follow that enum's declaration order; kFateNames
// likewise follows StreamFate's order.
const char* const kVerdictWords[] = {"failed", "repaired", "salvaged", "earlier save", "unconfirmed", "does not open",
                                     "opens"};
const char* const kFateNames[] = {"whole", "guessed", "cut", "lost", "found"};

// How many bytes the UTF-8 character at p takes, 0 when p holds none.
size_t Utf8Length(const unsigned char* p)
{
    size_t n = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 2 && p[0] < 0xC2)
        return 0;   // an overlong form
    // A terminating zero fails the continuation test, so a sequence cut short by the string's end
    // returns 0 without reading past it.
    for (size_t i = 1; i < n; i++)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

std::string JsonString(const char* psz)
{
    std::string out = "\"";
    const unsigned char* p = (const unsigned char*)psz;
    while (*p) {
        char escape[8];
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += (char)*p++;
        } else if (*p < 0x20 || *p == DEL) {
            snprintf(escape, sizeof escape, "\\u%04X", *p++);
            out += escape;
        } else if (size_t n = Utf8Length(p)) {
            out.append((const char*)p, n);
            p += n;
        } else {
            snprintf(escape, sizeof escape, "\\u%04X", 0xDC00 + *p++);
            out += escape;
        }
    }
    return out + "\"";
}

std::string JsonStringOrNull(const CString& text)
{
    // An empty string and an absent value both come out as null.
    return text.IsEmpty() ? "null" : JsonString(text);
}

}  // namespace

CString FormatFileJson(const char* pszFile, const CRepairOutcome& outcome)
{
    std::string json = "{\"file\": " + JsonString(pszFile) + ", \"output\": " + JsonStringOrNull(outcome.m_strOutPath) +
                       ", \"verdict\": \"" + kVerdictWords[(int)outcome.m_verdict] + "\"" +
                       ", \"reason\": " + JsonStringOrNull(outcome.m_strReason) + ", \"streams\": [";
    // The streams array is always written, empty when the outcome lists no streams.
    for (size_t i = 0; i < outcome.m_streams.size(); i++) {
        const cfb::SalvagedStream& s = outcome.m_streams[i];
        json += (i ? ", " : "") + std::string("{\"path\": ") + JsonString(s.strPath.c_str()) +
                ", \"size\": " + std::to_string(s.nSize) + ", \"kept\": " + std::to_string(s.nKept) +
                ", \"fate\": \"" + kFateNames[(int)s.fate] + "\", \"why\": " + JsonStringOrNull(s.strWhy.c_str()) + "}";
    }
    json += "]";
    if (!outcome.m_strTextPath.IsEmpty() || !outcome.m_strTextReason.IsEmpty())
        json += ", \"text\": {\"path\": " + JsonStringOrNull(outcome.m_strTextPath) +
                ", \"characters\": " + std::to_string(outcome.m_nTextCharacters) +
                ", \"from\": " + JsonStringOrNull(outcome.m_strTextFrom) +
                ", \"reason\": " + JsonStringOrNull(outcome.m_strTextReason) + "}";
    // The explain key appears only when there are changes to list.
    if (!outcome.m_changes.IsEmpty()) {
        json += ", \"explain\": [";
        bool bFirst = true;
        for (POSITION pos = outcome.m_changes.GetHeadPosition(); pos;) {
            json += (bFirst ? "" : ", ") + JsonString(outcome.m_changes.GetNext(pos));
            bFirst = false;
        }
        json += "]";
    }
    return (json + "}").c_str();
}
