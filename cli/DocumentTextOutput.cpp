// salvadoc-repair --text: the document's words beside its output, from the
// output when one was made and gives them, else from the input's sectors.
#include "RepairCommand.h"

#include "ByteSource.h"
#include "DocumentText.h"
#include "FileOps.h"
#include "Files.h"
#include "PrivateTempFolder.h"
#include "Report.h"

#include <memory>
#include <new>

namespace {

const char* const TEXT_EXTENSION = ".txt";

// The text's path: the output's, its extension (always one: the name's own
// or ".doc") made ".txt".
CString TextPathOf(const CString& strOutput)
{
    // The path is cut at its last dot anywhere, so "out/a.b.doc" gives "out/a.b.txt"; with no dot
    // at all, ".txt" is simply appended.
    const int nDot = strOutput.ReverseFind('.');
    return (nDot < 0 ? strOutput : strOutput.Left(nDot)) + TEXT_EXTENSION;
}

}  // namespace

// The name comes from the source's output path, not from an output actually written, so it is the
// same whether or not an output was made.
CString CRepairCommand::TextPathFor(const CString& strSource) const
{
    return TextPathOf(OutputPathFor(strSource));
}

void CRepairCommand::WriteDocumentText(const CString& strSource, CRepairOutcome& outcome)
{
    // Every text field is cleared first, so any failure leaves only a reason set, with no path or
    // count left over from before.
    outcome.m_strTextPath.Empty();
    outcome.m_strTextReason.Empty();
    outcome.m_strTextFrom.Empty();
    outcome.m_nTextCharacters = 0;
    try {
        FindAndWriteText(strSource, outcome);
    } catch (const std::bad_alloc&) {
        // The document stream is held whole while it is read.
        outcome.m_strTextPath.Empty();
        outcome.m_strTextReason = "not enough memory to read the text";
    }
    // This is added after success and failure alike, so a missing text is explained with its
    // reason.
    if (m_options.m_bExplain)
        outcome.m_changes.AddTail(DescribeText(outcome));
}

void CRepairCommand::FindAndWriteText(const CString& strSource, CRepairOutcome& outcome)
{
    // These are held outside the read block because the text and the input's identity are needed
    // by the write below.
    CWordText text;
    CFileId sourceId;
    try {
        CFile source;
        CInputRefusal refusal;
        if (!OpenInputFile(strSource, source, refusal)) {
            outcome.m_strTextReason = "cannot open it for its text";
            return;
        }
        GetOpenFileId(source, sourceId);
        CFile output;
        std::unique_ptr<CFileByteSource> pOutput;
        // With no output path, or one that will not open now, pOutput stays null and
        // FindDocumentText has only the input's sectors.
        if (!outcome.m_strOutPath.IsEmpty() && output.Open(outcome.m_strOutPath, CFile::modeRead | CFile::shareDenyWrite))
            pOutput.reset(new CFileByteSource(output));
        CFileByteSource input(source);
        if (!FindDocumentText(pOutput.get(), input, text)) {
            outcome.m_strTextReason = text.strWhyNot.c_str();
            return;
        }
    } catch (const CFileException& e) {
        outcome.m_strTextReason = Because("read error while looking for the text", e.m_lOsError);
        return;
    }

    const CString strPath = TextPathFor(strSource);
    outcome.m_strTextReason = WhyNotWrite(strPath, sourceId);
    if (!outcome.m_strTextReason.IsEmpty())
        return;
    // The text is written in a private folder and then moved, so the text's own path only ever
    // receives a complete file.
    CPrivateTempFolder folder;
    if (!folder.Create(FileNameOfPath(strPath), outcome.m_strTextReason))
        return;
    LONG lOsError = 0;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(folder.CopyPath(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error))
            throw error;
        file.Write(text.strText.data(), (UINT)text.strText.size());
        // Without --force an existing text file is left alone, and WhyNotSaved reports it as an
        // existing output.
        if (!MoveOpenFileTo(file, folder.CopyPath(), strPath, m_options.m_bForce, lOsError)) {
            outcome.m_strTextReason = WhyNotSaved(strPath, lOsError);
            return;
        }
    } catch (const CFileException& e) {
        outcome.m_strTextReason = Because("write error while saving the text", e.m_lOsError);
        return;
    }
    CFileId textId;
    // The text is recorded by its file identity against its source; if the identity cannot be
    // read, the text still counts as written.
    if (GetFileId(strPath, textId))
        m_written[textId] = strSource;
    outcome.m_strTextPath = strPath;
    outcome.m_nTextCharacters = text.nCharacters;
    outcome.m_strTextFrom = DescribeTextOrigin(text.origin);
    if (text.bPartial)
        outcome.m_strTextFrom += "; the document runs on past what is left of it";
}
