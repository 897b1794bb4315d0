// Fuzz target: the split of the open dialog's names text and the walk over
// the split list (view/NamesText.h), and the name a repaired file is saved
// under (batch/OutputName.h).
//
// The input is the names buffer, byte for byte and of exactly its size, so
// that ASan sees any access past it. The split must leave the names the
// text's quotes delimit, as NamesText.cpp's rules read them, and the walk
// must yield each inside the buffer and end.
//
// For the output name the input is cut at its first zero byte into a name
// and a suffix (up to the next zero byte): file names hold no zero byte.
// The result is the name up to its last "." (nothing when it has none),
// the suffix and ".doc".
#include "FuzzCheck.h"
#include "NamesText.h"
#include "OutputName.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names the rules give for the text: up to the first zero byte, or the
// whole buffer when it has none (then the text was cut, and a name running
// into the cut is not trusted).
std::vector<std::string> NamesByTheRules(const std::vector<char>& buffer)
{
    if (buffer.empty())
        return {};
    const size_t nLength = strnlen(buffer.data(), buffer.size());
    const bool bTerminated = nLength < buffer.size();
    const std::string text(buffer.data(), nLength);
    std::vector<std::string> names;
    if (text.find('"') == std::string::npos) {
        if (bTerminated && !text.empty())
            names.push_back(text);
        return names;
    }
    for (size_t open = text.find('"'); open != std::string::npos;) {
        const size_t close = text.find('"', open + 1);
        const bool bClosed = close != std::string::npos;
        const std::string name = text.substr(open + 1, bClosed ? close - open - 1 : std::string::npos);
        if (!name.empty() && (bClosed || bTerminated))
            names.push_back(name);
        open = bClosed ? text.find('"', close + 1) : std::string::npos;
    }
    return names;
}

void CheckSplitAndWalk(const uint8_t* data, size_t size)
{
    // A heap block of exactly size bytes (none at all for an empty input).
    std::vector<char> buffer(data, data + size);
    const std::vector<std::string> expected = NamesByTheRules(buffer);
    char* p = size ? buffer.data() : nullptr;

    const bool bAny = SplitNamesText(p, size);
    FuzzRequire(bAny == !expected.empty(), "the split says %s, the text holds %zu name(s)",
                bAny ? "true" : "false", expected.size());
    if (!bAny) {
        FuzzRequire(size == 0 || buffer[0] == '\0', "a text without names leaves a list that is not empty");
        return;
    }

    std::vector<std::string> walked;
    size_t nOffset = 0;
    while (nOffset < size) {
        FuzzRequire(walked.size() < size, "the walk yields more names than the buffer has bytes");
        const size_t nStart = nOffset;
        const size_t nName = NextSplitName(p, size, nOffset);
        FuzzRequire(nName <= size - nStart, "the name at %zu runs %zu bytes, past the buffer's %zu", nStart, nName,
                    size);
        FuzzRequire(nOffset > nStart, "the walk stays at %zu", nStart);
        walked.emplace_back(p + nStart, nName);
    }
    FuzzRequire(nOffset == size, "the walk ends at %zu, not at the buffer's end %zu", nOffset, size);
    FuzzRequire(walked == expected, "the walk yields %zu name(s), the text holds %zu (the first differing at %zu)",
                walked.size(), expected.size(),
                (size_t)(std::mismatch(walked.begin(), walked.end(), expected.begin(), expected.end()).first -
                         walked.begin()));
}

void CheckOutputName(const uint8_t* data, size_t size)
{
    const char* p = (const char*)data;
    const size_t nName = size ? strnlen(p, size) : 0;
    const size_t nSuffixStart = nName < size ? nName + 1 : size;
    const size_t nSuffix = size ? strnlen(p + nSuffixStart, size - nSuffixStart) : 0;
    const std::string name(p, nName);
    const std::string suffix(p + nSuffixStart, nSuffix);

    const std::string result = MakeOutputName(CString(name), CString(suffix)).Std();

    const std::string ext = ".doc";
    FuzzRequire(result.size() >= ext.size() && result.compare(result.size() - ext.size(), ext.size(), ext) == 0,
                "the output name does not end in .doc");
    FuzzRequire(result.find(suffix) != std::string::npos, "the output name does not hold the suffix");
    size_t nBase = 0;   // the name's bytes before its last "."
    for (size_t i = name.size(); i > 0; i--) {
        if (name[i - 1] == '.') {
            nBase = i - 1;
            break;
        }
    }
    FuzzRequire(result == name.substr(0, nBase) + suffix + ext,
                "the output name is not the name before its last \".\", the suffix and .doc");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckSplitAndWalk(data, size);
    CheckOutputName(data, size);
    return 0;
}
