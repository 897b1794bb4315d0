// The repair salvadoc-repair makes by default, as one call, so that the
// Windows program's repair job makes the same of a copy that the classic
// repair leaves unreadable and a user gets the same document from both:
// the header rebuilt from the file's own structure (RepairByStructure),
// the copy read as a strict reader would, and where it still does not
// open, the input's streams salvaged into a new file in the copy's place.
#pragma once

#include "AfxTypes.h"
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "Salvage.h"
#include "StructuralRebuild.h"

#include <string>
#include <vector>

class CByteSource;
class CFile;

// What the copy holds when the repair is done.
enum class RecoveryVerdict {
    Repaired,        // it opens as the document's latest save, every stream whole
    Salvaged,        // a new file with what could be brought back: some stream not whole, or
                     // every stream whole but of a save that may not be the latest
    EarlierSave,     // it opens whole, as an earlier save: the latest changes are lost
    Unconfirmed,     // it opens whole, as a save that may not be the latest
    DoesNotOpen,     // it was repaired (or salvaged) and still does not open
    NothingWritten   // several saves open and nothing tells which is the latest: the copy
                     // is left as the input was, and no output should be made of it
};

// Where a read or a write failed.
enum class RecoveryStep { None, Rebuild, Salvage };

struct DocumentRecovery {
    unsigned char before[cfb::HEADER_SIZE] = {};   // the input's own header
    unsigned char after[cfb::HEADER_SIZE] = {};    // the copy's, after the rebuild
    RebuildOutcome rebuilt = RebuildOutcome::NoStructure;
    std::vector<std::string> explanation;          // what the rebuild found, one line each
    std::string strWhyNot;                         // the rebuild's (RebuildResult::strWhyNot)
    CompoundVerdict verdict;                       // on the copy as it is left
    bool bSalvageTried = false;   // the copy did not open after the rebuild (or the salvage of the
                                  // latest save was written)
    bool bSalvaged = false;       // ... and the salvage wrote it anew
    // The rebuild brought back an earlier save, and the salvage of the save
    // the input's own header names held that save whole: it was written in
    // the earlier one's place.
    bool bLatestSalvaged = false;
    cfb::SalvageResult salvage;   // when tried: what the new file holds, or why there is none
    RecoveryVerdict outcome = RecoveryVerdict::DoesNotOpen;
    // A read or write of the copy or of the input that failed, and the
    // platform's error number: the copy is then half made, and no output.
    RecoveryStep failedStep = RecoveryStep::None;
    LONG lOsError = 0;
};

// Repairs copy, open for reading and writing and holding the input's
// bytes as they are: the header rebuilt, then, where the copy still does
// not open, the salvage from input (the input's own header and the rebuilt
// one both tried), written over the copy from its start; where the rebuild
// brought back an earlier save, the save the input's own header names,
// salvaged, in its place when the salvage holds it whole. input is only
// read. A failed read or write ends the work (failedStep). Raises
// std::bad_alloc when the machine lacks the memory the file calls for.
void RecoverDocument(CFile& copy, CByteSource& input, DocumentRecovery& recovery);

// --classic: the classic repair alone (RepairCompoundHeader) of copy, open
// for reading and writing, judged as RecoverDocument judges its copy.
// Raises std::bad_alloc when memory fails.
void RecoverClassically(CFile& copy, DocumentRecovery& recovery);

// What the copy's state makes of it (recovery.outcome): a copy that opens
// is Repaired only as the document's latest save with every stream whole.
RecoveryVerdict JudgeRecovery(const DocumentRecovery& recovery);

// Whether a salvage's map is of the document's latest save, so that a
// salvage with every stream whole may be called repaired.
bool SalvageStandsForTheDocument(const DocumentRecovery& recovery);
