/*
 * Tests CStr, a growable string whose buffer is sized in blocks and kept zero-filled behind the
 * text; ExpectInvariant checks this rule after the operations. The cases cover sources taken from
 * the string's own buffer, reserved room, out-of-range indexes for Insert, Delete and Find, and
 * shrinking by Reserve. They also cover deep copies and the length that Format returns.
 */
#include "core/CStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace {

// The invariant: capacity a multiple of the block size, zeros behind the text.
void ExpectInvariant(const CStr& s, int nBlockSize = CStr::kDefaultBlockSize)
{
    EXPECT_EQ(s.GetCapacity() % nBlockSize, 0);
    // The capacity must leave room for the terminating zero, and every byte from the length up to
    // the capacity must be zero, not just the first.
    EXPECT_GE(s.GetCapacity(), s.GetLength() + 1);
    for (int i = s.GetLength(); i < s.GetCapacity(); ++i) ASSERT_EQ(s.GetText()[i], 0) << "byte " << i;
}

} // namespace

TEST(Str, SourcesInsideTheOwnBufferSurviveReallocation)
{
    CStr s("abcdefghijklmnopq"); // 17 characters in one block of 20
    // Set reads from its own buffer at offset 2; the result shows that the overlapping copy keeps
    // the right bytes.
    s.Set(s.GetText() + 2, 15);
    EXPECT_STREQ(s.GetText(), "cdefghijklmnopq");
    ExpectInvariant(s);

    s += s.GetText(); // 30 characters: the buffer grows while the source is read
    EXPECT_STREQ(s.GetText(), "cdefghijklmnopqcdefghijklmnopq");
    ExpectInvariant(s);

    CStr t("0123456789012345");
    t.Insert(4, t.GetText() + 10); // inserts "012345" taken from its own tail
    // The inserted source is read before the tail moves: "0123", then the six inserted characters,
    // then the old text from index 4. That makes 22 characters, past the first block.
    EXPECT_STREQ(t.GetText(), "0123012345456789012345");
    ExpectInvariant(t);

    CStr u("xy");
    // Both u += u and u = self use the string itself as the source, and neither may garble or lose
    // the text.
    u += u;
    EXPECT_STREQ(u.GetText(), "xyxy");
    const CStr& self = u;
    u = self;
    EXPECT_STREQ(u.GetText(), "xyxy");
}

// Reserved room is kept by appends and inserts (also of the string's own
// text), so that text built line by line is not reallocated for every line.
TEST(Str, AppendsAndInsertsKeepReservedRoom)
{
    CStr s("ab");
    s.Reserve(100);
    const char* pBuffer = s.GetText();
    s += "cd";
    s += s; // its own text, copied within the reserved room
    s += 'e';
    // Inserts "dabcde", read from index 3 of its own text "abcdabcde", behind the first "a".
    s.Insert(1, s.GetText() + 3);
    EXPECT_STREQ(s.GetText(), "adabcdebcdabcde");
    // Reserve(100) set the capacity to exactly 100, a whole number of blocks, and the 15
    // characters stay inside it.
    EXPECT_EQ(s.GetCapacity(), 100);
    EXPECT_EQ(s.GetText(), pBuffer) << "no reallocation while the room suffices";
    ExpectInvariant(s);
}

TEST(Str, InsertDeleteAndFindBoundaries)
{
    struct InsertCase {
        int nIndex;
        const char* pszExpected;
    };
    for (const InsertCase& c :
         {InsertCase{-1, "abc"}, InsertCase{0, "XXabc"}, InsertCase{3, "abcXX"}, InsertCase{4, "abc"}}) {
        CStr s("abc");
        s.Insert(c.nIndex, "XX");
        EXPECT_STREQ(s.GetText(), c.pszExpected) << "index " << c.nIndex;
    }

    struct DeleteCase {
        int nIndex;
        int nCount;
        const char* pszExpected;
    };
    // A count running past the end deletes to the end, even 0x7FFFFFFF, where index plus count
    // would overflow an int. A negative count, a negative index or an index at the length deletes
    // nothing.
    const DeleteCase deletes[] = {
        {1, 2, "adef"},   {4, 100, "abcd"}, {2, 0x7FFFFFFF, "ab"}, {0, -1, "abcdef"}, {-1, 2, "abcdef"},
        {6, 1, "abcdef"}, {0, 6, ""},
    };
    for (const DeleteCase& c : deletes) {
        CStr s("abcdef");
        s.Delete(c.nIndex, c.nCount);
        EXPECT_STREQ(s.GetText(), c.pszExpected) << c.nIndex << "," << c.nCount;
        ExpectInvariant(s);
    }

    CStr s("abcabc");
    EXPECT_EQ(s.Find("bc"), 1);
    // The start index is where the search begins, so from 2 the next "bc" is found at 4.
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("c", 6), -1) << "start at the length";
    // A negative start, a null pattern or no match all give -1.
    EXPECT_EQ(s.Find("a", -1), -1);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find(nullptr), -1);
}

TEST(Str, SetReserveClearAndCompare)
{
    CStr s("hello");
    s.Set("ignored", -1);
    EXPECT_STREQ(s.GetText(), "hello") << "a negative length does nothing";
    s.Set("x", 0);
    EXPECT_STREQ(s.GetText(), "");
    // After emptying, the capacity is one block.
    EXPECT_EQ(s.GetCapacity(), CStr::kDefaultBlockSize);

    s = "0123456789012345678901234"; // 25 characters: two blocks
    EXPECT_EQ(s.GetCapacity(), 40);
    s.Reserve(10);
    // Reserve below the length shrinks to the next block multiple, 20, and cuts the text to 19
    // characters so the zero still fits.
    EXPECT_EQ(s.GetCapacity(), 20);
    EXPECT_STREQ(s.GetText(), "0123456789012345678") << "shrinking cuts to capacity - 1";
    ExpectInvariant(s);
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    ExpectInvariant(s);

    CStr grown;
    for (int i = 0; i < 45; ++i) grown += 'z';
    // 45 characters plus the zero need 46 bytes, rounded up to three blocks of 20: appending one
    // character at a time grows by blocks, not by doubling.
    EXPECT_EQ(grown.GetCapacity(), 60);
    ExpectInvariant(grown);

    CStr a("abc");
    // Compare returns exactly -1 or 1, not just any negative or positive value.
    EXPECT_EQ(a.Compare("abd"), -1);
    EXPECT_EQ(a.Compare("abb"), 1);
    EXPECT_EQ(a.Compare("abc"), 0);
    EXPECT_EQ(a.Compare(nullptr), 0) << "a null text compares equal";
    EXPECT_TRUE(a == CStr("abc"));
    EXPECT_TRUE(a != "ab");
    CStr upper("MiXeD 1");
    upper.MakeLower();
    EXPECT_STREQ(upper.GetText(), "mixed 1");
}

TEST(Str, CopiesAreDeepAndFormatMeasures)
{
    CStr original("shared?");
    CStr copy(original);
    // Writing through GetBufferAt on the copy must not reach the original, so a copy owns its own
    // buffer.
    copy.GetBufferAt(0)[0] = 'S';
    EXPECT_STREQ(original.GetText(), "shared?");
    CStr assigned;
    assigned = original;
    assigned += " no";
    EXPECT_STREQ(original.GetText(), "shared?");
    EXPECT_STREQ(assigned.GetText(), "shared? no");
    CStr moved(std::move(assigned));
    EXPECT_STREQ(moved.GetText(), "shared? no");
    EXPECT_NE(assigned.GetText(), nullptr) << "a moved-from string keeps a buffer";

    std::string longText(5000, 'q');
    CStr formatted;
    // Format returns the formatted length, 5000 + 1 + 2 = 5003, and long output is not cut short.
    EXPECT_EQ(formatted.Format("%s|%d", longText.c_str(), 42), 5003);
    EXPECT_EQ(std::string(formatted.GetText()), longText + "|42");
    ExpectInvariant(formatted);
}
