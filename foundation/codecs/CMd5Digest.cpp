/*
 * MD5 digest with a seed that offsets its four starting state words; seed 0 leaves them as the
 * constants alone. Absorb buffers input in the 64-byte m_block, runs Transform on each full block
 * and keeps a 64-bit bit count in two words. Final pads the message, appends the count and writes
 * the state little-endian into m_digest. m_finished makes Final repeatable and makes the next
 * Update or DigestString start over through Reset.
 */
#include "foundation/codecs/CMd5Digest.h"

#include <cstdio>
#include <cstring>

namespace
{

// floor(abs(sin(i + 1)) * 2^32), RFC 1321.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline std::uint32_t RotateLeft(std::uint32_t value, int count)
{
    // The counts come from kShift and lie between 4 and 23, so neither shift reaches 32.
    return (value << count) | (value >> (32 - count));
}

void StoreLittleEndian(unsigned char* out, const std::uint32_t* words, int count)
{
    for (int i = 0; i < count; ++i)
    {
        out[4 * i] = static_cast<unsigned char>(words[i]);
        out[4 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(words[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(words[i] >> 24);
    }
}

} // namespace

CMd5Digest::CMd5Digest(std::uint32_t seed) : CDigest("MD5"), m_seed(seed)
{
    std::memset(m_block, 0, sizeof m_block);
    std::memset(m_digest, 0, sizeof m_digest);
    Reset();
}

void CMd5Digest::Reset()
{
    m_bitCount[0] = 0;
    m_bitCount[1] = 0;
    // Each word gets its own multiple of the seed, wrapping modulo 2^32.
    m_state[0] = 0x67452301u + 11u * m_seed;
    m_state[1] = 0xEFCDAB89u + 71u * m_seed;
    m_state[2] = 0x98BADCFEu + 37u * m_seed;
    m_state[3] = 0x10325476u + 97u * m_seed;
    m_finished = false;
}

void CMd5Digest::Transform(const unsigned char* block)
{
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i)
    {
        // Message words are read little-endian whatever the host byte order is.
        words[i] = static_cast<std::uint32_t>(block[4 * i]) |
                   static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    std::uint32_t a = m_state[0];
    std::uint32_t b = m_state[1];
    std::uint32_t c = m_state[2];
    std::uint32_t d = m_state[3];
    for (int i = 0; i < 64; ++i)
    {
        std::uint32_t mixed;
        int index;
        // Each round of 16 steps has its own mixing function and word order: round two starts at
        // word 1 and steps by 5, round three starts at 5 and steps by 3, and round four starts at
        // 0 and steps by 7.
        switch (i / 16)
        {
        case 0:
            mixed = (b & c) | (~b & d);
            index = i;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            index = (5 * i + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            index = (3 * i + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            index = (7 * i) % 16;
            break;
        }
        mixed += a + kSine[i] + words[index];
        // The variables rotate so that the new value lands in b.
        a = d;
        d = c;
        c = b;
        b += RotateLeft(mixed, kShift[i / 16][i % 4]);
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMd5Digest::Absorb(const unsigned char* bytes, std::uint32_t length)
{
    // Bytes already buffered, taken from the bit count: after 70 bytes, 560 bits give (560 >> 3) &
    // 63 = 6.
    std::uint32_t used = (m_bitCount[0] >> 3) & 63;
    std::uint32_t lowBits = length << 3;
    m_bitCount[0] += lowBits;
    // A low word smaller than what was added has wrapped, so a carry goes to the high word; length
    // >> 29 adds the bits of length << 3 that were lost above 32.
    if (m_bitCount[0] < lowBits)
    {
        ++m_bitCount[1];
    }
    m_bitCount[1] += length >> 29;

    std::uint32_t offset = 0;
    std::uint32_t room = 64 - used;
    // Example: with 6 bytes buffered and 130 new, 58 fill the block, one further 64-byte block is
    // transformed straight from the input, and the last 8 are buffered.
    if (length >= room)
    {
        std::memcpy(m_block + used, bytes, room);
        Transform(m_block);
        for (offset = room; offset + 64 <= length; offset += 64)
        {
            Transform(bytes + offset);
        }
        used = 0;
    }
    std::memcpy(m_block + used, bytes + offset, length - offset);
}

void CMd5Digest::Update(const unsigned char* buffer, int offset, int length)
{
    if (buffer == nullptr || offset < 0 || length <= 0)
    {
        return;
    }
    if (m_finished)
    {
        Reset();
    }
    Absorb(buffer + offset, static_cast<std::uint32_t>(length));
}

void CMd5Digest::Update(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    if (m_finished)
    {
        Reset();
    }
    // Texts longer than an int are absorbed in pieces.
    size_t length = std::strlen(text);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    while (length > 0)
    {
        std::uint32_t piece = length > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(length);
        Absorb(bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

void CMd5Digest::Update(unsigned char byte)
{
    if (m_finished)
    {
        Reset();
    }
    Absorb(&byte, 1);
}

const unsigned char* CMd5Digest::Final()
{
    if (m_finished)
    {
        return m_digest;
    }
    unsigned char lengthBytes[8];
    // The count is taken before padding because the padding's Absorb adds to m_bitCount.
    StoreLittleEndian(lengthBytes, m_bitCount, 2);
    std::uint32_t used = (m_bitCount[0] >> 3) & 63;
    // Padding ends 8 bytes short of a block boundary: with 10 bytes buffered, 46 bytes reach 56;
    // with 60, 60 bytes reach 120. The first padding byte is 0x80 and the rest are zero.
    std::uint32_t padding = used < 56 ? 56 - used : 120 - used;
    static constexpr unsigned char kPadding[64] = {0x80};
    Absorb(kPadding, padding);
    Absorb(lengthBytes, 8);
    StoreLittleEndian(m_digest, m_state, 4);
    m_finished = true;
    return m_digest;
}

const unsigned char* CMd5Digest::DigestString(const char* text)
{
    if (m_finished)
    {
        Reset(); // an empty or null text still digests a new, empty message
    }
    Update(text);
    return Final();
}

CUtf8String CMd5Digest::HexOf(const CUtf8String& text)
{
    // Seed 0 is fixed here, so the result does not depend on any other digest's seed.
    CMd5Digest digest(0);
    digest.DigestString(text.GetString());
    CUtf8String hex;
    digest.GetHexDigest(hex);
    return hex;
}

bool CMd5Digest::GetHexDigest(CUtf8String& out) const
{
    char hex[2 * kDigestSize + 1];
    for (int i = 0; i < kDigestSize; ++i)
    {
        // Each call writes two digits and a NUL that the next call overwrites; the final NUL ends
        // the text.
        std::snprintf(hex + 2 * i, 3, "%02x", m_digest[i]);
    }
    return out.Assign(hex) && !out.IsEmpty();
}

int CMd5Digest::CopyDigest(unsigned char* out, int offset, int length)
{
    return CopyFinished(Final(), kDigestSize, out, offset, length);
}
