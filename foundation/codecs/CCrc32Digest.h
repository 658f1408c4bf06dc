#pragma once

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), table driven.

#include "foundation/codecs/CDigest.h"

#include <cstdint>

class CCrc32Digest : public CDigest
{
public:
    static constexpr int kDigestSize = 4;

    CCrc32Digest();

    // Copies the register's bytes in memory order.
    int CopyDigest(unsigned char* out, int offset, int length) override;
    const unsigned char* DigestString(const char* text) override;
    // The finished register (its bytes in memory order).
    const unsigned char* Final() override;
    int GetDigestSize() const override { return kDigestSize; }
    void Reset() override;
    // Eight hex digits of the register, most significant first.
    bool GetHexDigest(CUtf8String& out) const override;
    void Update(const unsigned char* buffer, int offset, int length) override;
    void Update(const char* text) override;
    void Update(unsigned char byte) override;

private:
    std::uint32_t m_register;
    bool m_finished;
};
