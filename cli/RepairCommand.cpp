#include "RepairCommand.h"

#include "ByteSource.h"
#include "CompoundReader.h"
#include "DocumentRecovery.h"
#include "FileOps.h"
#include "Files.h"
#include "HeaderFields.h"
#include "OutputName.h"
#include "PrivateTempFolder.h"

#include <new>

// "_repaired" reads well in a folder listing next to the damaged original
// and keeps the two apart even when they share a folder.
const char* const DEFAULT_SUFFIX = "_repaired";

namespace {

// The streams of a file that opens, each whole.
std::vector<cfb::SalvagedStream> WholeStreams(const CompoundVerdict& verdict)
{
    std::vector<cfb::SalvagedStream> streams;
    for (const CompoundStream& s : verdict.streams) {
        cfb::SalvagedStream whole;
        whole.strPath = s.strPath;
        whole.nSize = whole.nKept = s.nSize;
        whole.fate = cfb::StreamFate::Whole;
        streams.push_back(whole);
    }
    return streams;
}

// The reason an input was not opened.
CString WhyNotOpened(const CInputRefusal& why)
{
    switch (why.kind) {
    case CInputRefusal::NotRegular:
        return CString("not a regular file (") + why.pszWhat + ")";
    case CInputRefusal::InUse:
        return "cannot open (in use by another program)";
    default:
        return Because("cannot open", why.lOsError);
    }
}

// The output folder as messages name it; the empty one is the current folder.
CString OutputFolderForMessages(const CString& strFolder)
{
    return strFolder.IsEmpty() ? CString("the current folder") : "the output folder '" + strFolder + "'";
}

}  // namespace

CRepairCommand::CRepairCommand(const CRepairOptions& options, const std::vector<CString>& inputs)
    : m_options(options)
{
    for (const CString& input : inputs) {
        CFileId id;
        if (GetFileId(input, id))
            m_inputIds.insert(id);
    }
}

BOOL CRepairCommand::CheckFolders(CString& strProblem) const
{
    if (m_options.m_mode == RepairMode::Check)
        return TRUE;   // nothing is written
    LONG lOsError = 0;
    const CString& strOut = m_options.m_strOutFolder;
    if (!CanWriteInto(strOut.IsEmpty() ? CString(".") : strOut, lOsError)) {
        strProblem = "cannot write into " + OutputFolderForMessages(strOut) + ": " + OsErrorText(lOsError);
        return FALSE;
    }
    CString strOrigin;
    const CString strTemp = TempFolderRoot(&strOrigin);
    if (!CanWriteInto(strTemp, lOsError)) {
        strProblem = "cannot use the temporary folder '" + strTemp + "' (from " + strOrigin + "): " + OsErrorText(lOsError);
        return FALSE;
    }
    return TRUE;
}

CString CRepairCommand::WhyNotWrite(const CString& strOut, const CFileId& sourceId) const
{
    // No input is ever written: not even --force may put an output over
    // this file or over another file of the same run; nor over an output
    // this run wrote before.
    CFileId outId;
    if (GetFileId(strOut, outId)) {
        if (outId == sourceId)
            return "output would replace the input (" + strOut + ")";
        if (m_inputIds.count(outId))
            return "output would replace another input (" + strOut + ")";
        auto earlier = m_written.find(outId);
        if (earlier != m_written.end())
            return "output would replace the repair of " + earlier->second + " made earlier in this run (" + strOut + ")";
    }
    // --force replaces a file, never a folder.
    if (IsFolder(strOut))
        return "output name is a directory (" + strOut + ")";
    // Checked before any copying; the move checks again without a race.
    if (!m_options.m_bForce && PathExists(strOut))
        return OutputExists(strOut);
    return CString();
}

CString CRepairCommand::OutputPathFor(const CString& strSource) const
{
    return JoinPath(m_options.m_strOutFolder, MakeOutputNameKeepingExtension(FileNameOfPath(strSource), m_options.m_strSuffix));
}

void CRepairCommand::CheckFile(CFile& source, CRepairOutcome& outcome) const
{
    CompoundVerdict verdict;
    try {
        verdict = CheckCompoundFile(source);
    } catch (const CFileException& e) {
        outcome.m_strReason = Because("cannot read", e.m_lOsError);
        return;
    }
    outcome.m_bOpens = verdict.bOpens;
    outcome.m_verdict = verdict.bOpens ? FileVerdict::Opens : FileVerdict::DoesNotOpen;
    outcome.m_strReason = verdict.strProblem.c_str();
    outcome.m_streams = WholeStreams(verdict);
    outcome.m_nStreams = (int)verdict.streams.size();
    for (const CompoundStream& stream : verdict.streams) {
        outcome.m_nStreamBytes += stream.nSize;
        if (m_options.m_bExplain)
            outcome.m_changes.AddTail(("stream " + stream.strPath + ": " + std::to_string(stream.nSize) + " bytes" +
                                       (stream.bMini ? " (in the mini stream)" : "")).c_str());
    }
}

void CRepairCommand::RepairFile(const CString& strSource, CRepairOutcome& outcome)
{
    outcome.m_bOpens = FALSE;
    outcome.m_strOutPath.Empty();
    outcome.m_strReason.Empty();
    outcome.m_changes.RemoveAll();
    outcome.m_nStreams = 0;
    outcome.m_nStreamBytes = 0;
    outcome.m_verdict = FileVerdict::Failed;
    outcome.m_streams.clear();
    try {
        RepairOrCheck(strSource, outcome);
    } catch (const std::bad_alloc&) {
        // The machine lacks the memory this file calls for (a few bytes a
        // sector): this file fails, its copy is removed as the work
        // unwinds, and the run goes on with the next. Nothing is written
        // once memory has failed: the move is the last thing that can.
        outcome.m_bOpens = FALSE;
        outcome.m_changes.RemoveAll();
        if (outcome.m_strOutPath.IsEmpty())
            outcome.m_strReason = "not enough memory to repair it";
        else
            outcome.m_strReason = "not enough memory to describe the repair";
    }
    if (m_options.m_bText && m_options.m_mode != RepairMode::Check)
        WriteDocumentText(strSource, outcome);
}

void CRepairCommand::RepairOrCheck(const CString& strSource, CRepairOutcome& outcome)
{
    const CString out = OutputPathFor(strSource);
    CFile source;
    CInputRefusal refusal;
    if (!OpenInputFile(strSource, source, refusal)) {
        outcome.m_strReason = WhyNotOpened(refusal);
        return;
    }
    if (m_options.m_mode == RepairMode::Check) {
        CheckFile(source, outcome);
        return;
    }
    CFileId sourceId;
    GetOpenFileId(source, sourceId);
    outcome.m_strReason = WhyNotWrite(out, sourceId);
    if (!outcome.m_strReason.IsEmpty())
        return;

    CPrivateTempFolder folder;
    if (!folder.Create(FileNameOfPath(strSource), outcome.m_strReason))
        return;
    LONG lOsError = 0;
    // From the open source, so that what was opened and checked is what
    // is copied; the one time it is read.
    if (!CopyOpenFile(source, folder.CopyPath(), lOsError)) {
        outcome.m_strReason = Because("cannot copy", lOsError);
        return;
    }

    // Held open until it is moved: the output is the file the verdict read.
    CFile copy;
    DocumentRecovery repaired;
    if (!RepairHeldCopy(source, folder.CopyPath(), copy, repaired, outcome))
        return;
    if (repaired.outcome == RecoveryVerdict::NothingWritten) {
        outcome.m_strReason += "; nothing was written";
        return;
    }
    source.Close();
    if (!PlaceOutput(copy, folder.CopyPath(), out, strSource, outcome))
        return;
    SayWhatWasWritten(repaired, outcome);
}

BOOL CRepairCommand::RepairHeldCopy(CFile& source, const CString& strCopy, CFile& copy, DocumentRecovery& repaired,
                                    CRepairOutcome& outcome) const
{
    CFileException error;
    if (!copy.Open(strCopy, CFile::modeReadWrite | CFile::shareExclusive, &error)) {
        repaired.failedStep = RecoveryStep::Rebuild;
        repaired.lOsError = error.m_lOsError;
    } else if (m_options.m_mode == RepairMode::Classic) {
        RecoverClassically(copy, repaired);
    } else {
        // A copy that still does not open after the rebuild is salvaged from
        // the input, which is held open (for reading only) until then.
        CFileByteSource input(source);
        RecoverDocument(copy, input, repaired);
    }
    if (repaired.failedStep != RecoveryStep::None) {
        outcome.m_strReason = Because(repaired.failedStep == RecoveryStep::Rebuild
                                          ? "read or write error while repairing"
                                          : "read or write error while salvaging",
                                      repaired.lOsError);
        return FALSE;
    }
    if (!StandsForTheDocument(repaired.rebuilt))
        outcome.m_strReason = repaired.strWhyNot.c_str();
    if (m_options.m_bExplain) {
        for (const std::string& line : repaired.explanation)
            outcome.m_changes.AddTail(line.c_str());
        if (repaired.bSalvageTried && !repaired.bSalvaged)
            outcome.m_changes.AddTail(("salvage: " + repaired.salvage.strWhyNot).c_str());
    }
    return TRUE;
}

BOOL CRepairCommand::PlaceOutput(CFile& copy, const CString& strCopy, const CString& out, const CString& strSource,
                                 CRepairOutcome& outcome)
{
    LONG lOsError = 0;
    if (!MoveOpenFileTo(copy, strCopy, out, m_options.m_bForce, lOsError)) {
        outcome.m_changes.RemoveAll();
        outcome.m_strReason = WhyNotSaved(out, lOsError);
        return FALSE;
    }
    outcome.m_strOutPath = out;
    CFileId outId;
    if (GetFileId(out, outId))
        m_written[outId] = strSource;
    return TRUE;
}

namespace {

const char* const kFateWords[] = {"whole", "whole, part of its chain guessed", "cut", "lost", "found by its content"};

// One stream as --explain lists it.
std::string DescribeStream(const cfb::SalvagedStream& s)
{
    std::string line = "stream " + s.strPath + ": " + kFateWords[(int)s.fate];
    if (s.fate == cfb::StreamFate::Cut)
        line += " at " + std::to_string(s.nKept) + " of " + std::to_string(s.nSize) + " bytes";
    if (!s.strWhy.empty())
        line += " (" + s.strWhy + ")";
    return line;
}

// The report's words for a salvaged file: how many streams came back
// whole, and the first that did not, the document's text stream first.
CString SalvageSummary(const cfb::SalvageResult& result)
{
    size_t nWhole = 0;
    const cfb::SalvagedStream* pWorst = nullptr;
    for (const cfb::SalvagedStream& s : result.streams) {
        if (s.fate == cfb::StreamFate::Whole) {
            nWhole++;
            continue;
        }
        if (!pWorst || s.strPath == "WordDocument")
            pWorst = &s;
    }
    std::string text = "salvaged: " + std::to_string(nWhole) + " of " + std::to_string(result.streams.size()) +
                       " streams whole";
    if (pWorst) {
        text += ", " + pWorst->strPath + " " + kFateWords[(int)pWorst->fate];
        if (pWorst->fate == cfb::StreamFate::Cut)
            text += " at " + std::to_string(pWorst->nKept) + " of " + std::to_string(pWorst->nSize) + " bytes";
    } else {
        text += ", but the directory had to be mended (see --explain)";
    }
    return text.c_str();
}

// The report's verdict for each outcome of the repair (NothingWritten
// leaves no output to report).
FileVerdict FileVerdictOf(RecoveryVerdict verdict)
{
    static const FileVerdict kVerdicts[] = {FileVerdict::Repaired, FileVerdict::Salvaged, FileVerdict::EarlierSave,
                                            FileVerdict::Unconfirmed, FileVerdict::DoesNotOpen, FileVerdict::Failed};
    return kVerdicts[(int)verdict];
}

}  // namespace

void CRepairCommand::SayWhatWasWritten(const DocumentRecovery& repaired, CRepairOutcome& outcome) const
{
    outcome.m_bOpens = repaired.outcome == RecoveryVerdict::Repaired;
    outcome.m_verdict = FileVerdictOf(repaired.outcome);
    const CompoundVerdict& verdict = repaired.verdict;
    if (repaired.bSalvaged) {
        const cfb::SalvageResult& result = repaired.salvage;
        outcome.m_streams = result.streams;
        if (!verdict.bOpens)
            outcome.m_strReason =
                ("salvaged, but the new file does not read as a compound file: " + verdict.strProblem).c_str();
        else if (repaired.outcome == RecoveryVerdict::Salvaged && result.bEveryStreamWhole)
            outcome.m_strReason = "salvaged from a save that may not be the latest: the damaged header locates it, "
                                  "the rebuild found another (see --explain)";
        else if (repaired.outcome == RecoveryVerdict::Salvaged)
            outcome.m_strReason = SalvageSummary(result);
        if (m_options.m_bExplain) {
            for (const std::string& note : result.notes)
                outcome.m_changes.AddTail(("salvage: " + note).c_str());
            for (const cfb::SalvagedStream& s : result.streams)
                outcome.m_changes.AddTail(DescribeStream(s).c_str());
        }
        return;
    }
    // An earlier save, or one that may be, opens whole but may not be the
    // document: the report says so, and never "Repaired".
    if (verdict.bOpens)
        outcome.m_streams = WholeStreams(verdict);
    if (!verdict.bOpens)
        outcome.m_strReason = ("header rebuilt, but the file does not read as a compound file: " + verdict.strProblem).c_str();
    else if (repaired.outcome == RecoveryVerdict::EarlierSave)
        outcome.m_strReason =
            "an earlier save was brought back; the latest changes are lost (" + outcome.m_strReason + ")";
    else if (repaired.outcome == RecoveryVerdict::Unconfirmed)
        outcome.m_strReason = "header rebuilt from a save that may not be the latest: " + outcome.m_strReason;
    if (m_options.m_bExplain) {
        const int nFound = outcome.m_changes.GetCount();
        ExplainHeaderChanges(repaired.before, repaired.after, outcome.m_changes);
        if (outcome.m_changes.GetCount() == nFound)
            outcome.m_changes.AddTail("no header field changed");
    }
}
