/*
 * Checks the digest classes and the Base64 codec against published test vectors and against each
 * other. MD5 and CRC-32 share the CDigest interface: Update feeds bytes, Final completes the
 * message, DigestString does both in one call, and Hex reads the result as lowercase hex. The
 * tests pin down state handling: a second Final keeps the finished digest, while Update after
 * Final or another DigestString starts a new message. Base64 is tested in string form, where
 * CUtf8String ends text at the first NUL, and in file form, which keeps binary bytes.
 */
#include "foundation/codecs/Base64.h"
#include "foundation/codecs/CCrc32Digest.h"
#include "foundation/codecs/CMd5Digest.h"
#include "foundation/files/CDiskFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Fails the calling test if GetHexDigest reports no digest, then returns the hex text.
std::string Hex(CDigest& digest)
{
    CUtf8String hex;
    EXPECT_TRUE(digest.GetHexDigest(hex));
    return hex.GetString();
}

TEST(Md5DigestTest, Rfc1321TestSuite)
{
    const struct
    {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
    {
        // Seed 0 gives plain MD5, as the RFC vectors confirm; the seed test below shows other
        // seeds differ.
        CMd5Digest md5(0);
        md5.DigestString(c.text);
        EXPECT_EQ(Hex(md5), c.hex) << '"' << c.text << '"';
    }
}

TEST(Md5DigestTest, PiecewiseUpdatesAcrossBlocksMatchOneMessage)
{
    // A million 'a' fed in uneven pieces through every Update form: offsets, block boundaries and
    // single bytes all land in the right place.
    std::string block(997, 'a');
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    CMd5Digest md5;
    size_t fed = 0;
    for (int piece = 1; fed < 1000000; piece = piece % 130 + 7)
    {
        // The last piece is clipped so exactly one million bytes are fed.
        int length = static_cast<int>(std::min<size_t>(static_cast<size_t>(piece), 1000000 - fed));
        md5.Update(bytes, 3, length);
        fed += static_cast<size_t>(length);
    }
    md5.Final();
    EXPECT_EQ(Hex(md5), "7707d6ae4e027c70eea2a935c2296f21");

    // Mixes the string and single-byte Update forms; together they must equal MD5("abc").
    CMd5Digest mixed;
    mixed.Update("ab");
    mixed.Update(static_cast<unsigned char>('c'));
    mixed.Final();
    EXPECT_EQ(Hex(mixed), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5DigestTest, SeedChangesTheDigest)
{
    CMd5Digest seeded(1);
    seeded.DigestString("abc");
    EXPECT_NE(Hex(seeded), "900150983cd24fb0d6963f7d28e17f72");
    // The seed changes the output but not the reported algorithm name.
    EXPECT_EQ(seeded.GetAlgorithmName().GetString(), std::string("MD5"));
}

TEST(DigestTest, SecondFinalKeepsTheDigestOfTheData)
{
    CMd5Digest md5;
    CCrc32Digest crc;
    const struct
    {
        CDigest* digest;
        const char* hex;
    } cases[] = {
        {&md5, "900150983cd24fb0d6963f7d28e17f72"},
        {&crc, "352441c2"},
    };
    for (const auto& c : cases)
    {
        c.digest->DigestString("abc");
        c.digest->Final();
        EXPECT_EQ(Hex(*c.digest), c.hex);

        // CopyDigest runs Final once more; the bytes are still those of "abc".
        unsigned char copy[20] = {};
        int size = c.digest->GetDigestSize();
        EXPECT_EQ(c.digest->CopyDigest(copy, 2, 64), size);
        // Final returns the digest bytes; comparing them with the copy shows CopyDigest wrote at
        // offset 2.
        EXPECT_EQ(0, std::memcmp(copy + 2, c.digest->Final(), static_cast<size_t>(size)));
        EXPECT_EQ(Hex(*c.digest), c.hex);
    }
}

TEST(DigestTest, UpdateAfterFinalStartsANewMessage)
{
    CMd5Digest md5;
    // DigestString already finalised "abc", so the following Update begins a fresh message and the
    // result is MD5("a").
    md5.DigestString("abc");
    md5.Update("a");
    md5.Final();
    EXPECT_EQ(Hex(md5), "0cc175b9c0f1b6a831c399e269772661");
    md5.DigestString("");
    EXPECT_EQ(Hex(md5), "d41d8cd98f00b204e9800998ecf8427e");

    CCrc32Digest crc;
    crc.DigestString("abc");
    // The second DigestString replaces the first message, so the digest is the CRC-32 check value
    // of "123456789".
    crc.DigestString("123456789");
    EXPECT_EQ(Hex(crc), "cbf43926");
}

TEST(Crc32DigestTest, CheckValueAndReset)
{
    CCrc32Digest crc;
    crc.DigestString("123456789");
    EXPECT_EQ(Hex(crc), "cbf43926");
    EXPECT_EQ(crc.GetDigestSize(), 4);

    crc.Reset();
    crc.Final();
    // A reset CRC finalised with no data yields zero.
    EXPECT_EQ(Hex(crc), "00000000");

    crc.Reset();
    const unsigned char digits[] = "xx123456789";
    // Offset 2 skips the "xx" prefix, so only the nine digits are hashed.
    crc.Update(digits, 2, 9);
    crc.Final();
    EXPECT_EQ(Hex(crc), "cbf43926");
}

std::string Encode(const std::string& text)
{
    // Passing c_str ends the text at its first NUL, which is why string tests avoid NUL bytes.
    return Base64Encode(CUtf8String(text.c_str())).GetString();
}

// Every encoded line, the last included, ends in CRLF; empty input gives empty output with no line
// end.
TEST(Base64Test, Rfc4648VectorsWithLineEnds)
{
    const struct
    {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg==\r\n"},
        {"fo", "Zm8=\r\n"},
        {"foo", "Zm9v\r\n"},
        {"foob", "Zm9vYg==\r\n"},
        {"fooba", "Zm9vYmE=\r\n"},
        {"foobar", "Zm9vYmFy\r\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Encode(c.plain), c.encoded);
        CUtf8String encoded(c.encoded);
        CUtf8String decoded;
        EXPECT_TRUE(Base64Decode(encoded, decoded));
        EXPECT_STREQ(decoded.GetString(), c.plain);
    }
}

TEST(Base64Test, LinesHoldSeventyTwoCharacters)
{
    // 54 bytes encode to exactly 72 characters plus CRLF, 74 in all; one byte more starts a second
    // line "eA==" plus CRLF, giving 80.
    std::string full = Encode(std::string(54, 'x'));
    ASSERT_EQ(full.size(), 74u);
    EXPECT_EQ(full.substr(72), "\r\n");

    std::string longer = Encode(std::string(55, 'x'));
    EXPECT_EQ(longer.size(), 74u + 6u);
    EXPECT_EQ(longer.substr(0, 74), full);
    EXPECT_EQ(longer.substr(74), "eA==\r\n");
}

TEST(Base64Test, DecoderSkipsLineBreaksAndStrayCharacters)
{
    const struct
    {
        const char* encoded;
        const char* plain;
    } cases[] = {
        {"YW\r\nJj", "abc"},  {"Zm*9v", "foo"}, {"Zm9vYg", "foob"}, // unpadded final group of two
        {"Zm9vYmE", "fooba"},                                       // and of three
        {"Zm9vY", "foo"},                                           // a lone final character gives nothing
        {"YQBi", "a"},                                              // decoded text ends at its first NUL
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(Base64Decode(CUtf8String(c.encoded)).GetString(), c.plain) << c.encoded;
    }

    // Base64Decode edits its input in place, removing the CRLFs.
    CUtf8String input("YW\r\nJj\r\n");
    CUtf8String output;
    Base64Decode(input, output);
    EXPECT_STREQ(input.GetString(), "YWJj"); // line breaks removed from the input itself
}

TEST(Base64Test, RoundTripOfEveryNonNulByte)
{
    std::string text;
    // Three passes over bytes 1-255 give 765 bytes, enough to span several 72-character lines.
    for (int round = 0; round < 3; ++round)
    {
        for (int c = 1; c < 256; ++c)
        {
            text.push_back(static_cast<char>(c));
        }
    }
    EXPECT_EQ(Base64Decode(Base64Encode(CUtf8String(text.c_str()))).GetString(), text);
}

TEST(Base64Test, FileFormsKeepBinaryBytesAndLineLayout)
{
    quenlark::test::TempDir dir;
    std::string binary;
    for (int i = 0; i < 5000; ++i)
    {
        // 37 is odd, so i*37 mod 256 visits all 256 values every 256 steps, NUL included.
        binary.push_back(static_cast<char>((i * 37) % 256)); // NUL bytes included
    }
    CDiskFile plain(dir.Write("plain.bin", binary).c_str());
    CDiskFile encoded(dir.File("encoded.txt").c_str());
    CDiskFile decoded(dir.File("decoded.bin").c_str());
    ASSERT_TRUE(Base64EncodeFile(plain, encoded));
    // Each output is closed before it is read back, so its writes are complete first.
    encoded.Close();
    ASSERT_TRUE(Base64DecodeFile(encoded, decoded));
    decoded.Close();
    EXPECT_EQ(quenlark::test::ReadFileText(dir.File("decoded.bin")), binary);

    // Without NUL bytes the file encoding equals the text encoding, chunk seams and all.
    std::string text(5000, 'q');
    CDiskFile textFile(dir.Write("text.txt", text).c_str());
    CDiskFile textEncoded(dir.File("text.b64").c_str());
    ASSERT_TRUE(Base64EncodeFile(textFile, textEncoded));
    textEncoded.Close();
    EXPECT_EQ(quenlark::test::ReadFileText(dir.File("text.b64")), Encode(text));
}

} // namespace
