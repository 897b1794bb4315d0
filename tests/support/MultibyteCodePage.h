// Switches the C runtime's multibyte code page of the test process for one
// scope (Windows only), so character-aware string searches can be tried
// in a double-byte code page such as 932, where 0x81 to 0x9F and 0xE0 to
// 0xFC lead a two-byte character whose trail byte may be 0x5C, the byte
// of a backslash.
#pragma once

#ifdef _WIN32
#include <mbctype.h>

class MultibyteCodePage {
public:
    explicit MultibyteCodePage(int nCodePage) : m_nOld(_getmbcp()) { m_bSet = _setmbcp(nCodePage) == 0; }
    ~MultibyteCodePage() { _setmbcp(m_nOld); }
    MultibyteCodePage(const MultibyteCodePage&) = delete;
    MultibyteCodePage& operator=(const MultibyteCodePage&) = delete;
    // False when the runtime refused the code page.
    bool IsSet() const { return m_bSet; }

private:
    int m_nOld;
    bool m_bSet = false;
};
#endif
