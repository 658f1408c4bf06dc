/*
 * Covers the UTF-8, UTF-16 and UTF-32 converters and the UTF-8 legality checks. Each Convert
 * function takes a source cursor and a target cursor by address, advances both past what it
 * converted, and returns a UtfConversionResult. The tests read the cursors afterwards to check
 * exactly where a conversion stopped: on success, on a short target, on a cut-off source or on an
 * illegal sequence. The last argument governs how unpaired surrogates and out-of-range values are
 * treated. Utf8ToUtf16Replacing keeps going through bad input, putting U+FFFD in its place.
 */
#include "foundation/text/UtfConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Together the two form a surrogate pair; alone, each also serves as an unpaired surrogate in the
// cases.
const char16_t kHigh = 0xD83D; // with kLow: U+1F600
const char16_t kLow = 0xDE00;

struct Utf16To8Case
{
    std::u16string source;
    // 1 lets unpaired surrogates through as their own three-byte forms; 0 treats them as illegal.
    int flags;
    UtfConversionResult result;
    std::string written;
    size_t consumed; // units the source cursor advanced
};

TEST(UtfConversionTest, Utf16ToUtf8)
{
    // Even with flags 1, a high surrogate as the very last unit ends with UtfSourceExhausted, and
    // the cursor is left on it so a caller can retry once more input arrives.
    const Utf16To8Case cases[] = {
        {u"a\u00e9\u20ac", 1, UtfConversionOk, "a\xC3\xA9\xE2\x82\xAC", 3},
        {{u'a', kHigh, kLow}, 1, UtfConversionOk, "a\xF0\x9F\x98\x80", 3},
        {{kHigh, u'x'}, 1, UtfConversionOk, "\xED\xA0\xBDx", 2}, // high + non-low: own 3 bytes
        {{kLow, u'x'}, 1, UtfConversionOk, "\xED\xB8\x80x", 2},  // lone low: own 3 bytes
        {{u'a', kHigh}, 1, UtfSourceExhausted, "a", 1},          // high as the last unit
        {{u'a', kHigh}, 0, UtfSourceExhausted, "a", 1},
        {{u'a', kHigh, u'x'}, 0, UtfSourceIllegal, "a", 1},
        {{u'a', kLow}, 0, UtfSourceIllegal, "a", 1},
        {{u'a', kHigh, kLow}, 0, UtfConversionOk, "a\xF0\x9F\x98\x80", 3},
    };
    for (const Utf16To8Case& c : cases)
    {
        // Zero-filled and large enough for every row, so a full target never stops these
        // conversions.
        char buffer[32] = {};
        const char16_t* source = c.source.data();
        char* target = buffer;
        EXPECT_EQ(
            ConvertUtf16ToUtf8(&source, source + c.source.size(), &target, buffer + sizeof(buffer), c.flags),
            c.result);
        EXPECT_EQ(std::string(buffer, target), c.written);
        // The source cursor shows how far the converter got, including on failure, where it stays
        // at the start of the offending unit.
        EXPECT_EQ(static_cast<size_t>(source - c.source.data()), c.consumed);
    }
}

TEST(UtfConversionTest, Utf16ToUtf8StopsOnAFullTargetBeforeTheUnitThatDidNotFit)
{
    const std::u16string source = {u'a', u'\u00e9', kHigh, kLow};
    struct Case
    {
        int room;
        size_t consumed;
        std::string written;
    };
    // The source needs 1+2+4 bytes. Room 2 fits "a" but not the two bytes of é. Room 3 fits both.
    // Room 6 still lacks one byte for the four-byte emoji, so the cursor stays before the pair and
    // nothing of it is written.
    const Case cases[] = {{0, 0, ""}, {2, 1, "a"}, {3, 2, "a\xC3\xA9"}, {6, 2, "a\xC3\xA9"}};
    for (const Case& c : cases)
    {
        // Left uninitialised: only the bytes up to the returned target pointer are compared.
        char buffer[8];
        const char16_t* cursor = source.data();
        char* target = buffer;
        // Flags 1 here, but the surrogate pair is well-formed, so only the room decides where the
        // conversion stops.
        EXPECT_EQ(ConvertUtf16ToUtf8(&cursor, source.data() + source.size(), &target, buffer + c.room, 1),
                  UtfTargetExhausted);
        EXPECT_EQ(static_cast<size_t>(cursor - source.data()), c.consumed) << c.room;
        EXPECT_EQ(std::string(buffer, target), c.written) << c.room;
    }
}

struct Utf8To16Case
{
    std::string source;
    UtfConversionResult result;
    std::u16string written;
    size_t consumed;
};

TEST(UtfConversionTest, Utf8ToUtf16)
{
    // Every failing row stops with the cursor just after "a": nothing of the bad or cut-off
    // sequence is consumed or written.
    const Utf8To16Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", UtfConversionOk, u"a\u00e9\u20ac", 6},
        {"a\xF0\x9F\x98\x80", UtfConversionOk, {u'a', kHigh, kLow}, 5},
        {"\xF4\x8F\xBF\xBF", UtfConversionOk, {0xDBFF, 0xDFFF}, 4}, // U+10FFFF
        {"a\xE2\x82", UtfSourceExhausted, u"a", 1},                 // runs past the end
        {"a\xF0", UtfSourceExhausted, u"a", 1},
        {"a\x80z", UtfSourceIllegal, u"a", 1},                // lone continuation byte
        {"a\xC0\xAF", UtfSourceIllegal, u"a", 1},             // overlong
        {"a\xE0\x80\xAF", UtfSourceIllegal, u"a", 1},         // overlong 3-byte
        {"a\xED\xA0\x80", UtfSourceIllegal, u"a", 1},         // encoded surrogate
        {"a\xF4\x90\x80\x80", UtfSourceIllegal, u"a", 1},     // above U+10FFFF
        {"a\xED\x41\x41", UtfSourceIllegal, u"a", 1},         // lead expecting a continuation
        {"a\xF8\x88\x80\x80\x80", UtfSourceIllegal, u"a", 1}, // old 5-byte form
        {"a\xC3z", UtfSourceIllegal, u"a", 1},
    };
    // Strict and lenient flags must give the same result on every row, so UTF-8 decoding does not
    // depend on the flag.
    for (const int flags : {0, 1})
    {
        for (const Utf8To16Case& c : cases)
        {
            char16_t buffer[16] = {};
            const char* source = c.source.data();
            char16_t* target = buffer;
            // buffer + 16 counts char16_t units, so the target has room for 16 of them.
            EXPECT_EQ(ConvertUtf8ToUtf16(&source, source + c.source.size(), &target, buffer + 16, flags),
                      c.result)
                << c.source;
            EXPECT_EQ(std::u16string(buffer, target), c.written) << c.source;
            EXPECT_EQ(static_cast<size_t>(source - c.source.data()), c.consumed) << c.source;
        }
    }
}

TEST(UtfConversionTest, Utf8ToUtf16LeavesTheCursorOnASequenceThatDidNotFit)
{
    const std::string source = "a\xF0\x9F\x98\x80";
    char16_t buffer[4];
    const char* cursor = source.data();
    char16_t* target = buffer;
    // Room for two units: "a" takes one and the emoji needs a pair, so the converter writes
    // neither half and leaves both cursors before it.
    EXPECT_EQ(ConvertUtf8ToUtf16(&cursor, source.data() + source.size(), &target, buffer + 2, 1),
              UtfTargetExhausted);
    EXPECT_EQ(cursor, source.data() + 1);
    EXPECT_EQ(target, buffer + 1);
}

// Each ill-formed sequence becomes one U+FFFD, as far as it could have been well-formed, and the
// rest of the text is kept.
TEST(UtfConversionTest, ReplacingConversionKeepsTheWholeText)
{
    // A byte is replaced on its own when the byte after it can never continue it. For example, E0
    // may only be followed by A0 to BF, so "\xE0\x80\xAF" is replaced byte by byte: three U+FFFD.
    // A valid but cut-off prefix such as E2 82 becomes a single U+FFFD.
    const struct
    {
        std::string source;
        std::u16string expected;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", {u'a', 0xE9, 0x20AC, kHigh, kLow, u'z'}},
        {"\xFF"
         "first",
         u"\uFFFDfirst"},
        {"a\x80z", u"a\uFFFDz"},
        {"a\x80\x80z", u"a\uFFFD\uFFFDz"}, // one per stray byte
        {"a\xC0\xAFz", u"a\uFFFD\uFFFDz"}, // overlong: neither byte can start a character
        {"a\xE0\x80\xAFz", u"a\uFFFD\uFFFD\uFFFDz"},
        {"a\xED\xA0\x80z", u"a\uFFFD\uFFFD\uFFFDz"}, // encoded surrogate
        {"a\xF4\x90\x80\x80z", u"a\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"a\xE2\x82z", u"a\uFFFDz"},   // a cut-off sequence is one character
        {"a\xF0\x9F\x98", u"a\uFFFD"}, // ... also at the end
        {"a\xC3z\xC3\xA9", u"a\uFFFDz\u00e9"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        // Takes and returns whole strings, so the row with an embedded NUL checks that the length,
        // not a terminator, bounds the input.
        EXPECT_EQ(Utf8ToUtf16Replacing(c.source), c.expected);
    }
}

TEST(UtfConversionTest, Utf32Conversions)
{
    // Mixes a lone surrogate, an astral character and a value above U+10FFFF to show how each
    // target handles them.
    const std::u32string lenientSource = {U'a', 0xD800, 0x1F600, 0x110000, U'z'};

    char16_t wide[16];
    const char32_t* source = lenientSource.data();
    char16_t* wideEnd = wide;
    // Lenient: both the surrogate and the out-of-range value become U+FFFD, and the run goes on to
    // "z".
    EXPECT_EQ(ConvertUtf32ToUtf16(&source, source + lenientSource.size(), &wideEnd, wide + 16, 1),
              UtfConversionOk);
    EXPECT_EQ(std::u16string(wide, wideEnd), (std::u16string{u'a', 0xFFFD, kHigh, kLow, 0xFFFD, u'z'}));

    source = lenientSource.data();
    wideEnd = wide;
    // Strict: the lone surrogate at index 1 stops the run with the cursor on it.
    EXPECT_EQ(ConvertUtf32ToUtf16(&source, source + lenientSource.size(), &wideEnd, wide + 16, 0),
              UtfSourceIllegal);
    EXPECT_EQ(source, lenientSource.data() + 1);

    // To UTF-8: surrogates pass when lenient; a value above U+10FFFF is written as U+FFFD and ends
    // the run.
    char bytes[32];
    char* bytesEnd = bytes;
    source = lenientSource.data();
    EXPECT_EQ(ConvertUtf32ToUtf8(&source, source + lenientSource.size(), &bytesEnd, bytes + 32, 1),
              UtfSourceIllegal);
    EXPECT_EQ(std::string(bytes, bytesEnd), "a\xED\xA0\x80\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // The cursor ends on "z": the value at index 3 was consumed and written as U+FFFD, and
    // conversion stopped right after it.
    EXPECT_EQ(source, lenientSource.data() + 4);

    bytesEnd = bytes;
    source = lenientSource.data();
    EXPECT_EQ(ConvertUtf32ToUtf8(&source, source + lenientSource.size(), &bytesEnd, bytes + 32, 0),
              UtfSourceIllegal);
    // Strict mode stops at the surrogate before writing anything for it.
    EXPECT_EQ(std::string(bytes, bytesEnd), "a");

    // And back again.
    const std::string utf8 = "a\xF0\x9F\x98\x80\xC3\xA9";
    char32_t wide32[8];
    const char* cursor = utf8.data();
    char32_t* out = wide32;
    EXPECT_EQ(ConvertUtf8ToUtf32(&cursor, cursor + utf8.size(), &out, wide32 + 8, 1), UtfConversionOk);
    EXPECT_EQ(std::u32string(wide32, out), (std::u32string{U'a', 0x1F600, 0xE9}));

    const std::u16string pairs = {u'a', kHigh, kLow, kLow};
    const char16_t* units = pairs.data();
    out = wide32;
    // The trailing unpaired low surrogate passes through as its own value under lenient flags.
    EXPECT_EQ(ConvertUtf16ToUtf32(&units, units + pairs.size(), &out, wide32 + 8, 1), UtfConversionOk);
    EXPECT_EQ(std::u32string(wide32, out), (std::u32string{U'a', 0x1F600, kLow}));
    units = pairs.data();
    out = wide32;
    // Room for two values: "a" and U+1F600 fit, the stray low surrogate does not, so the cursor
    // stops on it at index 3.
    EXPECT_EQ(ConvertUtf16ToUtf32(&units, units + pairs.size(), &out, wide32 + 2, 1), UtfTargetExhausted);
    EXPECT_EQ(units, pairs.data() + 3);
}

TEST(UtfConversionTest, LegalitySequences)
{
    struct Case
    {
        std::string bytes;
        bool legal;
    };
    // The boundaries of each UTF-8 length: C1 is overlong, E0 needs a second byte from A0 up, ED
    // must stay below A0 (surrogates), F0 needs at least 90, F4 at most 8F, and F5 never leads.
    const Case cases[] = {
        {"a", true},
        {"\x7F", true},
        {"\x80", false},
        {"\xC1\xBF", false},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xC2\x7F", false},
        {"\xE0\x9F\xBF", false},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x82\x41", false},
    };
    for (const Case& c : cases)
    {
        // The same rows are checked by all three legality functions: IsLegalUtf8 takes a pointer
        // and a length, IsLegalUtf8Sequence a pointer range.
        EXPECT_EQ(IsLegalUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.legal) << c.bytes;
        EXPECT_EQ(IsLegalUtf8Sequence(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.legal) << c.bytes;
        // A whole text: the sequence between plain ASCII.
        EXPECT_EQ(IsWellFormedUtf8("a" + c.bytes + "z"), c.legal) << c.bytes;
    }
    const std::string euro = "\xE2\x82\xAC";
    // A truncated final sequence makes the whole text ill-formed.
    EXPECT_FALSE(IsWellFormedUtf8(euro.substr(0, 2)));
    // An embedded NUL byte is legal UTF-8.
    EXPECT_TRUE(IsWellFormedUtf8(std::string_view("a\0b", 3)));
    EXPECT_FALSE(IsLegalUtf8Sequence(euro.data(), euro.data() + 2)); // runs past the end
    EXPECT_FALSE(IsLegalUtf8(euro.data(), 5));
    // A null pointer is refused rather than read.
    EXPECT_FALSE(IsLegalUtf8(nullptr, 1));
}

TEST(UtfConversionTest, ConversionsAreLenient)
{
    // Queried twice to check that repeated calls give the same value, 0, which
    // IsLenientUtfConversion reports as lenient.
    EXPECT_EQ(GetStrictUtfConversion(), 0);
    EXPECT_EQ(GetStrictUtfConversion(), 0);
    EXPECT_TRUE(IsLenientUtfConversion());
}

} // namespace
