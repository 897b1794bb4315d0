#include "MemFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = 0;
    if (nFrom == CFile::current)
        base = (LONGLONG)m_nPosition;
    else if (nFrom == CFile::end)
        base = (LONGLONG)m_bytes.size();
    // Positions of the engine stay far below 2^63; a sum that would pass
    // it is refused like a negative one.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > INT64_MAX - lOff))
        throw CFileException(CFileException::badSeek, EINVAL);
    m_nPosition = (ULONGLONG)(base + lOff);
    return m_nPosition;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0 || m_nPosition >= m_bytes.size())
        return 0;
    const ULONGLONG nLeft = m_bytes.size() - m_nPosition;
    const UINT n = nCount < nLeft ? nCount : (UINT)nLeft;
    memcpy(lpBuf, m_bytes.data() + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    // A write far past the end would need that much memory: refused as a
    // full disk would refuse it.
    const ULONGLONG nEnd = m_nPosition + nCount;
    if (nEnd > kMaxLength)
        throw CFileException(CFileException::diskFull, ENOSPC);
    if (nEnd > m_bytes.size())
        m_bytes.resize((size_t)nEnd, 0);
    memcpy(m_bytes.data() + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
}

void CMemFile::SetLength(ULONGLONG nNewLen)
{
    if (nNewLen > kMaxLength)
        throw CFileException(CFileException::diskFull, ENOSPC);
    m_bytes.resize((size_t)nNewLen, 0);
}
