/*
 * Pins down CUtf8String's observable rules: buffer sizes and growth, what null, empty and
 * out-of-range arguments do, reading its own buffer while changing it, number formatting, range
 * edits, search and comparison results, ASCII-only case changes, UTF-16 conversion in both
 * directions, printf-style formatting and writing to a FILE. Bytes reads exactly GetLength bytes,
 * so a length that disagrees with the terminator fails the comparisons. HeapText frees the
 * malloc'd buffers that Dup, DupMid and FormatNew return. CommaLocale supplies a decimal-comma
 * locale, compiling one into a temporary directory when none is installed, so that formatting can
 * be checked under it.
 */
#include "foundation/text/CUtf8String.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that localedef runs with this process's environment.
extern char** environ;

// glibc's newlocale never frees the search path it builds from LOCPATH; that is not ours to fix.
extern "C" const char* __lsan_default_suppressions()
{
    // One suppression per line, matched against function names in the leak's stack.
    return "leak:__argz_add_sep\n";
}

namespace
{

struct FreeDeleter
{
    // Matches buffers from malloc; unique_ptr never calls its deleter for a null pointer, so null
    // results can go into HeapText too.
    void operator()(void* p) const { std::free(p); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

std::string Bytes(const CUtf8String& s)
{
    // Takes GetLength bytes from GetString instead of stopping at the first NUL.
    return std::string(s.GetString(), s.GetLength());
}

TEST(CUtf8StringTest, DefaultStringIsEmptyWithSixteenBytes)
{
    CUtf8String s;
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), 16u);
    EXPECT_STREQ(s.GetString(), "");
    EXPECT_EQ(s.GetAt(0), '\0');
    // The encoding name stays empty until a wide conversion sets it, as WideTextIn shows with
    // "UTF-8".
    EXPECT_STREQ(s.GetEncodingName(), "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CUtf8StringTest, ConstructionFromNullAndRanges)
{
    EXPECT_STREQ(CUtf8String(static_cast<const char*>(nullptr)).GetString(), "");
    EXPECT_STREQ(CUtf8String(static_cast<const CUtf8String*>(nullptr)).GetString(), "");
    // A null source ignores the range and leaves the default 16-byte buffer.
    EXPECT_EQ(CUtf8String(static_cast<const char*>(nullptr), 2, 5).GetCapacity(), 16u);
    // Offset 2 starts at 'c', and a count of 3 takes "cde".
    EXPECT_EQ(Bytes(CUtf8String("abcdef", 2, 3)), "cde");

    const CUtf8String source("abcdef");
    EXPECT_EQ(Bytes(CUtf8String(&source, 4, 10)), "ef"); // count clipped to the text
    EXPECT_EQ(Bytes(CUtf8String(&source, 7, 1)), "");    // offset past the end

    // A NUL inside the range ends the copy, and the length counts only what was copied.
    const char withNul[] = {'a', 'b', '\0', 'x', 'y'};
    CUtf8String cut(withNul, 0, 5);
    EXPECT_EQ(cut.GetLength(), 2u);
    EXPECT_EQ(Bytes(cut), "ab");

    // "hello" from offset 1 for 3 bytes gives "ell".
    std::unique_ptr<CUtf8String> made = CUtf8String::CreateNew("hello", 1, 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Bytes(*made), "ell");
}

TEST(CUtf8StringTest, NullAssignmentsFollowTheirOwnRules)
{
    CUtf8String s("keep");
    s = static_cast<const char*>(nullptr); // leaves the text, reserves 32 bytes
    EXPECT_EQ(Bytes(s), "keep");
    EXPECT_GE(s.GetCapacity(), 32u);

    // The null rules differ by call: Append of a null text and Assign of a null string fail and
    // keep "keep", while Assign of a null text empties the string and succeeds.
    EXPECT_FALSE(s.Append(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(s.Assign(static_cast<const CUtf8String*>(nullptr)));
    EXPECT_EQ(Bytes(s), "keep");

    EXPECT_TRUE(s.Assign(static_cast<const char*>(nullptr))); // empties
    EXPECT_EQ(Bytes(s), "");

    s = "again";
    s = static_cast<const char16_t*>(nullptr); // empties
    EXPECT_EQ(Bytes(s), "");
}

TEST(CUtf8StringTest, CopiesTakeTheTextOnly)
{
    CUtf8String wide(u"\u00e9");
    // EncodeKey returns a reference, so the key can be set here and then read back from the copy.
    wide.EncodeKey() = 7;
    CUtf8String copy(wide);
    EXPECT_EQ(Bytes(copy), "\xC3\xA9");
    EXPECT_STREQ(copy.GetEncodingName(), "");
    EXPECT_EQ(copy.EncodeKey(), 0);

    CUtf8String moved(std::move(copy));
    EXPECT_EQ(Bytes(moved), "\xC3\xA9");
    // A moved-from string has no buffer but stays usable.
    EXPECT_STREQ(copy.GetString(), ""); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(copy.Append("x"));
    EXPECT_EQ(Bytes(copy), "x");
    CUtf8String target("old");
    // Move-assigning replaces "old" with the moved text.
    target = CUtf8String(std::move(moved));
    EXPECT_EQ(Bytes(target), "\xC3\xA9");
}

TEST(CUtf8StringTest, PiecesOfTheSameStringCanBeAppendedAssignedAndInserted)
{
    // Growth moves the buffer: a source inside it must still be read correctly.
    CUtf8String s("0123456789abcdef"); // exactly fills a growth step
    // Length 16 plus the 16 appended bytes and a NUL need a larger buffer, so the source is read
    // while its own buffer moves.
    ASSERT_TRUE(s.Append(s));
    EXPECT_EQ(Bytes(s), "0123456789abcdef0123456789abcdef");
    // Offset 30 of the 32-byte text is the second copy's "ef".
    ASSERT_TRUE(s.Append(s.GetString() + 30));
    EXPECT_EQ(Bytes(s), "0123456789abcdef0123456789abcdefef");
    // Offset 10 is the first 'a', and 6 bytes give "abcdef".
    ASSERT_TRUE(s.Assign(s.GetString(), 10, 6));
    EXPECT_EQ(Bytes(s), "abcdef");
    // Inserting the whole string after its first byte gives "a" + "abcdef" + "bcdef".
    ASSERT_TRUE(s.Insert(1, s));
    EXPECT_EQ(Bytes(s), "aabcdefbcdef");
    // Offset 9 of "aabcdefbcdef" is "def", so both "bcdef" runs become "def".
    ASSERT_TRUE(s.Replace("bcdef", s.GetString() + 9));
    EXPECT_EQ(Bytes(s), "aadefdef");
}

TEST(CUtf8StringTest, AppendsGrowGeometrically)
{
    CUtf8String s;
    const std::string piece(100, 'x');
    unsigned reallocations = 0;
    unsigned capacity = s.GetCapacity();
    // 10000 pieces of 100 bytes make exactly 1,000,000 bytes.
    for (int i = 0; i < 10000; ++i)
    {
        ASSERT_TRUE(s.Append(piece.c_str()));
        if (s.GetCapacity() != capacity)
        {
            ++reallocations;
            capacity = s.GetCapacity();
        }
    }
    EXPECT_EQ(s.GetLength(), 1000000u);
    EXPECT_LT(reallocations, 40u); // an exact-fit policy would re-allocate 10000 times
    // The terminator is still written after a million bytes of growth.
    EXPECT_EQ(s.GetString()[s.GetLength()], '\0');

    CUtf8String exact;
    // Reserve sets exactly the requested capacity instead of rounding up to a growth step.
    EXPECT_TRUE(exact.Reserve(100));
    EXPECT_EQ(exact.GetCapacity(), 100u);
    EXPECT_TRUE(exact.Reserve(50)); // never shrinks
    EXPECT_EQ(exact.GetCapacity(), 100u);
}

TEST(CUtf8StringTest, BufferManagement)
{
    CUtf8String s("abcdefghij");
    // Capacity 5 leaves room for 4 bytes and the NUL, so "abcdefghij" becomes "abcd".
    ASSERT_TRUE(s.Resize(5)); // cut to fit, NUL included
    EXPECT_EQ(Bytes(s), "abcd");
    EXPECT_EQ(s.GetCapacity(), 5u);
    // A zero-byte buffer cannot hold even the terminator.
    EXPECT_FALSE(s.Resize(0));

    // Empty clears the text but keeps the buffer; Reset goes back to the default 16 bytes.
    s.Empty();
    EXPECT_EQ(s.GetCapacity(), 5u);
    s.Reset();
    EXPECT_EQ(s.GetCapacity(), 16u);

    char* owned = static_cast<char*>(std::malloc(8));
    std::strcpy(owned, "own");
    // With zero sizes, the capacity comes from the text: "own" plus its NUL is 4, though 8 bytes
    // were allocated. The test does not free owned, which the string now holds.
    ASSERT_TRUE(s.Attach(owned, 0, 0));
    EXPECT_EQ(Bytes(s), "own");
    EXPECT_EQ(s.GetCapacity(), 4u);
    EXPECT_FALSE(s.Attach(nullptr, 0, 0));
    EXPECT_EQ(Bytes(s), "own");

    EXPECT_TRUE(s.SetAt(0, 'O'));
    // Index 3 of "Own" is its terminator, which SetAt refuses to overwrite.
    EXPECT_FALSE(s.SetAt(3, 'x'));
    EXPECT_TRUE(s.Truncate(2));
    // The length is already 2, so there is nothing to cut and the second Truncate fails.
    EXPECT_FALSE(s.Truncate(2));
    EXPECT_EQ(Bytes(s), "Ow");
}

TEST(CUtf8StringTest, NumbersAndOperators)
{
    CUtf8String s;
    s += true;
    s += 42;
    s += -7L;
    s += 1.5f;
    s += '/'; // a byte, not its number
    // Floats print with six decimals, bools print as words, and a null text adds nothing.
    s << "|" << 'c' << false << 3 << 4L << 0.25f << 2.5 << static_cast<const char*>(nullptr);
    EXPECT_EQ(Bytes(s), "true42-71.500000/|cfalse340.2500002.500000");

    const CUtf8String a("a");
    EXPECT_EQ(Bytes(a + "b"), "ab"); // a text, never a bool
    EXPECT_EQ(Bytes("b" + a), "ba");
    EXPECT_EQ(Bytes(a + a), "aa");
    // Evaluated left to right, each + returning a new string that the next one appends to.
    EXPECT_EQ(Bytes(a + 'z' + 1 + 2L + true), "az12true");
    EXPECT_EQ(Bytes(1.0 + a), "1.000000a");
    EXPECT_EQ(Bytes(false + a), "falsea");
    CUtf8String w("x");
    w += u"\u00e9";
    EXPECT_EQ(Bytes(w), "x\xC3\xA9");
}

TEST(CUtf8StringTest, InsertHappensOnlyBeforeAnExistingByte)
{
    struct Case
    {
        unsigned pos;
        const char* text;
        const char* expected;
        bool result;
    };
    // A position must name an existing byte: 3 on "abc" is the end and 9 lies beyond it, and both
    // are refused with no change; empty text at 1 succeeds and changes nothing.
    const Case cases[] = {
        {0, "X", "Xabc", true}, {2, "XY", "abXYc", true}, {3, "X", "abc", false}, // no insert at the end
        {9, "X", "abc", false}, {1, "", "abc", true},
    };
    for (const Case& c : cases)
    {
        CUtf8String s("abc");
        EXPECT_EQ(s.Insert(c.pos, c.text), c.result) << c.pos << c.text;
        EXPECT_EQ(Bytes(s), c.expected) << c.pos << c.text;
    }
    CUtf8String s("[]");
    // Every insert goes right after '[', so the last one inserted ends up first.
    EXPECT_TRUE(s.Insert(1, 'c'));
    EXPECT_TRUE(s.Insert(1, true));
    EXPECT_TRUE(s.Insert(1, 12));
    EXPECT_TRUE(s.Insert(1, 3L));
    EXPECT_TRUE(s.Insert(1, 0.5));
    // Offset 2 and count 2 of "abcdef" insert "cd".
    EXPECT_TRUE(s.Insert(1, "abcdef", 2, 2));
    EXPECT_FALSE(s.Insert(1, static_cast<const char*>(nullptr)));
    // Read from '[': "cd", "0.500000", "3", "12", "true", "c", the reverse of the insert order.
    EXPECT_EQ(Bytes(s), "[cd0.500000312truec]");
}

TEST(CUtf8StringTest, DeleteAndReplaceRange)
{
    struct Case
    {
        unsigned start;
        unsigned end;
        const char* expected;
        bool result;
    };
    // Ranges are [start, end): 1..3 removes "bc" from "abcdef", an empty range succeeds unchanged,
    // and an end past the length of 6 fails.
    const Case cases[] = {
        {1, 3, "adef", true},    {0, 6, "", true},
        {2, 2, "abcdef", true},  {4, 2, "abcdef", false}, // start after end: harmless
        {3, 7, "abcdef", false}, {7, 9, "abcdef", false},
    };
    for (const Case& c : cases)
    {
        CUtf8String s("abcdef");
        EXPECT_EQ(s.Delete(c.start, c.end), c.result) << c.start << "," << c.end;
        EXPECT_EQ(Bytes(s), c.expected) << c.start << "," << c.end;
    }
    CUtf8String s("abcdef");
    // With one index, Delete removes a single byte; in the remaining "bcdef", index 5 is past the
    // end.
    EXPECT_TRUE(s.Delete(0u));
    EXPECT_FALSE(s.Delete(5u));
    EXPECT_EQ(Bytes(s), "bcdef");

    EXPECT_TRUE(s.ReplaceRange(0, 2, ""));
    EXPECT_EQ(Bytes(s), "def");
    // Replacing [1,2) of "def" swaps only 'e' for "XYZ", giving "dXYZf".
    EXPECT_TRUE(s.ReplaceRange(1, 2, "XYZ"));
    EXPECT_EQ(Bytes(s), "dXYZf");
    EXPECT_FALSE(s.ReplaceRange(1, 5, "")); // a range reaching the end is refused
    EXPECT_FALSE(s.ReplaceRange(3, 1, ""));
    EXPECT_EQ(Bytes(s), "dXYZf");
}

TEST(CUtf8StringTest, ReplaceEveryOccurrence)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
        bool result;
    };
    // Matches do not overlap, so "aaaa" holds two "aa" and becomes "aa". Replace returns false
    // whenever nothing was replaced, including when the text is empty or either argument is null.
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c", true},
        {"aaa", "a", "aa", "aaaaaa", true}, // the search resumes behind each replacement
        {"aaaa", "aa", "a", "aa", true},
        {"xyz", "xyz", "", "", true},
        {"abc", "x", "y", "abc", false},
        {"abc", "", "y", "abc", false}, // an empty search text is refused, not looped on
        {"abc", nullptr, "y", "abc", false},
        {"abc", "b", nullptr, "abc", false},
        {"", "a", "b", "", false},
    };
    for (const Case& c : cases)
    {
        CUtf8String s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.result) << c.text;
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
    CUtf8String big;
    for (int i = 0; i < 1000; ++i)
        big << "ab";
    // 1000 "ab" pairs are 2000 bytes; each 'b' grows by 2 to "<b>", giving 4000, and every 'a' is
    // now followed by '<'.
    EXPECT_TRUE(big.Replace(CUtf8String("b"), CUtf8String("<b>")));
    EXPECT_EQ(big.GetLength(), 4000u);
    EXPECT_EQ(big.Find("ab"), -1);

    CUtf8String chars("a-b-c");
    // Every occurrence of the byte is changed.
    chars.ReplaceChar('-', '+');
    EXPECT_EQ(Bytes(chars), "a+b+c");
    chars.ReplaceChar('+', '\0'); // removes, and the length follows
    EXPECT_EQ(Bytes(chars), "abc");
    EXPECT_EQ(chars.GetLength(), 3u);
}

TEST(CUtf8StringTest, SearchPositions)
{
    const CUtf8String abc("abc");
    EXPECT_EQ(abc.ReverseFind('a'), -1); // index 0 is never examined
    EXPECT_EQ(CUtf8String("bab").ReverseFind('b'), 2);
    EXPECT_EQ(CUtf8String("bab").ReverseFind('a'), 1);
    EXPECT_EQ(CUtf8String("").ReverseFind('a'), -1);
    // The terminator counts as a findable byte at index 3, the length.
    EXPECT_EQ(abc.Find('\0'), 3);
    EXPECT_EQ(abc.Find('c'), 2);
    // The search starts at index 1, past the only 'a'.
    EXPECT_EQ(abc.Find('a', 1), -1);
    EXPECT_EQ(abc.Find('c', 9), -1);
    EXPECT_EQ(abc.GetAt(2), 'c');
    EXPECT_EQ(abc.GetAt(3), '\0');

    const CUtf8String text("ababab");
    EXPECT_EQ(text.Find("ba"), 1);
    // Starting at 1 skips the match at 0 and finds the next one at 2.
    EXPECT_EQ(text.Find("ab", 1), 2);
    EXPECT_EQ(text.Find("ab", 7), -1);
    EXPECT_EQ(text.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(text.ReverseFind("ab"), 4);
    EXPECT_EQ(text.ReverseFind(CUtf8String("ab"), 2), 2); // a match in the last 2 bytes is ignored
    // Ignoring the last 6 bytes of a 6-byte text leaves nothing to search.
    EXPECT_EQ(text.ReverseFind(CUtf8String("ab"), 6), -1);
    EXPECT_EQ(CUtf8String("aaa").ReverseFind("aa"), 0); // matches do not overlap
    // An empty search text is never found.
    EXPECT_EQ(text.ReverseFind(""), -1);

    EXPECT_TRUE(text.Contains("bab"));
    EXPECT_FALSE(text.Contains("bb"));
    EXPECT_FALSE(text.Contains(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(text.StartsWith("aba"));
    EXPECT_FALSE(text.StartsWith("b"));
    // The offset sets where the prefix must start: "bab" begins at index 1.
    EXPECT_TRUE(text.StartsWith("bab", 1));
    EXPECT_FALSE(text.StartsWith("a", 7));
    EXPECT_TRUE(text.EndsWith("bab"));
    // A suffix longer than the text cannot match.
    EXPECT_FALSE(text.EndsWith("aababab"));
    EXPECT_FALSE(text.EndsWith(static_cast<const char*>(nullptr)));
}

TEST(CUtf8StringTest, Comparisons)
{
    struct Case
    {
        const char* left;
        const char* right;
        int compare;
        int compareNoCase;
    };
    // Results are exactly -1, 0 or 1. Compare ranks any text below a null right side, while
    // CompareNoCase treats null as empty, so only "" equals it without case and Equals never does.
    // Case is folded to lower: '[' (0x5B) sorts before 'a' (0x61), whereas folding to upper would
    // put it after 'A' (0x41).
    const Case cases[] = {
        {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},
        {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
        {"b", "A", 1, 1},       {"\xC3\xA9", "z", 1, 1}, // bytes compare unsigned
        {"", nullptr, -1, 0},   {"a", nullptr, -1, 1},
        {"[", "a", -1, -1},     {"\xC3\x89", "\xC3\xA9", -1, -1}, // no folding beyond ASCII
    };
    for (const Case& c : cases)
    {
        const CUtf8String s(c.left);
        EXPECT_EQ(s.Compare(c.right), c.compare) << c.left;
        EXPECT_EQ(s.CompareNoCase(c.right), c.compareNoCase) << c.left;
        EXPECT_EQ(s.Equals(c.right), c.compare == 0 && c.right != nullptr) << c.left;
        EXPECT_EQ(s.EqualsNoCase(c.right), c.compareNoCase == 0) << c.left;
    }
}

TEST(CUtf8StringTest, CaseAndTrim)
{
    CUtf8String s("MiXeD \xC3\x89t\xC3\xA9");
    s.MakeLower();
    // Only ASCII letters change; the two-byte É and é keep their bytes.
    EXPECT_EQ(Bytes(s), "mixed \xC3\x89t\xC3\xA9");
    s.MakeUpper();
    EXPECT_EQ(Bytes(s), "MIXED \xC3\x89T\xC3\xA9");
    char bare[] = "AbC";
    EXPECT_STREQ(MakeLower(bare), "abc");
    EXPECT_STREQ(MakeUpper(bare), "ABC");

    struct Case
    {
        const char* text;
        const char* expected;
        bool result;
    };
    // Trim strips spaces, tabs, CR and LF at both ends, and it returns false only for an already
    // empty string, even when nothing was removed, as with "a b".
    const Case cases[] = {
        {" \r\n\tabc \t\r\n", "abc", true},
        {" ", "", true},
        {"", "", false},
        {"a b", "a b", true},
        {"\t\tx", "x", true},
        {"x\n", "x", true},
    };
    for (const Case& c : cases)
    {
        CUtf8String t(c.text);
        EXPECT_EQ(t.Trim(), c.result) << c.text;
        EXPECT_EQ(Bytes(t), c.expected) << c.text;
    }

    CUtf8String lines("a \r\n\n");
    // Only CR and LF are cut from the end; the space before them stays.
    EXPECT_TRUE(lines.TrimTrailingNewlines());
    EXPECT_EQ(Bytes(lines), "a ");
    // No newline is left at the end, so there is nothing to cut and it returns false.
    EXPECT_FALSE(lines.TrimTrailingNewlines());
}

TEST(CUtf8StringTest, HeapCopies)
{
    const CUtf8String s("abcdef");
    EXPECT_STREQ(HeapText(s.Dup()).get(), "abcdef");
    // With only a start, DupMid copies to the end; start 6 on a 6-byte text gives an empty copy.
    EXPECT_STREQ(HeapText(s.DupMid(4)).get(), "ef");
    EXPECT_STREQ(HeapText(s.DupMid(6)).get(), "");
    // The end is exclusive: 1..3 copies "bc".
    EXPECT_STREQ(HeapText(s.DupMid(1, 3)).get(), "bc");
    // A start past the end, a start after the end, or an end beyond the length each give null
    // instead of a copy.
    EXPECT_EQ(HeapText(s.DupMid(7)).get(), nullptr);
    EXPECT_EQ(HeapText(s.DupMid(3, 2)).get(), nullptr);
    EXPECT_EQ(HeapText(s.DupMid(2, 7)).get(), nullptr);
}

TEST(CUtf8StringTest, WideTextIn)
{
    struct Case
    {
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {u"\u00e9", "\xC3\xA9"},
        {u"a\U0001F600b", "a\xF0\x9F\x98\x80"
                          "b"},                                        // a pair gives one 4-byte sequence
        {std::u16string(u"x") + char16_t(0xDC00), "x\xED\xB0\x80"},    // lone low surrogate kept
        {std::u16string(1, char16_t(0xD800)) + u"y", "\xED\xA0\x80y"}, // high without low
        {std::u16string(u"z") + char16_t(0xD800), "z"},                // high as the last unit is dropped
    };
    for (const Case& c : cases)
    {
        CUtf8String s;
        // The third argument is the end index, so 0 to size converts the whole text.
        EXPECT_TRUE(s.AssignWide(c.wide.c_str(), 0, static_cast<unsigned>(c.wide.size())));
        EXPECT_EQ(Bytes(s), c.utf8);
        EXPECT_STREQ(s.GetEncodingName(), "UTF-8");
    }

    // Many multi-byte characters outgrow the first estimate of one byte per unit.
    const std::u16string euros(1000, u'\u20ac');
    CUtf8String s("pre");
    // Each euro sign takes 3 UTF-8 bytes, so 1000 units give 3000 bytes after the 3 of "pre", 3003
    // in all.
    EXPECT_TRUE(s.AppendWide(euros.c_str(), 0, 1000));
    EXPECT_EQ(s.GetLength(), 3003u);
    EXPECT_EQ(Bytes(s).substr(3000), "\xE2\x82\xAC");
    // Units 2 up to 4 of "abcdef" are "cd".
    EXPECT_TRUE(s.AssignWide(u"abcdef", 2, 4));
    EXPECT_EQ(Bytes(s), "cd");
    // A start after the end and a null source both fail.
    EXPECT_FALSE(s.AssignWide(u"abc", 2, 1));
    EXPECT_FALSE(s.AssignWide(nullptr, 0, 1));
}

TEST(CUtf8StringTest, WideCopyOut)
{
    struct Case
    {
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", u"caf\u00e9"},
        {"a\xF0\x9F\x98\x80", u"a\U0001F600"}, // a 4-byte sequence gives a surrogate pair
        {"ab\xE2", u"ab"},                     // truncated sequence at the end
        {"ab\xFF"
         "cd",
         u"ab"}, // ill-formed sequence ends the copy
        {"ab\xED\xA0\x80"
         "cd",
         u"ab"}, // an encoded surrogate is ill-formed
        {"", u""},
    };
    for (const Case& c : cases)
    {
        const CUtf8String s(c.utf8.c_str());
        // Not freed here: the wide buffer stays with the string.
        const char16_t* wide = s.GetWide();
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::u16string(wide), c.wide) << c.utf8;
    }

    // Converting the wide copy back in reads it before it is released.
    CUtf8String round("\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(round.AssignWide(round.GetWide()));
    EXPECT_EQ(Bytes(round), "\xC3\xA9t\xC3\xA9");
}

TEST(CUtf8StringTest, FormatSizesLongResultsAndMayReadItself)
{
    CUtf8String s;
    const std::string longText(10000, 'q');
    // The 10000-byte argument makes the result far longer than any small first buffer, so Format
    // has to size it.
    ASSERT_TRUE(s.Format("<%s|%d|%.2f>", longText.c_str(), 12, 0.5));
    EXPECT_EQ(Bytes(s), "<" + longText + "|12|0.50>");

    ASSERT_TRUE(s.Format("%s/%s", "dir", "name"));
    EXPECT_EQ(Bytes(s), "dir/name");
    // Both arguments point into s's own buffer while s is being rewritten.
    ASSERT_TRUE(s.Format("%s and %s", s.GetString(), s.GetString()));
    EXPECT_EQ(Bytes(s), "dir/name and dir/name");
    const std::string before = Bytes(s);
    // Mixes the old text, read from s itself, with 10000 more bytes, so the buffer has to grow
    // while its old contents are still being read.
    ASSERT_TRUE(s.Format("%s%s%s", s.GetString(), s.GetString(), longText.c_str()));
    EXPECT_EQ(Bytes(s), before + before + longText);

    // %05d pads 42 to "00042"; FormatNew returns a malloc'd buffer that HeapText frees.
    HeapText made(FormatNew("%05d-%s", 42, longText.c_str()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made.get()), "00042-" + longText);
}

// A locale whose decimal separator is a comma, made for the test when the system has none.
locale_t CommaLocale(const quenlark::test::TempDir& dir, std::unique_ptr<quenlark::test::ScopedEnv>& locPath)
{
    // An installed locale is used as it is.
    if (locale_t found = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr))
        return found;
    // localedef needs the locale's source definition, and without it no locale can be built.
    if (access("/usr/share/i18n/locales/de_DE", R_OK) != 0)
        return nullptr;
    const std::string out = dir.File("de_DE.UTF-8");
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t pid = 0;
    // Writes the compiled locale into the temporary directory; whether that worked is decided by
    // the newlocale call below, which returns null otherwise.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return nullptr;
    int status = 0;
    waitpid(pid, &status, 0);
    // LOCPATH makes newlocale look in the temporary directory; the ScopedEnv is held in the
    // caller's pointer, so the variable stays set while the locale is in use.
    locPath = std::make_unique<quenlark::test::ScopedEnv>("LOCPATH", dir.Path());
    return newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
}

TEST(CUtf8StringTest, NumbersIgnoreTheThreadLocale)
{
    quenlark::test::TempDir dir;
    std::unique_ptr<quenlark::test::ScopedEnv> locPath;
    const locale_t comma = CommaLocale(dir, locPath);
    if (comma == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    // uselocale changes only this thread's locale, which is the one that printf-style calls
    // follow.
    const locale_t previous = uselocale(comma);
    char check[16];
    // Formats with the locale itself, so the test can show that a comma really would have
    // appeared.
    std::snprintf(check, sizeof(check), "%.1f", 1.5);
    CUtf8String s;
    s.Format("%.1f", 1.5);
    s << 2.5;
    HeapText made(FormatNew("%.2f", 0.25));
    // The previous locale is restored before the comma locale is freed, since freeing a locale
    // still in use by the thread is not allowed. The ASSERT below comes only after this step, so a
    // failure cannot leave the thread with the comma locale.
    uselocale(previous);
    freelocale(comma);
    ASSERT_STREQ(check, "1,5"); // the locale really is in force
    // 1.5 through Format and 2.5 through << both keep a point, the latter with six decimals.
    EXPECT_EQ(Bytes(s), "1.52.500000");
    EXPECT_STREQ(made.get(), "0.25");
}

TEST(CUtf8StringTest, WriteToStream)
{
    quenlark::test::TempDir dir;
    const std::string path = dir.File("out.txt");
    // Binary mode keeps the bytes exactly as written.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(CUtf8String("line\xC3\xA9").WriteTo(file));
    std::fclose(file);
    EXPECT_EQ(quenlark::test::ReadFileText(path), "line\xC3\xA9");
    // A null stream is refused.
    EXPECT_FALSE(CUtf8String("x").WriteTo(nullptr));
}

} // namespace
