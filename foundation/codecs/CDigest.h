#pragma once

// Common interface of the message digests (MD5 for cache and item keys, CRC-32 for short hex tags).
//
// Finishing is idempotent: a second Final, or CopyDigest after DigestString, returns the same digest
// instead of padding again. Update after Final starts a new message, as if Reset had been called,
// so an object reused without Reset digests the new data alone.

#include "foundation/text/CUtf8String.h"

#include <cstring>

class CDigest
{
public:
    explicit CDigest(const char* algorithmName) : m_algorithmName(algorithmName) {}
    virtual ~CDigest() = default;

    // Runs Final and copies min(length, digest size) digest bytes to out + offset; the count copied.
    virtual int CopyDigest(unsigned char* out, int offset, int length) = 0;
    // Update with the text (without its NUL), then Final.
    virtual const unsigned char* DigestString(const char* text) = 0;
    virtual const unsigned char* Final() = 0;
    virtual int GetDigestSize() const = 0;
    virtual void Reset() = 0;
    // Lower-case hex of the finished digest.
    virtual bool GetHexDigest(CUtf8String& out) const = 0;
    virtual void Update(const unsigned char* buffer, int offset, int length) = 0;
    virtual void Update(const char* text) = 0;
    virtual void Update(unsigned char byte) = 0;

    // "MD5" or "CRC32".
    const CUtf8String& GetAlgorithmName() const { return m_algorithmName; }

protected:
    // The copy rule of CopyDigest over a finished digest of `size` bytes.
    static int CopyFinished(const unsigned char* digest, int size, unsigned char* out, int offset, int length)
    {
        if (out == nullptr || offset < 0 || length <= 0)
            return 0;
        const int count = length < size ? length : size;
        std::memcpy(out + offset, digest, static_cast<size_t>(count));
        return count;
    }

    CUtf8String m_algorithmName;
};
