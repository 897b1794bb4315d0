// Random access to the bytes of a file, whether open on disk or held in
// memory: the compound-file reader and the structural rebuild read through
// it, so that the tool drives them on an open file and the tests and the
// fuzzer on bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

class CFile;

class CByteSource {
public:
    virtual ~CByteSource() {}
    // The length in bytes.
    virtual uint64_t Length() = 0;
    // Reads up to nCount bytes at nOffset into pBuffer; returns how many
    // (fewer only at the end, none past it). A file that refuses a seek or
    // a read raises CFileException.
    virtual size_t ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount) = 0;
};

// Reads sector nSector whole into pBuffer (512 bytes); what lies past the
// end of the source reads as zeros. Returns the bytes the source gave.
size_t ReadSectorAt(CByteSource& source, uint32_t nSector, unsigned char* pBuffer);

// Bytes held in memory, not owned: they must outlive the source.
class CMemoryByteSource : public CByteSource {
public:
    CMemoryByteSource(const unsigned char* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    uint64_t Length() override { return m_nSize; }
    size_t ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount) override;

private:
    const unsigned char* m_pData;
    size_t m_nSize;
};

// An open file, not owned; reads move its position.
class CFileByteSource : public CByteSource {
public:
    explicit CFileByteSource(CFile& file) : m_file(file) {}
    uint64_t Length() override;
    size_t ReadAt(uint64_t nOffset, unsigned char* pBuffer, size_t nCount) override;

private:
    CFile& m_file;
};
