#include "CopyRecovery.h"

#include "BatchProtocol.h"
#include "ByteSource.h"
#include "CompoundReader.h"
#include "DocumentRecovery.h"
#include "Files.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// The block in which the source's bytes are put back into the copy.
const size_t kCopyBlockSize = 1u << 16;

// What the job reports for each outcome of the tool's repair. A copy that
// opens whole as an earlier save, or as one that may be, is not the
// document as the user saved it last: the tool never calls it repaired,
// and neither does the window.
struct OutcomeCode {
    RecoveryVerdict verdict;
    int nCode;
};
const OutcomeCode kOutcomeCodes[] = {
    {RecoveryVerdict::Repaired, PROGRESS_OK},
    {RecoveryVerdict::Salvaged, PROGRESS_PARTLY_REPAIRED},
    {RecoveryVerdict::EarlierSave, PROGRESS_PARTLY_REPAIRED},
    {RecoveryVerdict::Unconfirmed, PROGRESS_PARTLY_REPAIRED},
    {RecoveryVerdict::DoesNotOpen, PROGRESS_NOT_READABLE},
    {RecoveryVerdict::NothingWritten, PROGRESS_NOT_READABLE},
};

int CodeOf(RecoveryVerdict verdict)
{
    for (const OutcomeCode& row : kOutcomeCodes)
        if (row.verdict == verdict)
            return row.nCode;
    return PROGRESS_NOT_READABLE;
}

// The copy made the source's bytes again, whatever the classic repair
// wrote over it (a header, and for a file shorter than one, its length).
void PutBackSourceBytes(CByteSource& source, CFile& copy)
{
    std::vector<unsigned char> block(kCopyBlockSize);
    uint64_t nDone = 0;
    copy.Seek(0, CFile::begin);
    while (size_t n = source.ReadAt(nDone, block.data(), block.size())) {
        copy.Write(block.data(), (UINT)n);
        nDone += n;
    }
    copy.SetLength(nDone);
}

}  // namespace

int RecoverUnreadableCopy(CFile& copy, const char* pszSource, void (*pfnRepair)(CFile& copy))
{
    const CompoundVerdict classic = CheckCompoundFile(copy);
    if (classic.bOutOfMemory)
        throw std::bad_alloc();
    if (classic.bOpens)
        return PROGRESS_OK;

    // The rebuild weighs what is left of the damaged header (which save it
    // still locates), and the salvage tries that header too: the tool's
    // repair starts from the source's bytes, not from the classic repair's.
    // The source is read and never written, so it is opened for reading
    // only, with writers kept out while it is read.
    CFile source;
    if (!source.Open(pszSource, CFile::modeRead | CFile::shareDenyWrite))
        return PROGRESS_NOT_READABLE;   // the classic repair's copy stays
    CFileByteSource input(source);
    PutBackSourceBytes(input, copy);
    DocumentRecovery recovery;
    RecoverDocument(copy, input, recovery);
    if (recovery.failedStep != RecoveryStep::None)
        throw CFileException(CFileException::genericException, recovery.lOsError, copy.GetFilePath());
    // Several saves open and nothing tells which is the latest: the tool
    // writes nothing, and the copy is left as the source is. The classic
    // repair made again gives back the copy the window has always made,
    // which a tolerant word processor may still take.
    if (recovery.outcome == RecoveryVerdict::NothingWritten)
        pfnRepair(copy);
    return CodeOf(recovery.outcome);
}
