// Fuzz target: the classic header repair (RepairCompoundHeader) over a
// file in memory of any length. Whatever the file holds, the repair
// rewrites its first 512 bytes and nothing else: every byte from 512 on
// is as before, and the file is max(L, 512) bytes long afterwards.
//
// The input is a control byte and then the file. With the control byte's
// high bit clear, the rest is the file as it is. With it set, the rest is
// cut or padded to a length near a multiple of 512: its own length rounded
// to the nearest multiple, plus (control & 0x3F) - 32 bytes, the padding
// 0xFF when bit 6 is set, else zeros. So one byte's mutation reaches the
// lengths just under and just over a sector's end, where the repair meets
// a short last sector, however far the input's length is from them.
#include "ClassicRepair.h"
#include "FuzzCheck.h"
#include "MemFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const size_t kHeaderSize = 512;

std::vector<unsigned char> FileOf(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const unsigned char control = data[0];
    std::vector<unsigned char> file(data + 1, data + size);
    if (control & 0x80) {
        const long long nNearest = (long long)((file.size() + kHeaderSize / 2) / kHeaderSize * kHeaderSize);
        const long long nLength = std::max(0LL, nNearest + (long long)(control & 0x3F) - 32);
        file.resize((size_t)nLength, (control & 0x40) ? 0xFF : 0x00);
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> before = FileOf(data, size);
    CMemFile file(before);
    try {
        RepairCompoundHeader(file);
    } catch (const CFileException& e) {
        // The file in memory refuses no seek, read or write the repair has
        // any reason to make.
        FuzzRequire(false, "the repair raised CFileException (cause %d)", e.m_cause);
    }

    const std::vector<unsigned char>& after = file.Bytes();
    const size_t nExpected = std::max(before.size(), kHeaderSize);
    FuzzRequire(after.size() == nExpected, "a file of %zu bytes is %zu bytes long after the repair, not %zu",
                before.size(), after.size(), nExpected);
    for (size_t i = kHeaderSize; i < before.size(); i++)
        FuzzRequire(after[i] == before[i], "the repair changed byte %zu (0x%02X to 0x%02X) of a %zu-byte file", i,
                    before[i], after[i], before.size());
    return 0;
}
