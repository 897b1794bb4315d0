// CString and CStringList as the queues and the lists use them.
#include "Strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// GetNext returns the item at pos and advances pos, which becomes null after the tail.
std::vector<std::string> Items(CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos).GetString());
    return out;
}

TEST(CStringList, AddsAtBothEndsAndWalksBothWays)
{
    CStringList list(10);
    list.AddTail("b");
    list.AddHead("a");
    list.AddTail("c");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> back;
    // GetPrev walks back the same way and ends at null before the head.
    for (POSITION pos = list.GetTailPosition(); pos;)
        back.push_back(list.GetPrev(pos).GetString());
    EXPECT_EQ(back, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(CStringList, SetAtRewritesOneEntryInPlace)
{
    CStringList list;
    list.AddTail("C:\\a.doc");
    POSITION second = list.AddTail("C:\\b.doc");
    list.AddTail("C:\\c.doc");
    list.SetAt(second, "FAIL");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"C:\\a.doc", "FAIL", "C:\\c.doc"}));
    // FindIndex is zero-based: 1 gives the second entry's position, while 3 (one past the end) and
    // -1 give null.
    EXPECT_EQ(list.FindIndex(1), second);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(CStringList, RemoveAtAndRemoveAllKeepTheLinksSound)
{
    CStringList list;
    POSITION a = list.AddTail("a");
    list.AddTail("b");
    POSITION c = list.AddTail("c");
    list.RemoveAt(a);
    list.RemoveAt(c);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"b"}));
    // With both ends removed, b is head and tail, which shows the links were rejoined both ways.
    EXPECT_EQ(list.GetHead(), list.GetTail());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // After RemoveAll the list takes new entries as if new.
    list.AddHead("again");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"again"}));
}

TEST(CString, FindsAndCutsByByteIndex)
{
    CString s("report.v2.doc");
    // Offsets are zero-based bytes: "report.v2.doc" has dots at 6 and 9, ".doc" starts at 9, and a
    // missing character gives -1.
    EXPECT_EQ(s.ReverseFind('.'), 9);
    EXPECT_EQ(s.Find('.'), 6);
    EXPECT_EQ(s.Find(".doc"), 9);
    EXPECT_EQ(s.ReverseFind('\\'), -1);
    EXPECT_STREQ(s.Left(9), "report.v2");
    EXPECT_STREQ(s.Mid(7), "v2.doc");
    EXPECT_STREQ(s.Right(3), "doc");
    // Counts past the end are clamped: Left(100) gives the whole string, Mid(100) an empty one.
    EXPECT_STREQ(s.Left(100), "report.v2.doc");
    EXPECT_STREQ(s.Mid(100), "");
}

TEST(CString, FormatsAndTakesBuffers)
{
    CString s;
    s.Format("%d", 1234567);
    EXPECT_STREQ(s + "  bytes", "1234567  bytes");
    // GetBuffer gives writable room; ReleaseBuffer with no length recounts up to the terminating
    // null, so "C:\Temp\" gives 8.
    char* p = s.GetBuffer(300);
    snprintf(p, 300, "%s", "C:\\Temp\\");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 8);
    CString blanks(' ', 4);
    // CString(' ', 4) repeats the character four times, and a char pointer plus a CString
    // concatenates.
    EXPECT_STREQ("Reparing...." + blanks, "Reparing....    ");
}

}  // namespace
