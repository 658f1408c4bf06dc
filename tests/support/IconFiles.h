#pragma once

// Icon files (.ico) for tests that show site icons: one 16-pixel image of one opaque colour.

#include <cstdint>
#include <string>

namespace quenlark::test
{

inline std::string IconFileBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    constexpr std::uint32_t kSize = 16;
    constexpr std::uint32_t kPixels = kSize * kSize * 4;
    constexpr std::uint32_t kMask = kSize * 4; // one bit per pixel, rows padded to 4 bytes
    constexpr std::uint32_t kImage = 40 + kPixels + kMask;
    std::string file;
    const auto put = [&file](std::uint32_t value, int bytes) {
        for (int n = 0; n < bytes; ++n)
            file.push_back(static_cast<char>((value >> (8 * n)) & 0xFF));
    };
    put(0, 2);     // reserved
    put(1, 2);     // an icon
    put(1, 2);     // one image
    put(kSize, 1); // width
    put(kSize, 1); // height
    put(0, 2);     // no palette
    put(1, 2);     // planes
    put(32, 2);    // bits per pixel
    put(kImage, 4);
    put(22, 4); // where the image starts
    put(40, 4); // bitmap header: its size, width, twice the height (colour and mask rows)
    put(kSize, 4);
    put(kSize * 2, 4);
    put(1, 2);
    put(32, 2);
    file.append(4 * 6, '\0'); // no compression, sizes and colour counts
    for (std::uint32_t n = 0; n < kSize * kSize; ++n)
    {
        file.push_back(static_cast<char>(blue));
        file.push_back(static_cast<char>(green));
        file.push_back(static_cast<char>(red));
        file.push_back(static_cast<char>(0xFF));
    }
    file.append(kMask, '\0');
    return file;
}

} // namespace quenlark::test
