#include "SectorScanText.h"

#include "CompoundFile.h"
#include "StreamsByContent.h"

#include <algorithm>
#include <vector>

namespace {

// The file is read a block at a time, each with a sector more, so that a
// file information block starting near a block's end is read whole.
const size_t kBlock = 1 << 20;
// A block starts with Word's identifier: 0xA5EC (Word 97 and later) or
// 0xA5DC (Word 6/95), little-endian; its high byte is the same.
const unsigned char FIB_IDENT_HIGH = 0xA5;
const unsigned char FIB_IDENT_LOW_WORD97 = 0xEC;
const unsigned char FIB_IDENT_LOW_WORD6 = 0xDC;

bool MayStartBlock(const unsigned char* p)
{
    return p[1] == FIB_IDENT_HIGH && (p[0] == FIB_IDENT_LOW_WORD97 || p[0] == FIB_IDENT_LOW_WORD6);
}

}  // namespace

bool TextFromSectors(CByteSource& source, uint64_t nStart, CWordText& text)
{
    text = CWordText();
    text.strWhyNot = "no sector starts a Word document stream";
    const uint64_t nLength = source.Length();
    std::vector<unsigned char> block(kBlock + cfb::SECTOR_SIZE);
    std::vector<unsigned char> stream;
    bool bFound = false;
    // Sector s lies behind the header: at nStart + (s + 1) * 512. A
    // document stream under the mini stream cutoff lies in the mini stream,
    // so it starts at a mini sector's place, 64 bytes apart.
    uint64_t at = nStart + cfb::HEADER_SIZE;
    uint64_t nBlockAt = 0;
    size_t nInBlock = 0;
    while (at < nLength) {
        if (at < nBlockAt || at + 2 > nBlockAt + nInBlock || (at - nBlockAt > kBlock && nInBlock > kBlock)) {
            nBlockAt = at;
            nInBlock = source.ReadAt(at, block.data(), block.size());
            if (nInBlock < 2)
                break;
        }
        const unsigned char* p = block.data() + (at - nBlockAt);
        const size_t nHere = nInBlock - (size_t)(at - nBlockAt);
        cfb::FibFacts facts;
        if (!MayStartBlock(p) || !cfb::ReadFib(p, std::min<size_t>(nHere, cfb::SECTOR_SIZE), facts) ||
            facts.fcMac <= facts.fcMin) {
            at += cfb::MINI_SECTOR_SIZE;
            continue;
        }
        // The stream as far as its text runs, or to the end of the file.
        const uint64_t nWanted = std::min<uint64_t>(facts.fcMac, nLength - at);
        stream.resize((size_t)nWanted);
        stream.resize(source.ReadAt(at, stream.data(), stream.size()));
        CWordText candidate;
        if (ReadWordText(stream.data(), stream.size(), nullptr, 0, candidate) &&
            (!bFound || candidate.nCharacters > text.nCharacters)) {
            text = std::move(candidate);
            bFound = true;
        }
        // The scan goes on past what this stream took, so that no byte is
        // read twice over, whatever the blocks claim.
        at += std::max<uint64_t>(cfb::MINI_SECTOR_SIZE,
                                 cfb::CeilDiv(nWanted, cfb::MINI_SECTOR_SIZE) * cfb::MINI_SECTOR_SIZE);
    }
    if (!bFound)
        return false;
    text.origin = TextOrigin::SectorScan;
    text.strWhyNot.clear();
    return true;
}
