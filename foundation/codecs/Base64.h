#pragma once

// Base64 (RFC 4648 alphabet, "=" padding) for texts such as stored passwords. Encoded output ends
// every line of at most 72 characters, the last included, with CR LF. The decoder skips every
// character outside the alphabet (line breaks, padding, stray bytes); decoded text ends at the first
// NUL byte because the result is a string. The file forms copy bytes as they are.

#include "foundation/text/CUtf8String.h"

class CDiskFile;

CUtf8String Base64Encode(CUtf8String input);
bool Base64Encode(const CUtf8String& input, CUtf8String& output);
CUtf8String Base64Decode(CUtf8String input);
// Removes CR and LF from `input` itself first.
bool Base64Decode(CUtf8String& input, CUtf8String& output);

// One to three bytes to four characters, "=" for the missing positions.
void Base64EncodeGroup(const unsigned char* in, char* out, int count);
// Four 6-bit values to three bytes.
void Base64DecodeGroup(const unsigned char* in, unsigned char* out);

// From one file into another: `in` is opened for reading, `out` for writing (emptied).
bool Base64EncodeFile(CDiskFile& in, CDiskFile& out);
bool Base64DecodeFile(CDiskFile& in, CDiskFile& out);
