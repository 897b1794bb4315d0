// CMemFile: a CFile over bytes in memory, for the fuzz targets, which run
// the header repair thousands of times a second and cannot afford a file
// on disk per run. It behaves as a regular file does through the POSIX
// backend: a read gives every byte it asks for up to the end, a seek past
// the end is allowed (reads there give nothing), and a write past the end
// fills the gap with zeros (up to kMaxLength).
#pragma once

#include "Files.h"

#include <utility>
#include <vector>

class CMemFile : public CFile {
public:
    CMemFile() {}
    explicit CMemFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    ULONGLONG GetLength() const override { return m_bytes.size(); }
    // A position before the start raises CFileException (badSeek), as
    // lseek refuses one.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Longer than kMaxLength is refused as Write refuses it.
    void SetLength(ULONGLONG nNewLen) override;
    void Close() override {}

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

    // The longest the file may grow by writing: 256 MiB.
    static const ULONGLONG kMaxLength = 256u << 20;

private:
    std::vector<unsigned char> m_bytes;
    ULONGLONG m_nPosition = 0;
};
