#pragma once

// Parsers of separated number lists such as "1, 2,3". Each piece between separators contributes
// the run of digits after its leading white space (the floating kinds also take "+-.Ee"); a sign
// or fraction ends an integer run. When exactly one number was collected and a piece without a
// number follows, the list starts again. The result is true when the list is not empty.
// Digit runs longer than kMaxNumberToken bytes are not numbers; integers saturate at their limits.

#include <list>

constexpr unsigned kMaxNumberToken = 63;

bool ParseIntList(const char* text, char separator, std::list<int>& values);
bool ParseLongList(const char* text, char separator, std::list<long>& values);
bool ParseFloatList(const char* text, char separator, std::list<float>& values);
bool ParseDoubleList(const char* text, char separator, std::list<double>& values);

// Heap arrays (released by the caller with free) of exactly *count values; null with *count 0
// when the text holds no number.
int* ParseIntArray(const char* text, char separator, int* count);
long* ParseLongArray(const char* text, char separator, int* count);
float* ParseFloatArray(const char* text, char separator, int* count);
double* ParseDoubleArray(const char* text, char separator, int* count);
