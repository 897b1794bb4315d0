// The piece table of a Word 97 or later document: which runs of the
// document stream hold which of the document's characters, and how each
// run is stored. It lies in the table stream, where the document stream's
// file information block places it.
#pragma once

#include "StreamsByContent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CTextPiece {
    uint32_t cpStart = 0;     // the first character it holds
    uint32_t cpEnd = 0;       // past its last
    uint32_t nOffset = 0;     // where its bytes begin in the document stream
    bool bCompressed = false; // 8-bit characters in code page 1252, else UTF-16LE
};

// Reads the table at facts.fcClx of the table stream (pTable, nTable
// bytes): every offset and count is checked against the stream. False,
// with the reason in strWhyNot, when it is not a piece table.
bool ReadPieceTable(const unsigned char* pTable, size_t nTable, const cfb::FibFacts& facts,
                    std::vector<CTextPiece>& pieces, std::string& strWhyNot);
