/*
 * Reads bytes at an offset, either from memory or from an open file, giving fewer only at the end;
 * reads a whole sector padded with zeros when the source ends inside or before it.
 */
#include "ByteSource.h"

#include "CompoundFile.h"
#include "Files.h"

#include <cstring>

size_t CMemoryByteSource::ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount)
{
    // An offset at or past the end reads nothing; below it, m_nSize - nOffset fits in size_t.
    if (nOffset >= m_nSize)
        return 0;
    const size_t nAvailable = (size_t)(m_nSize - nOffset);
    const size_t n = nCount < nAvailable ? nCount : nAvailable;
    memcpy(pBuffer, m_pData + nOffset, n);
    return n;
}

size_t ReadSectorAt(CByteSource& source, uint32_t nSector, unsigned char* pBuffer)
{
    const size_t nGot = source.ReadAt(cfb::SectorPosition(nSector), pBuffer, cfb::SECTOR_SIZE);
    // Example: a source that ends 200 bytes into the sector gives nGot 200, and bytes 200 to 511
    // are zeroed.
    memset(pBuffer + nGot, 0, cfb::SECTOR_SIZE - nGot);
    return nGot;
}

uint64_t CFileByteSource::Length()
{
    return m_file.GetLength();
}

size_t CFileByteSource::ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount)
{
    m_file.Seek((LONGLONG)nOffset, CFile::begin);
    size_t nGot = 0;
    while (nGot < nCount) {
        // CFile reads at most a UINT at a time.
        const size_t nAsk = nCount - nGot < 0x40000000u ? nCount - nGot : 0x40000000u;
        const UINT n = m_file.Read(pBuffer + nGot, (UINT)nAsk);
        if (n == 0)
            break;
        nGot += n;
    }
    return nGot;
}
