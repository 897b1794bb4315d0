#include "RepairCommand.h"

#include "ByteSource.h"
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "FileOps.h"
#include "Files.h"
#include "HeaderExplain.h"
#include "HeaderRepair.h"
#include "OutputName.h"
#include "StructuralRebuild.h"

#include <cstring>

// "_repaired" reads well in a folder listing next to the damaged original
// and keeps the two apart even when they share a folder.
const char* const DEFAULT_SUFFIX = "_repaired";

namespace {

CString Because(const CString& what, LONG lOsError)
{
    if (lOsError <= 0)   // no platform error behind it
        return what;
    return what + " (" + OsErrorText(lOsError) + ")";
}

// The private folder of one file's copy; removes whatever is left of the
// copy, and the folder, when it goes out of scope.
class CTempCopy {
public:
    ~CTempCopy()
    {
        GuardTempFolder(CString(), CString());
        RemoveFileQuietly(m_strPath);
        RemoveFolderQuietly(m_strFolder);
    }
    BOOL Create(const CString& name, LONG& lOsError)
    {
        if (!MakePrivateFolder(TempFolderRoot(), m_strFolder, lOsError))
            return FALSE;
        m_strPath = JoinPath(m_strFolder, name);
        GuardTempFolder(m_strFolder, m_strPath);
        return TRUE;
    }
    const CString& Path() const { return m_strPath; }

private:
    CString m_strFolder;
    CString m_strPath;
};

// The first 512 bytes; those past the end of a shorter file read as zero.
void ReadHeader(CFile& file, unsigned char* pHeader)
{
    memset(pHeader, 0, cfb::HEADER_SIZE);
    file.Seek(0, CFile::begin);
    UINT got = 0;
    while (got < (UINT)cfb::HEADER_SIZE) {
        UINT n = file.Read(pHeader + got, cfb::HEADER_SIZE - got);
        if (n == 0)
            break;
        got += n;
    }
}

// What the reader says of the file: it opens, or why not.
CompoundVerdict Verdict(CFile& file)
{
    CFileByteSource source(file);
    return CheckCompoundFile(source);
}

}  // namespace

CString CRepairCommand::OutputPathFor(const CString& strSource) const
{
    return JoinPath(m_options.m_strOutFolder, MakeOutputName(FileNameOfPath(strSource), m_options.m_strSuffix));
}

void CRepairCommand::CheckFile(CFile& source, CRepairOutcome& outcome) const
{
    CompoundVerdict verdict;
    try {
        verdict = Verdict(source);
    } catch (const CFileException& e) {
        outcome.m_strReason = Because("cannot read", e.m_lOsError);
        return;
    }
    outcome.m_bOpens = verdict.bOpens;
    outcome.m_strReason = verdict.strProblem.c_str();
    outcome.m_nStreams = (int)verdict.streams.size();
    for (const CompoundStream& stream : verdict.streams) {
        outcome.m_nStreamBytes += stream.nSize;
        if (m_options.m_bExplain)
            outcome.m_changes.AddTail(("stream " + stream.strPath + ": " + std::to_string(stream.nSize) + " bytes" +
                                       (stream.bMini ? " (in the mini stream)" : "")).c_str());
    }
}

void CRepairCommand::RepairCopy(CFile& copy, CRepairOutcome& outcome) const
{
    if (m_options.m_mode == RepairMode::Classic) {
        RepairCompoundHeader(copy);
        return;
    }
    CFileByteSource source(copy);
    const RebuildResult rebuilt = RebuildHeaderFromStructure(source);
    if (rebuilt.bFound) {
        copy.Seek(0, CFile::begin);
        copy.Write(rebuilt.header, cfb::HEADER_SIZE);
    } else {
        // Nothing in the sectors fits a compound file: the classic repair
        // at least gives the file a header a tolerant reader may take.
        RepairCompoundHeader(copy);
    }
    if (!m_options.m_bExplain)
        return;
    for (const std::string& line : rebuilt.explanation)
        outcome.m_changes.AddTail(line.c_str());
    if (!rebuilt.bFound)
        outcome.m_changes.AddTail(("no structure fits (" + rebuilt.strWhyNot + "): the classic repair was made").c_str());
}

void CRepairCommand::RepairFile(const CString& strSource, CRepairOutcome& outcome) const
{
    outcome.m_bOpens = FALSE;
    outcome.m_strOutPath.Empty();
    outcome.m_strReason.Empty();
    outcome.m_changes.RemoveAll();
    outcome.m_nStreams = 0;
    outcome.m_nStreamBytes = 0;
    CString out = OutputPathFor(strSource);

    CFile source;
    CFileException error;
    if (!source.Open(strSource, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        outcome.m_strReason = Because("cannot open", error.m_lOsError);
        return;
    }
    if (m_options.m_mode == RepairMode::Check) {
        CheckFile(source, outcome);
        return;
    }
    // No input is ever written: not even --force may put an output over
    // this file or over another file of the same run.
    if (IsSameFile(strSource, out)) {
        outcome.m_strReason = "output would replace the input (" + out + ")";
        return;
    }
    for (const CString& input : m_inputs) {
        if (IsSameFile(input, out)) {
            outcome.m_strReason = "output would replace another input (" + out + ")";
            return;
        }
    }
    // Checked before any copying; the move below checks again without a race.
    if (!m_options.m_bForce && PathExists(out)) {
        outcome.m_strReason = "output exists (" + out + "; --force replaces it)";
        return;
    }

    CTempCopy copy;
    LONG lOsError = 0;
    if (!copy.Create(FileNameOfPath(strSource), lOsError)) {
        outcome.m_strReason = Because("cannot make a temporary folder", lOsError);
        return;
    }
    // From the open source, so that what was opened and checked is what
    // is copied; the one time it is read.
    if (!CopyOpenFile(source, copy.Path(), lOsError)) {
        outcome.m_strReason = Because("cannot copy", lOsError);
        return;
    }
    source.Close();

    unsigned char before[cfb::HEADER_SIZE], after[cfb::HEADER_SIZE];
    CompoundVerdict verdict;
    try {
        CFile file;
        if (!file.Open(copy.Path(), CFile::modeReadWrite | CFile::shareExclusive, &error))
            throw error;
        ReadHeader(file, before);
        RepairCopy(file, outcome);
        ReadHeader(file, after);
        verdict = Verdict(file);
        file.Close();
    } catch (const CFileException& e) {
        outcome.m_changes.RemoveAll();
        outcome.m_strReason = Because("read or write error while repairing", e.m_lOsError);
        return;
    }

    if (!MoveFileTo(copy.Path(), out, m_options.m_bForce, lOsError)) {
        outcome.m_changes.RemoveAll();
        if (IsExistsError(lOsError))
            outcome.m_strReason = "output exists (" + out + "; --force replaces it)";
        else
            outcome.m_strReason = Because("cannot save to " + out, lOsError);
        return;
    }
    outcome.m_strOutPath = out;
    outcome.m_bOpens = verdict.bOpens;
    if (!verdict.bOpens)
        outcome.m_strReason = ("header rebuilt, but the file does not read as a compound file: " + verdict.strProblem).c_str();
    if (m_options.m_bExplain) {
        const int nFound = outcome.m_changes.GetCount();
        ExplainHeaderChanges(before, after, outcome.m_changes);
        if (outcome.m_changes.GetCount() == nFound)
            outcome.m_changes.AddTail("no header field changed");
    }
}
