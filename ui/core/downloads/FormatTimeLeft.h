#pragma once

// Texts of the BitTorrent window's cells that take more than a format.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

// What the BitTorrent window shows for a quantity without end (a ratio over nothing downloaded, the
// time left at no download rate).
inline constexpr const char* kInfinityText = "INF";

// Seconds as the "Time Left" column shows them: "59.50 s", "2m 5s", "2h 0m", "1d 1h".
CUtf8String FormatTimeLeft(double seconds);

// The time `remaining` bytes take at `bytesPerSecond`: kInfinityText while nothing arrives.
CUtf8String FormatTorrentTimeLeft(double remaining, double bytesPerSecond);

// Uploaded per downloaded byte ("%.2f"), or "INF" when nothing has been downloaded.
CUtf8String FormatShareRatio(std::uint32_t uploaded, std::uint32_t downloaded);
