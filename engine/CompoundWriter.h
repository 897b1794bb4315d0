// Writing a new compound file from a tree of storages and streams whose
// bytes lie in another file: the salvage's output. What it writes is the
// plainest file every reader takes: version 3, 512-byte sectors, each
// stream's sectors in one run, the small streams in the mini stream, the
// mini FAT, the directory, the FAT and, for a FAT of more than 109
// sectors, the DIFAT, one after the other; the directory's siblings as a
// balanced, validly coloured tree in the format's order of names.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;

namespace cfb {

// nLength bytes of the source from nOffset: a piece of a stream.
struct SourceExtent {
    uint64_t nOffset;
    uint64_t nLength;
};

struct CompoundNode {
    std::u16string name;           // at most 31 UTF-16 units; the root's is not written
    bool bStorage = false;         // a storage (or the root), else a stream
    unsigned char clsid[16] = {};
    uint32_t nStateBits = 0;
    uint64_t nCreated = 0;         // FILETIMEs
    uint64_t nModified = 0;
    std::vector<SourceExtent> data;       // a stream's bytes, in order
    std::vector<CompoundNode> children;   // a storage's; names unique within it

    uint64_t Size() const;
};

// A name's unit in upper case, as the format compares names: the ASCII
// and Latin-1 letters, the names real writers give.
char16_t UpperUnit(char16_t c);

// The format's order of sibling names: the shorter first, then unit by
// unit in upper case.
bool NameLess(const std::u16string& a, const std::u16string& b);

// Writes the compound file that holds root's children (root: the root
// storage, whose CLSID and times are kept) to out, from its position 0
// on, reading the streams' bytes from source; what the source does not
// hold reads as zeros. Every stream must be under 4 GiB, as the streams of
// every version-3 file are. Raises CFileException as out does.
void WriteCompoundFile(CByteSource& source, const CompoundNode& root, CFile& out);

}  // namespace cfb
