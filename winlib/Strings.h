// CString and CStringList: 8-bit strings and an ordered list of them.
// Portable: the engine's tools and the batch jobs use them in both builds.
#pragma once

#include "AfxTypes.h"
#include <string>

class CString {
public:
    CString() {}
    CString(const char* psz) : m_str(psz ? psz : "") {}
    CString(const char* pch, int nLength) : m_str(pch, nLength > 0 ? nLength : 0) {}
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
    CString(const std::string& s) : m_str(s) {}

    int GetLength() const { return (int)m_str.size(); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    operator const char*() const { return m_str.c_str(); }
    const char* GetString() const { return m_str.c_str(); }
    const std::string& Std() const { return m_str; }
    char GetAt(int i) const { return m_str[(size_t)i]; }
    char operator[](int i) const { return m_str[(size_t)i]; }

    CString& operator=(const char* psz) { m_str = psz ? psz : ""; return *this; }
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(const char* psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_str + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_str); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_str + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

    // Byte-for-byte comparison, as strcmp.
    int Compare(const char* psz) const { return m_str.compare(psz ? psz : ""); }

    CString Left(int n) const { return CString(m_str.substr(0, Clamp(n))); }
    CString Mid(int first) const { return CString(m_str.substr(Clamp(first))); }
    CString Mid(int first, int n) const { return CString(m_str.substr(Clamp(first), n < 0 ? 0 : (size_t)n)); }
    CString Right(int n) const { size_t k = Clamp(n); return CString(m_str.substr(m_str.size() - k)); }

    // Byte index of the first / last occurrence, -1 when absent. ReverseFind
    // steps over whole characters of the active code page on Windows.
    int Find(char ch, int start = 0) const;
    int Find(const char* psz, int start = 0) const;
    int ReverseFind(char ch) const;

    void Format(const char* fmt, ...);

    // Writable buffer of at least nMinLength characters; ReleaseBuffer takes
    // the text up to its first NUL (or nNewLength bytes when given).
    char* GetBuffer(int nMinLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    size_t Clamp(int n) const { return n < 0 ? 0 : ((size_t)n > m_str.size() ? m_str.size() : (size_t)n); }
    std::string m_str;
};

// An ordered, doubly linked list of CString. Positions stay valid while
// other elements are added or removed.
class CStringList {
public:
    explicit CStringList(int nBlockSize = 10);
    ~CStringList();
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    POSITION AddHead(const CString& s);
    POSITION AddTail(const CString& s);
    void RemoveAll();
    void RemoveAt(POSITION pos);

    POSITION GetHeadPosition() const { return (POSITION)m_pHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pTail; }
    CString& GetHead() { return m_pHead->data; }
    CString& GetTail() { return m_pTail->data; }
    // The element at pos; pos moves to the next (or previous) one, or null.
    CString& GetNext(POSITION& pos);
    const CString& GetNext(POSITION& pos) const { return const_cast<CStringList*>(this)->GetNext(pos); }
    CString& GetPrev(POSITION& pos);
    CString& GetAt(POSITION pos);
    void SetAt(POSITION pos, const CString& s) { GetAt(pos) = s; }
    POSITION FindIndex(int nIndex) const;

private:
    struct CNode : __POSITION {
        CNode* pNext;
        CNode* pPrev;
        CString data;
    };
    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    int m_nCount = 0;
};
