// MakeOutputName: how a repaired file's output name is formed.
#include "OutputName.h"

#ifdef _WIN32
#include "MultibyteCodePage.h"
#endif

#include <gtest/gtest.h>

namespace {

struct NamingCase {
    const char* label;
    const char* name;
    const char* suffix;
    const char* expected;
};

const NamingCase kCases[] = {
    {"PlainDoc", "letter.doc", "_repaired", "letter_repaired.doc"},
    {"SeveralDotsKeepAllButTheLast", "q3.report.final.doc", "_r", "q3.report.final_r.doc"},
    {"OtherExtensionBecomesDoc", "notes.txt", "_r", "notes_r.doc"},
    {"UpperCaseExtensionBecomesLowerDoc", "REPORT.DOC", "_r", "REPORT_r.doc"},
    {"NoDotGivesSuffixAlone", "README", "_r", "_r.doc"},
    {"NoDotAndEmptySuffix", "README", "", ".doc"},
    {"EmptySuffixKeepsName", "letter.DOC", "", "letter.doc"},
    {"LeadingDotOnlyIsAllExtension", ".doc", "_r", "_r.doc"},
    {"LeadingDotThenMore", ".hidden.doc", "_r", ".hidden_r.doc"},
    {"TrailingDot", "draft.", "_r", "draft_r.doc"},
    {"DotsOnly", "..", "_r", "._r.doc"},
    {"EmptyName", "", "_r", "_r.doc"},
    {"SuffixWithDot", "a.doc", ".fixed", "a.fixed.doc"},
    {"SpacesKept", "my letter .doc", " (2)", "my letter  (2).doc"},
    {"EightBitCharactersKept", "r\xe9sum\xe9.doc", "_r", "r\xe9sum\xe9_r.doc"},
};

class MakeOutputNameTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(MakeOutputNameTest, FormsName)
{
    const NamingCase& c = GetParam();
    EXPECT_STREQ(c.expected, (const char*)MakeOutputName(c.name, c.suffix));
}

INSTANTIATE_TEST_SUITE_P(Table, MakeOutputNameTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NamingCase>& info) {
                             return std::string(info.param.label);
                         });

// salvadoc-repair's names keep the input's extension, so that the desktop
// opens the output in the program that opens the input; a name without an
// extension is kept whole, so that two such inputs never get one output.
TEST(MakeOutputNameKeepingExtension, KeepsTheKindOfFile)
{
    const NamingCase cases[] = {
        {"Doc", "letter.doc", "_repaired", "letter_repaired.doc"},
        {"Spreadsheet", "budget.xls", "_repaired", "budget_repaired.xls"},
        {"CaseKept", "REPORT.DOC", "_r", "REPORT_r.DOC"},
        {"LastDotOnly", "q3.report.final.ppt", "_r", "q3.report.final_r.ppt"},
        {"EmptySuffixKeepsName", "notes.txt", "", "notes.txt"},
        {"NoDotKeepsTheName", "README", "_r", "README_r.doc"},
        {"TrailingDotAsTheProgram", "draft.", "_r", "draft_r.doc"},
        {"LeadingDotOnly", ".doc", "_r", "_r.doc"},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(c.expected, (const char*)MakeOutputNameKeepingExtension(c.name, c.suffix));
    }
}

#ifdef _WIN32
// The dot is looked for as a character: in a double-byte code page a lead
// byte and the byte after it are one character, even when that byte is
// 0x2E. Without the code page the same bytes do hold a dot.
TEST(MakeOutputNameCodePage, ByteAfterALeadByteIsNoDot)
{
    const struct {
        const char* label;
        int nCodePage;
        const char* name;
        const char* expected;
    } cases[] = {
        {"932: no dot", 932, "ab\x81.x", "_r.doc"},
        {"932: the dot before", 932, "a.b\x81.x", "a_r.doc"},
        {"932: a dot after the pair", 932, "ab\x81.x.doc", "ab\x81.x_r.doc"},
        {"single-byte", 0, "ab\x81.x", "ab\x81_r.doc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MultibyteCodePage codePage(c.nCodePage);
        ASSERT_TRUE(codePage.IsSet());
        EXPECT_STREQ(c.expected, (const char*)MakeOutputName(c.name, "_r"));
    }
}
#endif

}  // namespace
