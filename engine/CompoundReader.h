// A strict reader of version-3 compound files (512-byte sectors): what a
// word processor's reader must find for the file to open. It is the
// tool's verdict on a repaired file and the rebuild's test of a header.
//
// It reads the FAT from the DIFAT (the header's 109 entries and the DIFAT
// sectors), follows every chain with range, cycle and sharing checks,
// walks the directory tree from the root (siblings and children, entry
// types, names and name lengths), checks that each stream's chain is long
// enough for its size, and for streams under the cutoff the mini FAT and
// the mini stream. It trusts no count and no offset: whatever the bytes,
// it reads nothing outside them, ends every loop, and allocates no more
// than the file's own size calls for.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <string>
#include <vector>

struct CompoundStream {
    std::string strPath;   // storage names and the stream name joined by "/", as UTF-8
    uint64_t nSize = 0;
    bool bMini = false;    // held in the mini stream (under the cutoff)
};

struct CompoundVerdict {
    bool bOpens = false;
    // The first problem found, in words a user can act on, for example
    // "the directory chain leaves the file at sector 912"; empty when the
    // file opens.
    std::string strProblem;
    // When it opens: every stream, in the order of a walk of the tree.
    std::vector<CompoundStream> streams;
};

// Reads source as a compound file. With pHeader, those 512 bytes stand in
// for the file's own first 512 (the rebuild checks a header before it
// writes it); the file's length is still source's.
CompoundVerdict CheckCompoundFile(CByteSource& source, const unsigned char* pHeader = nullptr);
