/*
 * Reverses byte order in place with the compiler's byte-swap builtins; the 128-bit form reverses
 * each of its four words and then the order of the words.
 */
#include "foundation/codecs/ByteOrder.h"

#include <utility>

void SwapBytes16(std::uint16_t* value)
{
    if (value != nullptr)
        *value = __builtin_bswap16(*value);
}

void SwapBytes32(std::uint32_t* value)
{
    if (value != nullptr)
        *value = __builtin_bswap32(*value);
}

void SwapBytes64(std::uint64_t* value)
{
    if (value != nullptr)
        *value = __builtin_bswap64(*value);
}

void SwapBytes128(std::uint32_t (*value)[4])
{
    if (value == nullptr)
        return;
    std::uint32_t* words = *value;
    for (int i = 0; i < 4; ++i)
        words[i] = __builtin_bswap32(words[i]);
    std::swap(words[0], words[3]);
    std::swap(words[1], words[2]);
}
