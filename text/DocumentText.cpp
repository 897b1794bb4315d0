/*
 * Gets a Word document's text from a compound file or, failing that, from the raw sectors of an
 * input. TextOfCompoundFile reads the WordDocument stream and both table streams, reads the FIB
 * from the document stream to pick one table, and passes both to ReadWordText. FindDocumentText
 * tries the optional output file first, then scans the input's sectors from the signature that
 * cfb::FindSignature locates. When both fail, it joins the two reasons into strWhyNot.
 */
#include "DocumentText.h"

#include "CompoundReader.h"
#include "Salvage.h"
#include "SectorScanText.h"
#include "StreamsByContent.h"

#include <vector>

namespace {

// The list passed to ReadCompoundStreams fixes the indexes into streams: 0 is the document stream,
// 1 and 2 the two table streams.
const char* const kDocumentStream = "WordDocument";
const char* const kTable0 = "0Table";
const char* const kTable1 = "1Table";

}  // namespace

bool TextOfCompoundFile(CByteSource& file, CWordText& text)
{
    // Reset first, so nothing from an earlier call survives a failure.
    text = CWordText();
    std::vector<std::vector<unsigned char>> streams;
    const CompoundVerdict verdict = ReadCompoundStreams(file, {kDocumentStream, kTable0, kTable1}, streams);
    if (!verdict.bOpens) {
        text.strWhyNot = "the file does not open: " + verdict.strProblem;
        return false;
    }
    const std::vector<unsigned char>& doc = streams[0];
    if (doc.empty()) {
        text.strWhyNot = "the file has no WordDocument stream";
        return false;
    }
    cfb::FibFacts facts;
    cfb::ReadFib(doc.data(), doc.size(), facts);
    // The FIB's flag picks the table stream; a missing one is passed as null with size 0.
    const std::vector<unsigned char>& table = streams[facts.bTable1 ? 2 : 1];
    return ReadWordText(doc.data(), doc.size(), table.empty() ? nullptr : table.data(), table.size(), text);
}

bool FindDocumentText(CByteSource* pOutput, CByteSource& input, CWordText& text)
{
    std::string strWhyNotOutput;
    if (pOutput) {
        // A document stream cut before its text gives none: the input's
        // sectors may still hold more of it.
        if (TextOfCompoundFile(*pOutput, text) && (text.nCharacters > 0 || !text.bPartial))
            return true;
        strWhyNotOutput = text.nCharacters == 0 && text.bPartial ? "the document's text lies past what is left of it"
                                                                 : text.strWhyNot;
    }
    // The input's sectors are scanned from the signature cfb::FindSignature finds, and only a
    // non-empty text counts.
    if (TextFromSectors(input, cfb::FindSignature(input), text) && text.nCharacters > 0)
        return true;
    // Whatever the sector scan left is discarded, so only the reasons go back.
    text = CWordText();
    text.strWhyNot = strWhyNotOutput.empty() ? "no sector starts a Word document stream that gives a text"
                                             : strWhyNotOutput + "; nor do the file's sectors give one";
    return false;
}
