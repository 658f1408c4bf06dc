#pragma once

// In-place byte-order reversal of 16-, 32-, 64- and 128-bit values. The wide forms swap each
// 32-bit word and exchange the words, which reverses all bytes. Null pointers are ignored.

#include <cstdint>

void SwapBytes16(std::uint16_t* value);
void SwapBytes32(std::uint32_t* value);
void SwapBytes64(std::uint64_t* value);
// A 128-bit value as four 32-bit words in memory order.
void SwapBytes128(std::uint32_t (*value)[4]);
