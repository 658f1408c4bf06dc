#pragma once

// MD5 (RFC 1321). The seed offsets the initial state; seed 0 gives standard MD5, which is what every
// user of the class wants.

#include "foundation/codecs/CDigest.h"

#include <cstdint>

class CMd5Digest : public CDigest
{
public:
    static constexpr int kDigestSize = 16;

    explicit CMd5Digest(std::uint32_t seed = 0);

    // The lower-case hex MD5 of a text: how the program names files after URLs and keys.
    static CUtf8String HexOf(const CUtf8String& text);

    int CopyDigest(unsigned char* out, int offset, int length) override;
    const unsigned char* DigestString(const char* text) override;
    const unsigned char* Final() override;
    int GetDigestSize() const override { return kDigestSize; }
    void Reset() override;
    bool GetHexDigest(CUtf8String& out) const override;
    void Update(const unsigned char* buffer, int offset, int length) override;
    void Update(const char* text) override;
    void Update(unsigned char byte) override;

private:
    void Absorb(const unsigned char* bytes, std::uint32_t length);
    void Transform(const unsigned char* block);

    std::uint32_t m_bitCount[2]; // low word first
    std::uint32_t m_state[4];    // A, B, C, D
    unsigned char m_block[64];
    unsigned char m_digest[kDigestSize];
    std::uint32_t m_seed;
    bool m_finished;
};
