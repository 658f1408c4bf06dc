/*
 * Exercises the reversible text scrambling and its hex and form-escaping helpers. ScrambleToHex
 * turns each input byte into two hex digits under a 16-bit key, and UnscrambleFromHex must give
 * the bytes back under the same key. The tests sweep several keys over empty, ASCII, multibyte
 * UTF-8 and repetitive texts. HexEncode and HexDecode are checked directly, including odd-length
 * and non-hex input, and UrlEncodeForm is checked against form-encoding rules.
 */
#include "foundation/text/TextScrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(TextScramblerTest, ScrambledHexRoundTrips)
{
    // Includes a multibyte UTF-8 text and a run of identical bytes, so both raw byte handling and
    // the running key are covered.
    const char* texts[] = {"", "a", "password", "caf\xC3\xA9 \xF0\x9F\x98\x80", "aaaaaaaaaaaaaaaa"};
    for (const std::uint16_t key : {0, 1, 0x1234, 0xFFFF})
    {
        for (const char* text : texts)
        {
            CUtf8String hex;
            ASSERT_TRUE(ScrambleToHex(text, hex, key));
            // Two hex digits per input byte: scrambling keeps the byte count unchanged.
            EXPECT_EQ(hex.GetLength(), 2 * std::string(text).size());
            EXPECT_EQ(hex.Find("0123456789ABCDEF"), -1);
            CUtf8String plain;
            ASSERT_TRUE(UnscrambleFromHex(hex.GetString(), plain, key));
            EXPECT_STREQ(plain.GetString(), text) << key;
        }
    }
    // The running key hides repetition, and a wrong key does not give the text back.
    CUtf8String hex;
    ASSERT_TRUE(ScrambleToHex("aaaa", hex, 0x1234));
    // Compares the hex pairs of the first and second byte of "aaaa": equal inputs must scramble
    // differently at different positions.
    EXPECT_NE(std::string(hex.GetString(), 2), std::string(hex.GetString() + 2, 2));
    CUtf8String wrong;
    // The return value is ignored here; only the decoded text matters.
    UnscrambleFromHex(hex.GetString(), wrong, 0x1235);
    EXPECT_STRNE(wrong.GetString(), "aaaa");
}

TEST(TextScramblerTest, HexCodecAndBadInput)
{
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    // Eight digits for four bytes, plus the terminator HexEncode writes.
    char hex[9];
    HexEncode(bytes, hex, 4);
    EXPECT_STREQ(hex, "000FA5FF");
    unsigned char back[4] = {};
    // Decoding accepts lower-case and upper-case digits alike.
    EXPECT_TRUE(HexDecode("000fa5FF", back, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4),
              std::string(reinterpret_cast<const char*>(bytes), 4));
    EXPECT_FALSE(HexDecode("0G", back, 1));
    EXPECT_FALSE(HexDecode("0", back, 1)); // a missing digit, not a read past the end

    CUtf8String out;
    // Three digits cannot form whole bytes and "zz" is not hex, so both are refused.
    EXPECT_FALSE(UnscrambleFromHex("ABC", out, 0));
    EXPECT_FALSE(UnscrambleFromHex("zz", out, 0));
    EXPECT_FALSE(ScrambleToHex(nullptr, out, 0));
}

TEST(TextScramblerTest, FormEscaping)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Spaces become "+", while "/" and non-ASCII bytes are percent-escaped with upper-case digits;
    // "=", "&" and "?" pass through unchanged.
    const Case cases[] = {
        {"a b", "a+b"}, {"/path/x", "%2Fpath%2Fx"}, {"caf\xC3\xA9", "caf%C3%A9"}, {"a=1&b?", "a=1&b?"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        CUtf8String out;
        EXPECT_TRUE(UrlEncodeForm(c.in, out));
        EXPECT_STREQ(out.GetString(), c.out);
    }
}

} // namespace
