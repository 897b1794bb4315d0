// Turns a Word document's characters into plain UTF-8 text: its special
// characters into line ends and tabs or nothing, its fields into their
// results. Characters are given one at a time, in document order.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CPlainTextWriter {
public:
    // One UTF-16 code unit of the document.
    void Put(char16_t c);
    // n characters of an 8-bit piece (code page 1252), as Put would take
    // them one by one; runs of printable ASCII are copied as they are.
    void Put1252(const unsigned char* p, size_t n);
    // Closes a surrogate pair left open; call once after the last Put.
    void Finish();

    const std::string& Text() const { return m_strText; }
    // The text, handed over (a document's text can be as large as it is).
    std::string TakeText() { return std::move(m_strText); }
    // The characters (code points) written.
    size_t Characters() const { return m_nCharacters; }

private:
    void Emit(char32_t c);
    // Whether the characters given now show: not inside any field's code.
    bool Showing() const { return m_nInCode == 0; }

    std::string m_strText;
    size_t m_nCharacters = 0;
    char16_t m_highSurrogate = 0;
    // The open fields, innermost last: true once past its separator (in
    // its result), false while in its code.
    std::vector<bool> m_fields;
    size_t m_nInCode = 0;    // the open fields still in their code
    bool m_bAfterCell = false;   // the last character written was a cell's end
};
