/*
 * Implements CString's searching, formatting and raw-buffer access on top of a std::string, and
 * CStringList as a doubly linked list of heap nodes. A POSITION is the node's own address, so it
 * stays valid until that node is removed. GetNext and GetPrev return the element and move the
 * position to its neighbour, which is null past either end. Every add and remove updates m_pHead,
 * m_pTail and m_nCount together.
 */
#include "Strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>
#ifdef _WIN32
#include <mbstring.h>
#endif

int CString::Find(char ch, int start) const
{
    // A start equal to the length is rejected here, so Find('x', len) returns -1 without
    // searching.
    if (start < 0 || (size_t)start >= m_str.size())
        return -1;
    size_t i = m_str.find(ch, (size_t)start);
    return i == std::string::npos ? -1 : (int)i;
}

int CString::Find(const char* psz, int start) const
{
    // Unlike the char overload, start may equal the length: Find("", 3) on "abc" returns 3. A null
    // psz searches for "".
    if (start < 0 || (size_t)start > m_str.size())
        return -1;
    size_t i = m_str.find(psz ? psz : "", (size_t)start);
    return i == std::string::npos ? -1 : (int)i;
}

int CString::ReverseFind(char ch) const
{
#ifdef _WIN32
    // Character-aware: a trail byte of a double-byte character is never
    // taken for the character sought.
    const unsigned char* p = _mbsrchr((const unsigned char*)m_str.c_str(), (unsigned char)ch);
    return p ? (int)(p - (const unsigned char*)m_str.c_str()) : -1;
#else
    // UTF-8 never uses ASCII bytes inside a multi-byte character.
    size_t i = m_str.rfind(ch);
    return i == std::string::npos ? -1 : (int)i;
#endif
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The first pass, with a null buffer, only measures: "%d-%d" with 12 and 3 gives 4, so the
    // buffer gets 5 bytes including the NUL. The copy is needed because this pass uses up its
    // va_list.
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative count signals an encoding error, and the string is left empty.
    if (n < 0) {
        m_str.clear();
    } else {
        std::vector<char> buf((size_t)n + 1);
        vsnprintf(buf.data(), buf.size(), fmt, args);
        m_str.assign(buf.data(), (size_t)n);
    }
    va_end(args);
}

char* CString::GetBuffer(int nMinLength)
{
    // Growing pads with NUL bytes and never shrinks, so GetBuffer(0) just exposes the current
    // text.
    if (nMinLength > 0 && (size_t)nMinLength > m_str.size())
        m_str.resize((size_t)nMinLength);
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // Example: after "ab" is written into a 10-byte buffer, strnlen stops at the first NUL and the
    // length becomes 2.
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_str.c_str(), m_str.size());
    m_str.resize((size_t)nNewLength);
}

CStringList::CStringList(int) {}

CStringList::~CStringList()
{
    RemoveAll();
}

POSITION CStringList::AddHead(const CString& s)
{
    // The empty braces initialize the __POSITION base. The new node links forward to the old head,
    // and on an empty list it also becomes the tail.
    CNode* p = new CNode{{}, m_pHead, nullptr, s};
    if (m_pHead)
        m_pHead->pPrev = p;
    else
        m_pTail = p;
    m_pHead = p;
    ++m_nCount;
    return (POSITION)p;
}

POSITION CStringList::AddTail(const CString& s)
{
    CNode* p = new CNode{{}, nullptr, m_pTail, s};
    if (m_pTail)
        m_pTail->pNext = p;
    else
        m_pHead = p;
    m_pTail = p;
    ++m_nCount;
    return (POSITION)p;
}

void CStringList::RemoveAll()
{
    while (m_pHead) {
        CNode* p = m_pHead;
        m_pHead = p->pNext;
        delete p;
    }
    m_pTail = nullptr;
    m_nCount = 0;
}

void CStringList::RemoveAt(POSITION pos)
{
    CNode* p = static_cast<CNode*>(pos);
    (p->pPrev ? p->pPrev->pNext : m_pHead) = p->pNext;
    (p->pNext ? p->pNext->pPrev : m_pTail) = p->pPrev;
    delete p;
    --m_nCount;
}

CString& CStringList::GetNext(POSITION& pos)
{
    CNode* p = static_cast<CNode*>(pos);
    pos = (POSITION)p->pNext;
    return p->data;
}

CString& CStringList::GetPrev(POSITION& pos)
{
    CNode* p = static_cast<CNode*>(pos);
    pos = (POSITION)p->pPrev;
    return p->data;
}

CString& CStringList::GetAt(POSITION pos)
{
    return static_cast<CNode*>(pos)->data;
}

POSITION CStringList::FindIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    CNode* p = m_pHead;
    // Walks from the head, so the cost grows with nIndex.
    while (nIndex-- > 0)
        p = p->pNext;
    return (POSITION)p;
}
