// The salvage: for a compound file that no header makes open, the best map
// of its streams that every piece of evidence gives, written as a new,
// sound compound file.
//
// Where the file is: its signature at the start, or after bytes put in
// front of it (a transfer header) within the first 64 KiB; bytes after
// its last sector are left out, and a last sector cut short reads as
// zeros. The FAT is the one the header's DIFAT lists, each FAT sector
// taken only when it reads as a FAT (a zeroed or lost one is known to be
// lost). The directory is its chain's entries; an entry whose type, name
// or size cannot be is dropped, and the tree is made again from what
// remains: siblings and children that lead outside the directory, to a
// dropped entry or back into the tree are cut, and an entry the tree no
// longer reaches is put under the root with whatever it holds. A chain is
// followed until its stream's size; where it loops, leaves the file, runs
// into another stream's sectors or goes through a lost FAT sector, the
// sectors that follow are taken as writers allocate them, in runs, as far
// as they are free; where it ends early, the stream is cut there. The
// small streams' chains run in the mini stream the same way. The work is
// linear in the file and the memory a few bytes a sector.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;

namespace cfb {

// What became of one stream of the directory.
enum class StreamFate {
    Whole,      // every byte, on its own chain
    Guessed,    // every byte, but part of its chain was taken from the sectors that follow
    Cut,        // its first bytes only
    Lost,       // nothing: its entry was dropped or its chain holds nothing of it
    Found       // its entry is lost; known by its content, and named for it
};

struct SalvagedStream {
    std::string strPath;    // storage names and the stream's name joined by "/", as UTF-8
    uint64_t nSize = 0;     // as its entry gives it
    uint64_t nKept = 0;     // the bytes written
    StreamFate fate = StreamFate::Lost;
    std::string strWhy;     // for every fate but Whole: what happened, in words
};

struct SalvageResult {
    bool bWritten = false;
    // The signature's place: 0, or the bytes found in front of it.
    uint64_t nStart = 0;
    // Which of the headers the map was made with; kOwnHeader for the one
    // found after bytes in front of the signature (or the file's own when
    // none was given).
    static const size_t kOwnHeader = (size_t)-1;
    size_t nHeader = kOwnHeader;
    // Every stream of the directory came back whole, where it was: nothing
    // dropped, guessed, cut or moved.
    bool bEveryStreamWhole = false;
    // Every entry of the directory the header names came back, each stream
    // at its full size (some chains perhaps guessed, some entries mended,
    // none dropped, cut, lost or found anew): the save that directory is,
    // whole in content.
    bool bEveryEntryBack = false;
    std::vector<SalvagedStream> streams;
    // What was found on the way: where the file starts, which header was
    // used, the entries dropped and moved, one line each (for --explain).
    std::vector<std::string> notes;
    std::string strWhyNot;  // when nothing was written
};

// The salvage of one file: made with the file, it maps source with each
// header of headers standing for its first 512 bytes (the file's own, a
// rebuilt one; with bytes in front of the signature, the header found
// there alone) and keeps the best map: the one that keeps the most streams
// at their full size, then whole, then the most streams, then the most
// bytes. Reads source only, which must outlive it.
// Raises std::bad_alloc when memory fails.
class CSalvage {
public:
    CSalvage(CByteSource& source, const std::vector<const unsigned char*>& headers);
    ~CSalvage();
    CSalvage(const CSalvage&) = delete;
    CSalvage& operator=(const CSalvage&) = delete;

    // Whether a map was found; without one, Result().strWhyNot says why.
    bool Found() const;
    // What the map holds; bWritten once Write has written it.
    const SalvageResult& Result() const { return m_result; }
    // Writes the new file to out from its position 0. Raises
    // CFileException as out does.
    void Write(CFile& out);

private:
    struct Maps;
    std::unique_ptr<Maps> m_pMaps;
    SalvageResult m_result;
};

// Where the signature is: 0 when the file starts with it, else the first
// place within the first 64 KiB that holds it, else 0.
uint64_t FindSignature(CByteSource& source);

}  // namespace cfb
