// The split of a long selection's names text, and the walk over its names:
// exact results for the texts the dialog gives, and no access outside the
// buffer for any text at all.
#include "NamesText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const char kGuard = (char)0xA5;
const size_t kGuardSize = 16;

// A buffer of exactly nSize bytes between two guard zones, so a write
// outside it shows in every build (ASan sees reads as well natively).
struct GuardedBuffer {
    explicit GuardedBuffer(const std::string& bytes, size_t nSize)
        : storage(nSize + 2 * kGuardSize, kGuard)
    {
        for (size_t i = 0; i < nSize; ++i)
            storage[kGuardSize + i] = i < bytes.size() ? bytes[i] : '\0';
        size = nSize;
    }
    char* data() { return storage.data() + kGuardSize; }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuardSize; ++i)
            if (storage[i] != kGuard || storage[kGuardSize + size + i] != kGuard)
                return false;
        return true;
    }
    std::vector<char> storage;
    size_t size;
};

std::vector<std::string> Walk(const char* p, size_t nSize)
{
    std::vector<std::string> names;
    size_t nOffset = 0;
    while (nOffset < nSize && names.size() <= nSize) {
        const size_t nStart = nOffset;
        const size_t nLength = NextSplitName(p, nSize, nOffset);
        names.emplace_back(p + nStart, nLength);
    }
    return names;
}

struct SplitCase {
    const char* what;
    std::string text;   // bytes placed at the buffer's start
    size_t nSize;       // buffer size; 0 here means text + its zero + 1
    std::vector<std::string> names;
};

std::string Z(const char* s, size_t n) { return std::string(s, n); }

const SplitCase kCases[] = {
    {"two quoted names", "\"a.doc\" \"b.doc\"", 0, {"a.doc", "b.doc"}},
    {"three quoted names", "\"a.doc\" \"b.doc\" \"c.doc\"", 0, {"a.doc", "b.doc", "c.doc"}},
    {"one quoted name", "\"a.doc\"", 0, {"a.doc"}},
    {"no quotes: one name taken whole", "a.doc", 0, {"a.doc"}},
    {"no quotes, blanks kept", " my file.doc ", 0, {" my file.doc "}},
    {"names with blanks inside quotes", "\"my a.doc\" \"my b.doc\"", 0, {"my a.doc", "my b.doc"}},
    {"empty text", "", 0, {}},
    {"empty text in a buffer of one byte", "", 1, {}},
    {"only an empty name", "\"\"", 0, {}},
    {"empty name between names", "\"a.doc\" \"\" \"b.doc\"", 0, {"a.doc", "b.doc"}},
    {"lone quote", "\"", 0, {}},
    {"unclosed last name takes the rest", "\"a.doc\" \"b.doc", 0, {"a.doc", "b.doc"}},
    {"unclosed only name", "\"a.doc", 0, {"a.doc"}},
    {"two blanks between names", "\"a.doc\"  \"b.doc\"", 0, {"a.doc", "b.doc"}},
    {"no blank between names", "\"a.doc\"\"b.doc\"", 0, {"a.doc", "b.doc"}},
    {"text before the first quote is skipped", "x.doc \"b.doc\"", 0, {"b.doc"}},
    {"text after a closing quote is skipped", "\"a.doc\"x.doc \"b.doc\"", 0, {"a.doc", "b.doc"}},
    {"a blank as a name", "\" \"", 0, {" "}},
    {"unquoted, zero in the last byte", "a.doc", 6, {"a.doc"}},
    {"quoted, zero in the last byte", "\"a.doc\" \"b.doc\"", 16, {"a.doc", "b.doc"}},
    {"no zero in the buffer, names closed", "\"a.doc\" \"b.doc\"", 15, {"a.doc", "b.doc"}},
    {"no zero in the buffer, last name cut", "\"a.doc\" \"b.do", 13, {"a.doc"}},
    {"no zero in the buffer, unquoted", "a.doc", 5, {}},
    {"no zero in the buffer, one byte", "\"", 1, {}},
    {"no zero in the buffer, only quotes", "\"\"\"\"", 4, {}},
    {"text cut by the size, zero beyond", "\"a.doc\" \"b.doc\"", 10, {"a.doc"}},
    {"zero inside the text ends it", Z("\"a.doc\"\0\"b.doc\"", 15), 16, {"a.doc"}},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

class SplitNamesTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitNamesTextTest, GivesTheNamesAndStaysInsideTheBuffer)
{
    const SplitCase& c = GetParam();
    const size_t nSize = c.nSize ? c.nSize : c.text.size() + 2;
    GuardedBuffer buf(c.text, nSize);

    const bool bAny = SplitNamesText(buf.data(), buf.size);

    EXPECT_TRUE(buf.GuardsIntact());
    EXPECT_EQ(bAny, !c.names.empty());
    if (bAny)
        EXPECT_EQ(Walk(buf.data(), buf.size), c.names);
    else
        EXPECT_EQ(buf.data()[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitNamesTextTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += isalnum((unsigned char)*p) ? *p : '_';
        return name;
    });

// The bytes the walk relies on: names one after another, each ended by a
// zero byte, and one more zero byte after the last.
TEST(SplitNamesText, WellFormedTextsGiveTheExactBytes)
{
    struct { std::string text; std::string bytes; } table[] = {
        {"\"a.doc\" \"b.doc\"", Z("a.doc\0b.doc\0\0", 13)},
        {"\"a.doc\" \"b.doc\" \"c.doc\"", Z("a.doc\0b.doc\0c.doc\0\0", 19)},
        {"\"a.doc\"", Z("a.doc\0\0", 7)},
        {"a.doc", Z("a.doc\0\0", 7)},
    };
    for (const auto& row : table) {
        // The dialog's size counts the zero; the class allocates one more.
        std::vector<char> buf(row.text.begin(), row.text.end());
        buf.push_back('\0');
        buf.push_back('\0');
        ASSERT_TRUE(SplitNamesText(buf.data(), buf.size())) << row.text;
        EXPECT_EQ(std::string(buf.data(), row.bytes.size()), row.bytes) << row.text;
    }
}

// Long selections as the dialog builds them, against a direct reading of
// the rule: quote-blank-quote becomes a quote, the outer quotes go, every
// other quote becomes a zero byte.
TEST(SplitNamesText, ManyNamesMatchTheQuoteRule)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int nNames = 1 + (int)(rng() % 40);
        std::vector<std::string> expected;
        for (int i = 0; i < nNames; ++i) {
            std::string name = "file " + std::to_string(rng() % 100000) + ".doc";
            expected.push_back(name);
            text += (i ? " \"" : "\"") + name + "\"";
        }
        std::string rule = text;
        for (size_t at; (at = rule.find("\" \"")) != std::string::npos;)
            rule.replace(at, 3, "\"");
        rule = rule.substr(1, rule.size() - 2);
        for (char& ch : rule)
            if (ch == '"')
                ch = '\0';
        rule += std::string(2, '\0');

        GuardedBuffer buf(text, text.size() + 2);
        ASSERT_TRUE(SplitNamesText(buf.data(), buf.size));
        ASSERT_TRUE(buf.GuardsIntact());
        EXPECT_EQ(std::string(buf.data(), rule.size()), rule);
        EXPECT_EQ(Walk(buf.data(), buf.size), expected);
    }
}

// Whatever bytes the buffer holds: the split and the walk stay inside it,
// the walk ends, and every name it yields is free of quotes.
TEST(SplitNamesText, AnyBytesStayInsideTheBuffer)
{
    const char alphabet[] = {'"', ' ', 'a', '\0', '.', (char)0x82};
    std::mt19937 rng(11);
    for (int round = 0; round < 5000; ++round) {
        const size_t nSize = rng() % 24;
        std::string bytes;
        for (size_t i = 0; i < nSize; ++i)
            bytes += alphabet[rng() % sizeof alphabet];
        GuardedBuffer buf(bytes, nSize);
        const bool bAny = SplitNamesText(nSize ? buf.data() : nullptr, nSize);
        ASSERT_TRUE(buf.GuardsIntact()) << round;
        if (!bAny)
            continue;
        const std::vector<std::string> names = Walk(buf.data(), buf.size);
        ASSERT_FALSE(names.empty());
        ASSERT_LE(names.size(), nSize);
        for (const std::string& name : names) {
            EXPECT_FALSE(name.empty()) << round;
            EXPECT_EQ(name.find('"'), std::string::npos) << round;
        }
    }
}

TEST(NextSplitName, StopsAtTheBufferEnd)
{
    // Unsplit bytes without any zero: one name, up to the buffer's end.
    const char raw[3] = {'a', 'b', 'c'};
    size_t nOffset = 0;
    EXPECT_EQ(NextSplitName(raw, sizeof raw, nOffset), 3u);
    EXPECT_EQ(nOffset, sizeof raw);

    // A name whose zero is the buffer's last byte is the last name.
    const char last[4] = {'a', '\0', 'b', '\0'};
    nOffset = 2;
    EXPECT_EQ(NextSplitName(last, sizeof last, nOffset), 1u);
    EXPECT_EQ(nOffset, sizeof last);

    // A position at or past the end yields nothing and stays at the end.
    nOffset = 9;
    EXPECT_EQ(NextSplitName(last, sizeof last, nOffset), 0u);
    EXPECT_EQ(nOffset, sizeof last);
}

}  // namespace
