// The per-file work of salvadoc-repair: copy into a private temporary
// folder, repair the copy, judge whether it opens, move it to its output
// name; or, with --check, only judge the file as it is.
#pragma once

#include "CompoundReader.h"
#include "DocumentRecovery.h"
#include "FileOps.h"
#include "Salvage.h"
#include "Strings.h"

#include <map>
#include <set>
#include <vector>

class CFile;

// Used when no --suffix is given.
extern const char* const DEFAULT_SUFFIX;

// How a file is repaired.
enum class RepairMode {
    Rebuild,    // the header rebuilt from the file's structure (the classic repair when none fits)
    Classic,    // the Windows program's repair, byte for byte
    Check       // nothing written: whether the file opens as it is
};

// What became of a file, as --json names it.
enum class FileVerdict {
    Failed,        // no output (or with --check, the file could not be read)
    Repaired,      // the output opens as the file's latest save, every stream whole
    Salvaged,      // a new file with what could be brought back
    EarlierSave,   // the output opens, but as an earlier save
    Unconfirmed,   // the output opens, as a save that may not be the latest
    DoesNotOpen,   // the output (with --check, the file) does not open
    Opens          // --check: the file opens as it is
};

struct CRepairOptions {
    RepairMode m_mode = RepairMode::Rebuild;
    CString m_strSuffix = DEFAULT_SUFFIX;
    CString m_strOutFolder;     // empty: the current folder
    BOOL m_bForce = FALSE;      // replace an existing output file
    BOOL m_bExplain = FALSE;    // collect what was found and the changed header fields
    BOOL m_bJson = FALSE;       // report each file as one JSON object
    BOOL m_bText = FALSE;       // also write the document's text beside the output
};

struct CRepairOutcome {
    BOOL m_bOpens = FALSE;      // the result (or, with --check, the file) opens
    CString m_strOutPath;       // where the output went; empty when none was written
    CString m_strReason;        // what stands in the way, or why the file failed
    CStringList m_changes;      // with m_bExplain: what was found, the changed header fields
    int m_nStreams = 0;         // with --check, when it opens
    ULONGLONG m_nStreamBytes = 0;
    FileVerdict m_verdict = FileVerdict::Failed;
    // The streams of the output (with --check, of the file), and what
    // became of each: whole, unless the salvage wrote the output.
    std::vector<cfb::SalvagedStream> m_streams;
    // With --text: where the text went (empty when none was written), its
    // characters and where it came from; or why there is none.
    CString m_strTextPath;
    size_t m_nTextCharacters = 0;
    CString m_strTextFrom;
    CString m_strTextReason;
};

class CRepairCommand {
public:
    // inputs: every FILE of the run. No output may take the place of any
    // of them, not even with --force.
    CRepairCommand(const CRepairOptions& options, const std::vector<CString>& inputs);

    // Whether the output folder and the temporary folder can take files,
    // checked once before any work. FALSE with a message naming the folder
    // (and where the temporary folder came from) in strProblem.
    BOOL CheckFolders(CString& strProblem) const;

    // Repairs one file, or with --check judges it. The source is only ever
    // opened for reading, and nothing of this call stays in the temporary
    // folder, whatever happens. The output is written when the repair
    // could be made, whether or not it opens; no later file of the run
    // may replace it.
    void RepairFile(const CString& strSource, CRepairOutcome& outcome);

    // The path the repaired copy of strSource is saved under.
    CString OutputPathFor(const CString& strSource) const;
    // The path its text is saved under with --text: the output's, with ".txt".
    CString TextPathFor(const CString& strSource) const;

private:
    // RepairFile's work; raises std::bad_alloc when memory fails.
    void RepairOrCheck(const CString& strSource, CRepairOutcome& outcome);
    // Its steps once the copy is made: the chosen repair of the copy, held
    // open in copy, from the source's bytes, and the verdict on it (what
    // it found, with --explain); the move into place; the report.
    BOOL RepairHeldCopy(CFile& source, const CString& strCopy, CFile& copy, DocumentRecovery& repaired,
                        CRepairOutcome& outcome) const;
    BOOL PlaceOutput(CFile& copy, const CString& strCopy, const CString& out, const CString& strSource,
                     CRepairOutcome& outcome);
    void SayWhatWasWritten(const DocumentRecovery& repaired, CRepairOutcome& outcome) const;
    void CheckFile(CFile& source, CRepairOutcome& outcome) const;

    // --text (DocumentTextOutput.cpp): the text of the output, else of the
    // input's sectors, written beside the output, also when none was made.
    void WriteDocumentText(const CString& strSource, CRepairOutcome& outcome);
    void FindAndWriteText(const CString& strSource, CRepairOutcome& outcome);

    // Why strOut may not be written for the source whose identity is
    // sourceId; empty when it may.
    CString WhyNotWrite(const CString& strOut, const CFileId& sourceId) const;

    CRepairOptions m_options;
    // Who the inputs are, taken once: each file's checks are then a few
    // lookups however long the list.
    std::set<CFileId> m_inputIds;
    // The outputs written so far in this run, and the input each repairs.
    std::map<CFileId, CString> m_written;
};
