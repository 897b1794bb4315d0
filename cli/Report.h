// The text of salvadoc-repair's report: one line per file, whatever the
// file's name holds.
#pragma once

#include "RepairCommand.h"
#include "Strings.h"

// The file's line of the report, unescaped: the output and "Repaired" or
// what it is; the file and why it failed; with --check, whether it opens.
CString FormatFileLine(const char* pszFile, const CRepairOutcome& outcome, RepairMode mode);

// With --text: "text: PATH, N characters, FROM", or "no text: why".
CString DescribeText(const CRepairOutcome& outcome);

// The file's line of the report with --json: one JSON object, its
// strings UTF-8, a byte that is not part of a UTF-8 character written as
// the lone surrogate U+DC00 + byte (as Python's surrogateescape reads it
// back), so that a script finds every file, whatever its name holds:
//   {"file": ..., "output": ... or null, "verdict": "repaired", "salvaged",
//    "earlier save", "unconfirmed", "does not open", "failed" or "opens",
//    "reason": ... or null, "streams": [{"path", "size", "kept", "fate",
//    "why"}], "text": {"path", "characters", "from", "reason"} with --text,
//    "explain": [...] with --explain}
CString FormatFileJson(const char* pszFile, const CRepairOutcome& outcome);

// text with every control character written as an escape, so that a name
// holding a newline cannot pass for a second line: "\n", "\t", "\r", and
// "\xHH" (two hex digits) for the others, DEL included. On POSIX a
// backslash is written "\\", so the escapes read back without doubt; on
// Windows it is the path separator, cannot be part of a name, and is left
// as it is. Other bytes, those of UTF-8 characters among them, pass as
// they are.
CString EscapeForReport(const char* pszText);

// Standard output as the report's writer: each line escaped, each file's
// lines sent at once, and the first failed write remembered, so that the
// run can say so at its end and fail, as the GNU tools do.
class CReportWriter {
public:
    // One line of the report, escaped, and its newline.
    void Line(const CString& text);
    // Text written as it is, unescaped: the help and the version.
    void Text(const char* pszText);
    // Sends what the file's lines left in the buffer.
    void EndFile();
    // Sends the rest and closes standard output. FALSE when any write
    // failed, with the error number in nOsError.
    bool Finish(int& nOsError);

private:
    void NoteError();
    int m_nFirstError = 0;
};
