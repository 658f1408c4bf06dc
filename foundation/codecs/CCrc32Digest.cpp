/*
 * CRC-32 digest driven by a 256-entry table that is computed at compile time. The register starts
 * as all ones, and each byte folds in through one table lookup. Final inverts the register once,
 * guarded by m_finished, so repeated calls return the same value, and the next Update or
 * DigestString resets first. The digest bytes are the register's own bytes in memory order.
 */
#include "foundation/codecs/CCrc32Digest.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace
{

// The standard table, fixed at compile time.
constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
        {
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();
// These three entries pin the table's values at compile time, so a change to MakeTable that alters
// them fails the build.
static_assert(kTable[1] == 0x77073096u && kTable[2] == 0xEE0E612Cu && kTable[3] == 0x990951BAu);

} // namespace

CCrc32Digest::CCrc32Digest() : CDigest("CRC32"), m_register(0xFFFFFFFFu), m_finished(false) {}

void CCrc32Digest::Reset()
{
    m_register = 0xFFFFFFFFu;
    m_finished = false;
}

void CCrc32Digest::Update(const unsigned char* buffer, int offset, int length)
{
    if (buffer == nullptr || offset < 0 || length <= 0)
    {
        return;
    }
    if (m_finished)
    {
        Reset();
    }
    const unsigned char* bytes = buffer + offset;
    for (int i = 0; i < length; ++i)
    {
        // The register's low byte XOR the input byte selects the entry, and the register shifts
        // right because the polynomial is reflected.
        m_register = (m_register >> 8) ^ kTable[(m_register ^ bytes[i]) & 0xFF];
    }
}

void CCrc32Digest::Update(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    if (m_finished)
    {
        Reset();
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        m_register = (m_register >> 8) ^ kTable[(m_register ^ *p) & 0xFF];
    }
}

void CCrc32Digest::Update(unsigned char byte)
{
    Update(&byte, 0, 1);
}

const unsigned char* CCrc32Digest::Final()
{
    if (!m_finished)
    {
        m_register = ~m_register;
        m_finished = true;
    }
    return reinterpret_cast<const unsigned char*>(&m_register);
}

const unsigned char* CCrc32Digest::DigestString(const char* text)
{
    if (m_finished)
    {
        Reset();
    }
    Update(text);
    return Final();
}

bool CCrc32Digest::GetHexDigest(CUtf8String& out) const
{
    char hex[9];
    // "%08x" keeps leading zeros, so the text is always eight digits.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(m_register));
    return out.Assign(hex) && !out.IsEmpty();
}

int CCrc32Digest::CopyDigest(unsigned char* out, int offset, int length)
{
    return CopyFinished(Final(), kDigestSize, out, offset, length);
}
