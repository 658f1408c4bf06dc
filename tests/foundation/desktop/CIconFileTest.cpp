/*
 * Builds icon files byte by byte, writes them to a temporary directory and checks how CIconFile
 * loads, decodes and rejects them. Picture describes an image top row first; BuildDib turns it
 * into a 40-byte bitmap header, palette, padded colour rows and a 1-bit mask, bottom row first;
 * BuildIcon adds the file header and a 16-byte directory entry per image; PngHeader builds only
 * the start of a PNG stream. The tests cover directory and pointer layout, RGBA output with
 * transparency for each bit depth, PNG and 16-bit entries that are listed but not decoded, and the
 * error text for each malformed file.
 */
#include "foundation/desktop/CIconFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using quenlark::test::TempDir;

// Stores the low 16 bits little-endian; the upper bits of value are ignored.
void PutU16(std::string& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::size_t at, std::uint32_t value)
{
    // Little-endian: low half first, then high half.
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

// An image as the test describes it: rows top first; a pixel is a palette index, 0xRRGGBB (24 bits)
// or 0xAARRGGBB (32 bits); mask bit set means transparent.
struct Picture
{
    int width;
    int height;
    int bitsPerPixel;
    std::vector<std::uint32_t> palette; // 0xRRGGBB entries
    // Indexed pixels[y][x], top row first; BuildDib writes them bottom row first.
    std::vector<std::vector<std::uint32_t>> pixels;
    std::vector<std::vector<bool>> mask;
    // When false, BuildDib emits no mask rows at all; an empty mask with this true emits all-zero,
    // opaque mask rows.
    bool withMask = true;
};

// The image data of an icon entry: info header, palette, colour rows and mask rows, bottom row first.
std::string BuildDib(const Picture& picture)
{
    std::string dib(40, '\0');
    PutU32(dib, 0, 40);
    PutU32(dib, 4, static_cast<std::uint32_t>(picture.width));
    // The height field counts colour and mask rows together, hence twice the picture height.
    PutU32(dib, 8, static_cast<std::uint32_t>(picture.height * 2));
    PutU16(dib, 12, 1);
    PutU16(dib, 14, static_cast<std::uint32_t>(picture.bitsPerPixel));
    // Offset 32 holds the count of palette entries actually written.
    PutU32(dib, 32, static_cast<std::uint32_t>(picture.palette.size()));
    // Each entry is stored blue, green, red, then a zero byte.
    for (std::uint32_t colour : picture.palette)
        dib +=
            std::string{char(colour & 0xFF), char((colour >> 8) & 0xFF), char((colour >> 16) & 0xFF), '\0'};
    // Rows are padded to 4 bytes: 3 pixels at 4 bits need 12 bits, (12+31)/32*4 = 4 bytes.
    const std::size_t stride = ((picture.bitsPerPixel * picture.width + 31) / 32) * 4;
    for (int y = picture.height - 1; y >= 0; --y)
    {
        std::string row(stride, '\0');
        for (int x = 0; x < picture.width; ++x)
        {
            const std::uint32_t value = picture.pixels[y][x];
            const int bit = x * picture.bitsPerPixel;
            // Packs the leftmost pixel into the high bits: at 1 bit, x=2 lands at bit 8-1-2 = 5;
            // at 4 bits, x=1 fills the low nibble.
            if (picture.bitsPerPixel < 8)
                row[bit / 8] =
                    static_cast<char>(row[bit / 8] | (value << (8 - picture.bitsPerPixel - bit % 8)));
            // Runs only for 8 bits and up, writing the value little-endian, so 0xRRGGBB becomes B,
            // G, R.
            for (int byte = 0; byte < picture.bitsPerPixel / 8; ++byte)
                row[bit / 8 + byte] = static_cast<char>((value >> (8 * byte)) & 0xFF);
        }
        dib += row;
    }
    if (!picture.withMask)
        return dib;
    const std::size_t maskStride = ((picture.width + 31) / 32) * 4;
    for (int y = picture.height - 1; y >= 0; --y)
    {
        std::string row(maskStride, '\0');
        for (int x = 0; x < picture.width; ++x)
        {
            if (!picture.mask.empty() && picture.mask[y][x])
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        dib += row;
    }
    return dib;
}

Picture Plain(int size, int bitsPerPixel)
{
    // The image is square with all pixels 0; for palette depths the palette holds 2^bits entries
    // of one colour.
    Picture picture{size, size, bitsPerPixel, {}, {}, {}};
    if (bitsPerPixel <= 8)
        picture.palette.assign(std::size_t{1} << bitsPerPixel, 0x336699);
    picture.pixels.assign(size, std::vector<std::uint32_t>(size, 0));
    return picture;
}

// A whole icon file: header, directory and the images in order.
std::string BuildIcon(const std::vector<std::string>& images, std::uint32_t type = 1)
{
    // A 6-byte header plus one 16-byte entry per image; the reserved field and the per-entry width
    // and height bytes stay zero.
    std::string file(6 + 16 * images.size(), '\0');
    PutU16(file, 2, type);
    PutU16(file, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        PutU32(file, 6 + 16 * i + 8, static_cast<std::uint32_t>(images[i].size()));
        // file.size() before appending is exactly where this image will start.
        PutU32(file, 6 + 16 * i + 12, static_cast<std::uint32_t>(file.size()));
        file += images[i];
    }
    return file;
}

std::string PngHeader(std::uint32_t width, std::uint32_t height)
{
    // The PNG signature, then the first chunk's big-endian length 13 and type IHDR.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (std::uint32_t value : {width, height})
        png += std::string{char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF),
                           char(value & 0xFF)};
    // Bit depth 8 and colour type 6 end the bytes written; the rest of the IHDR chunk is left out.
    return png + std::string("\x08\x06\0\0\0", 5);
}

class CIconFileTest : public testing::Test
{
protected:
    // Uses the static Load form, which reports the failure text through error.
    std::unique_ptr<CIconBlock> Load(const std::string& bytes, std::u16string& error)
    {
        CDiskFile file(m_dir.Write("icons.ico", bytes).c_str());
        return CIconFile::Load(file, error);
    }

    CIconFile Open(const std::string& bytes)
    {
        CDiskFile file(m_dir.Write("icons.ico", bytes).c_str());
        return CIconFile(file);
    }

    TempDir m_dir;
};

TEST_F(CIconFileTest, ReadsEveryImageOfAValidFile)
{
    CDiskFile file(
        m_dir.Write("icons.ico", BuildIcon({BuildDib(Plain(16, 4)), BuildDib(Plain(32, 32))})).c_str());
    CIconFile icon(file);
    // Loading must close the file it was given.
    EXPECT_FALSE(file.IsOpen()) << "closed after loading";
    ASSERT_NE(icon.GetBlock(), nullptr);
    EXPECT_EQ(icon.GetBlock()->fileName, u"icons.ico");
    EXPECT_EQ(icon.GetBlock()->imageCount, 2u);
    const CIconImage& small = icon.GetBlock()->images[0];
    EXPECT_EQ(small.colourCount, 4);
    EXPECT_EQ(small.bitmapHeader, small.imageData);
    // The colour rows follow the 40-byte header and 16 palette entries of 4 bytes each.
    EXPECT_EQ(small.colourBits, small.imageData + 40 + 16 * 4);
    // A 16-pixel row at 4 bits takes 8 bytes, so the mask starts 16 rows of 8 bytes later.
    EXPECT_EQ(small.maskBits, small.colourBits + 8 * 16);

    EXPECT_TRUE(icon.HasIconSize(16));
    EXPECT_TRUE(icon.HasIconSize(32));
    EXPECT_FALSE(icon.HasIconSize(48));
    EXPECT_EQ(icon.GetIcon(48), nullptr);
    const std::unique_ptr<CIconBitmap> bitmap = icon.GetIcon(32);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 32);
    EXPECT_EQ(bitmap->rgba.size(), 32u * 32u * 4u);
}

TEST_F(CIconFileTest, DecodesEachBitDepthWithItsTransparency)
{
    const std::vector<std::vector<bool>> mask = {{false, false, true}, {true, false, false}};
    // Five entries, so index 200 in the 8-bit case lies outside the palette and decodes as opaque
    // black.
    const std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case
    {
        const char* what;
        Picture picture;
        std::vector<std::uint32_t> expected; // 0xRRGGBBAA, rows top first
    };
    // Expected values follow the two mask rows: set bits give alpha 0 at 1, 4, 8 and 24 bits and
    // in 32 bits when every alpha byte is zero; once any alpha byte is non-zero, the pixel's own
    // alpha is used and the mask does not affect it.
    const Case cases[] = {
        {"1 bit",
         {3, 2, 1, {0x000000, 0xFFFFFF}, {{1, 0, 1}, {0, 1, 0}}, mask},
         {0xFFFFFFFF, 0x000000FF, 0xFFFFFF00, 0x00000000, 0xFFFFFFFF, 0x000000FF}},
        {"4 bits",
         {3, 2, 4, palette, {{4, 3, 2}, {1, 0, 4}}, mask},
         {0x0000FFFF, 0x00FF00FF, 0xFF000000, 0xFFFFFF00, 0x000000FF, 0x0000FFFF}},
        {"8 bits, short palette",
         {3, 2, 8, palette, {{2, 1, 0}, {3, 4, 200}}, mask},
         {0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0x00FF0000, 0x0000FFFF, 0x000000FF}},
        {"24 bits",
         {3, 2, 24, {}, {{0x123456, 0xABCDEF, 0x010203}, {0xFFFFFF, 0x000000, 0x808080}}, mask},
         {0x123456FF, 0xABCDEFFF, 0x01020300, 0xFFFFFF00, 0x000000FF, 0x808080FF}},
        {"32 bits with alpha",
         {3, 2, 32, {}, {{0x80123456, 0xFFABCDEF, 0x00010203}, {0x10FFFFFF, 0, 0x7F808080}}, mask},
         {0x12345680, 0xABCDEFFF, 0x01020300, 0xFFFFFF10, 0x00000000, 0x8080807F}},
        {"32 bits without alpha",
         {3, 2, 32, {}, {{0x123456, 0xABCDEF, 0x010203}, {0xFFFFFF, 0, 0x808080}}, mask},
         {0x123456FF, 0xABCDEFFF, 0x01020300, 0xFFFFFF00, 0x000000FF, 0x808080FF}},
        {"32 bits, mask left out",
         {3, 2, 32, {}, {{0x80123456, 0xFF000000, 0}, {0, 0, 0x01000000}}, {}, false},
         {0x12345680, 0x000000FF, 0x00000000, 0x00000000, 0x00000000, 0x00000001}},
    };
    for (const Case& c : cases)
    {
        // Icons are looked up by square size: a third row repeats the second.
        Picture square = c.picture;
        square.height = square.width = 3;
        // Only the first six expected pixels are checked, so the copied row's values do not
        // matter.
        square.pixels.push_back(c.picture.pixels.back());
        if (!square.mask.empty())
            square.mask.push_back(std::vector<bool>(3, false));
        CIconFile icon = Open(BuildIcon({BuildDib(square)}));
        const std::unique_ptr<CIconBitmap> bitmap = icon.GetIcon(3);
        ASSERT_NE(bitmap, nullptr) << c.what;
        ASSERT_EQ(bitmap->rgba.size(), 3u * 3u * 4u) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            const std::uint8_t* p = &bitmap->rgba[i * 4];
            // Packs the R, G, B, A bytes into 0xRRGGBBAA to compare with the table.
            const std::uint32_t actual = (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            EXPECT_EQ(actual, c.expected[i]) << c.what << ", pixel " << i;
        }
    }
}

TEST_F(CIconFileTest, PngAndSixteenBitImagesAreKeptButNotDecoded)
{
    // The PNG entry is recognised by its header, the 16-bit one by its bit count; both still count
    // for HasIconSize but GetIcon returns null, while the 8-bit image decodes.
    CIconFile icon = Open(BuildIcon(
        {PngHeader(48, 48) + "rest of the stream", BuildDib(Plain(24, 16)), BuildDib(Plain(16, 8))}));
    ASSERT_NE(icon.GetBlock(), nullptr);
    EXPECT_TRUE(icon.GetBlock()->images[0].isPng);
    EXPECT_EQ(icon.GetBlock()->images[0].bitmapHeader, nullptr);
    for (int size : {48, 24})
    {
        EXPECT_TRUE(icon.HasIconSize(size)) << size;
        EXPECT_EQ(icon.GetIcon(size), nullptr) << size;
    }
    EXPECT_NE(icon.GetIcon(16), nullptr);
}

TEST_F(CIconFileTest, RefusesFilesThatDoNotHoldWhatTheySay)
{
    const std::string good = BuildDib(Plain(16, 8));
    const std::string valid = BuildIcon({good});
    // Takes bytes by value, so each case patches its own copy of the valid file.
    auto patched = [](std::string bytes, std::size_t at, std::uint32_t value, bool wide = true) {
        wide ? PutU32(bytes, at, value) : PutU16(bytes, at, value);
        return bytes;
    };
    constexpr std::size_t kEntry = 6;      // the first directory entry
    constexpr std::size_t kImage = 6 + 16; // the first image's data
    struct Case
    {
        const char* what;
        std::string bytes;
        const char16_t* error;
    };
    const Case cases[] = {
        {"cursor file", BuildIcon({good}, 2), u"Error Reading File Header"},
        {"reserved field set", patched(valid, 0, 1, false), u"Error Reading File Header"},
        {"short header", valid.substr(0, 4), u"Error Reading File Header"},
        {"truncated directory", patched(valid, 4, 3, false), u"Error Reading File"},
        {"offset past the end", patched(valid, kEntry + 12, 1u << 20), u"Error Seeking in File"},
        {"size past the end", patched(valid, kEntry + 8, static_cast<std::uint32_t>(good.size()) + 1),
         u"Error Reading File"},
        {"absurd size", patched(valid, kEntry + 8, 0xFFFFFFFFu), u"Error Reading File"},
        {"entries claiming the same bytes",
         [&] {
             // Three entries, one image: each alone fits, together they claim three times the data.
             std::string bytes = BuildIcon({good, good, good}).substr(0, 6 + 16 * 3) + good;
             for (std::size_t i = 0; i < 3; ++i)
                 PutU32(bytes, kEntry + 16 * i + 12, 6 + 16 * 3);
             return bytes;
         }(),
         u"Error Reading File"},
        {"empty image", patched(valid, kEntry + 8, 0), u"Error Converting to Internal Format"},
        {"huge width", patched(valid, kImage + 4, 100000), u"Error Converting to Internal Format"},
        {"negative height", patched(valid, kImage + 8, 0xFFFFFFE0u), u"Error Converting to Internal Format"},
        {"header size past the data", patched(valid, kImage, 100000), u"Error Converting to Internal Format"},
        {"palette past the data", patched(BuildIcon({good.substr(0, 300)}), kImage + 32, 256),
         u"Error Converting to Internal Format"},
        {"colour bits past the data", BuildIcon({good.substr(0, good.size() - 64 - 1)}),
         u"Error Converting to Internal Format"},
        {"mask past the data", BuildIcon({good.substr(0, good.size() - 1)}),
         u"Error Converting to Internal Format"},
        {"unknown bit depth", patched(valid, kImage + 14, 3, false), u"Error Converting to Internal Format"},
        {"compressed bitmap", patched(valid, kImage + 16, 1), u"Error Converting to Internal Format"},
        {"truncated PNG header", BuildIcon({PngHeader(16, 16).substr(0, 20)}),
         u"Error Converting to Internal Format"},
    };
    for (const Case& c : cases)
    {
        std::u16string error;
        // Both the static Load and the constructor must refuse every case, and the constructed
        // object must then answer size and icon queries with false and null.
        EXPECT_EQ(Load(c.bytes, error), nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        CIconFile icon = Open(c.bytes);
        EXPECT_EQ(icon.GetBlock(), nullptr) << c.what;
        EXPECT_FALSE(icon.HasIconSize(16)) << c.what;
        EXPECT_EQ(icon.GetIcon(16), nullptr) << c.what;
    }

    std::u16string error;
    // A missing file fails at opening, before any header is read.
    CDiskFile missing(m_dir.File("missing.ico").c_str());
    EXPECT_EQ(CIconFile::Load(missing, error), nullptr);
    EXPECT_EQ(error, u"Error Opening File for Reading");
}

} // namespace
