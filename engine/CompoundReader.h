// A strict reader of version-3 compound files (512-byte sectors): what a
// word processor's reader must find for the file to open. It is the
// tool's verdict on a repaired file and the rebuild's test of a header.
//
// It reads the FAT from the DIFAT (the header's 109 entries and the DIFAT
// sectors), follows every chain with range, cycle and sharing checks,
// walks the directory tree from the root (siblings and children, entry
// types, names and name lengths), checks that each stream's chain is long
// enough for its size, and for streams under the cutoff the mini FAT and
// the mini stream. Then it checks that all of it is one save's: a file
// saved in place keeps earlier saves' FAT sectors and directories, and a
// header that mixes saves may read every chain whole and the wrong data.
// It trusts no count and no offset: whatever the bytes, it reads nothing
// outside them, ends every loop, and allocates no more than the file's
// own size calls for.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;

struct CompoundStream {
    std::string strPath;   // storage names and the stream name joined by "/", as UTF-8
    uint64_t nSize = 0;
    bool bMini = false;    // held in the mini stream (under the cutoff)
};

struct CompoundVerdict {
    bool bOpens = false;
    // The structure did not fit in memory: no verdict on the file, only on
    // the machine (strProblem says so).
    bool bOutOfMemory = false;
    // The first problem found, in words a user can act on, for example
    // "the directory chain leaves the file at sector 912"; empty when the
    // file opens.
    std::string strProblem;
    // When it opens: every stream, in the order of a walk of the tree.
    std::vector<CompoundStream> streams;
};

// What a sector of a file that opens holds.
enum class SectorRole : unsigned char {
    Free,        // nothing: the FAT calls it free or does not cover it, or it ends a
                 // chain past what the stream's size needs
    Structure,   // a FAT, DIFAT, directory or mini FAT sector
    Data         // a stream's or the mini stream's
};

// Where a file that opens keeps what: the evidence that tells one save of
// a file from another.
struct CompoundLayout {
    std::vector<uint32_t> fatSectors;    // by ordinal
    uint32_t nDirectoryStart = 0;
    // The root entry's modification time (a FILETIME; 0 when the writer
    // set none). Storage libraries stamp it at every save.
    uint64_t nRootModified = 0;
    std::vector<SectorRole> roles;       // by sector, up to the last the FAT covers

    SectorRole RoleOf(uint32_t s) const { return s < roles.size() ? roles[s] : SectorRole::Free; }
};

// Reads source as a compound file. With pHeader, those 512 bytes stand in
// for the file's own first 512 (the rebuild checks a header before it
// writes it); the file's length is still source's. With pLayout, a file
// that opens also says where it keeps what.
CompoundVerdict CheckCompoundFile(CByteSource& source, const unsigned char* pHeader = nullptr,
                                  CompoundLayout* pLayout = nullptr);
// The same of an open file (its reads move the file's position).
CompoundVerdict CheckCompoundFile(CFile& file);

// Reads the streams at paths (as CompoundStream::strPath gives them, the
// letters in either case) out of a file that opens: bytes[i] holds the
// stream at paths[i], empty when the file has none. Nothing is read from a
// file that does not open (the verdict says why). Holds each stream whole
// in memory.
CompoundVerdict ReadCompoundStreams(CByteSource& source, const std::vector<std::string>& paths,
                                    std::vector<std::vector<unsigned char>>& bytes);
