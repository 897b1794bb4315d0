#include "DocumentRecovery.h"

#include "ByteSource.h"
#include "ClassicRepair.h"
#include "Files.h"

#include <cstring>
#include <new>

namespace {

// The first 512 bytes; those past the end of a shorter file read as zero.
void ReadHeader(CFile& file, unsigned char* pHeader)
{
    memset(pHeader, 0, cfb::HEADER_SIZE);
    CFileByteSource source(file);
    source.ReadAt(0, pHeader, cfb::HEADER_SIZE);
}

// The header rebuilt on the copy, and what the reader then says of it.
void RebuildCopy(CFile& copy, DocumentRecovery& r)
{
    ReadHeader(copy, r.before);
    RebuildResult rebuilt = RepairByStructure(copy);
    r.rebuilt = rebuilt.outcome;
    r.explanation = std::move(rebuilt.explanation);
    r.strWhyNot = std::move(rebuilt.strWhyNot);
    ReadHeader(copy, r.after);
    r.verdict = CheckCompoundFile(copy);
}

// The classic repair of the copy, and what the reader then says of it.
void RepairCopyClassically(CFile& copy, DocumentRecovery& r)
{
    ReadHeader(copy, r.before);
    RepairCompoundHeader(copy);
    ReadHeader(copy, r.after);
    r.verdict = CheckCompoundFile(copy);
}

// The input's streams written as a new file over the copy, when the
// salvage finds a map; else the copy stays as the rebuild left it.
void SalvageIntoCopy(CFile& copy, CByteSource& input, DocumentRecovery& r)
{
    // The input's own header and the one the rebuild wrote: the salvage
    // keeps the map that gives back more.
    std::vector<const unsigned char*> headers = {r.before};
    if (memcmp(r.before, r.after, cfb::HEADER_SIZE) != 0)
        headers.push_back(r.after);
    cfb::CSalvage salvage(input, headers);
    r.bSalvageTried = true;
    r.salvage = salvage.Result();
    if (!salvage.Found())
        return;
    // The new file may be shorter than the damaged one: nothing of that
    // may stay behind it.
    copy.SetLength(0);
    salvage.Write(copy);
    r.salvage = salvage.Result();
    r.bSalvaged = true;
    r.verdict = CheckCompoundFile(copy);
}

// Whether a salvage holds its directory's save whole: every entry back
// and every stream whole on its own chain, nothing guessed (an entry's
// type byte or a link may have been mended).
bool HoldsTheSaveWhole(const cfb::SalvageResult& result)
{
    if (!result.bEveryEntryBack)
        return false;
    for (const cfb::SalvagedStream& stream : result.streams)
        if (stream.fate != cfb::StreamFate::Whole)
            return false;
    return true;
}

// Where the rebuild brought back an earlier save, the save the input's own
// header names (the later one) salvaged in its place, when the salvage
// holds it whole: the latest changes kept, and no guess standing in for
// them. Else the earlier save stays.
void SalvageLatestSave(CFile& copy, CByteSource& input, DocumentRecovery& r)
{
    cfb::CSalvage salvage(input, {r.before});
    if (!salvage.Found() || !HoldsTheSaveWhole(salvage.Result()))
        return;
    copy.SetLength(0);
    salvage.Write(copy);
    r.salvage = salvage.Result();
    r.salvage.notes.insert(r.salvage.notes.begin(),
                           "the save the header names came back whole in content, in place of the earlier one");
    r.bSalvageTried = r.bSalvaged = r.bLatestSalvaged = true;
    r.verdict = CheckCompoundFile(copy);
}

// Runs one step of the repair. A failed read or write ends the work
// there (false); a verdict the machine's memory could not give is none.
template <typename Work>
bool RunStep(RecoveryStep step, DocumentRecovery& r, Work work)
{
    try {
        work();
    } catch (const CFileException& e) {
        r.failedStep = step;
        r.lOsError = e.m_lOsError;
        return false;
    }
    if (r.verdict.bOutOfMemory)
        throw std::bad_alloc();
    return true;
}

}  // namespace

void RecoverDocument(CFile& copy, CByteSource& input, DocumentRecovery& r)
{
    r = DocumentRecovery();
    if (!RunStep(RecoveryStep::Rebuild, r, [&] { RebuildCopy(copy, r); }))
        return;
    // Saves that nothing tells apart: whichever were written could pass an
    // earlier one off as the document.
    if (r.rebuilt == RebuildOutcome::SavesUndecided) {
        r.outcome = RecoveryVerdict::NothingWritten;
        return;
    }
    // The copy that does not open is salvaged; an earlier save that opens
    // gives way to the latest one where the salvage holds that whole.
    if (!r.verdict.bOpens && !RunStep(RecoveryStep::Salvage, r, [&] { SalvageIntoCopy(copy, input, r); }))
        return;
    if (r.verdict.bOpens && r.rebuilt == RebuildOutcome::EarlierSave && !r.bSalvaged &&
        !RunStep(RecoveryStep::Salvage, r, [&] { SalvageLatestSave(copy, input, r); }))
        return;
    r.outcome = JudgeRecovery(r);
}

void RecoverClassically(CFile& copy, DocumentRecovery& r)
{
    r = DocumentRecovery();
    if (RunStep(RecoveryStep::Rebuild, r, [&] { RepairCopyClassically(copy, r); }))
        r.outcome = JudgeRecovery(r);
}

RecoveryVerdict JudgeRecovery(const DocumentRecovery& r)
{
    if (!r.verdict.bOpens)
        return RecoveryVerdict::DoesNotOpen;
    if (r.bSalvaged)
        return r.salvage.bEveryStreamWhole && SalvageStandsForTheDocument(r) ? RecoveryVerdict::Repaired
                                                                              : RecoveryVerdict::Salvaged;
    // An earlier save, or one that may be, opens whole but may not be the
    // document: never Repaired.
    if (StandsForTheDocument(r.rebuilt))
        return RecoveryVerdict::Repaired;
    return r.rebuilt == RebuildOutcome::EarlierSave ? RecoveryVerdict::EarlierSave : RecoveryVerdict::Unconfirmed;
}

// Made with the rebuilt header, the map is of the save the rebuild found.
// Made with the input's own header, it is of the latest save only where
// the rebuild found no save to weigh it against, or found the one the
// header locates (the same directory and FAT): a damaged header may locate
// an earlier save's structure, whole beside the latest one's broken
// streams.
bool SalvageStandsForTheDocument(const DocumentRecovery& r)
{
    if (r.bLatestSalvaged)
        return true;   // the save the header names, later than the one the rebuild found
    if (r.salvage.nHeader == 1)
        return StandsForTheDocument(r.rebuilt);
    if (r.rebuilt == RebuildOutcome::NoStructure)
        return true;
    return memcmp(r.before + cfb::OFS_FIRST_DIR_SECTOR, r.after + cfb::OFS_FIRST_DIR_SECTOR, 4) == 0 &&
           memcmp(r.before + cfb::OFS_DIFAT, r.after + cfb::OFS_DIFAT, cfb::HEADER_SIZE - cfb::OFS_DIFAT) == 0 &&
           StandsForTheDocument(r.rebuilt);
}
