// Build tool: turns the pixel art of icons.txt into PNG strips (one image after the other, left to
// right) in the program folder's resources.
//
// Usage: MakeImages <icons.txt> <output folder>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Pixel = std::uint32_t; // 0xRRGGBBAA
using Image = std::vector<std::string>;

// One output PNG: name becomes the file name before ".png", size is both the side of each square
// image and the strip's height, and images lists image names in left-to-right order.
struct Strip
{
    std::string name;
    int size = 16;
    std::vector<std::string> images;
};

// Returns 1 so that main can hand it straight back as the exit status; WritePng compares it with 0
// to turn the same call into false.
int Fail(const std::string& text)
{
    std::fprintf(stderr, "MakeImages: %s\n", text.c_str());
    return 1;
}

// Writes most significant byte first, as PNG needs for lengths, CRCs and header fields; a Pixel
// 0xRRGGBBAA therefore lands as the bytes R, G, B, A, the order of an RGBA scanline.
void PutUint32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Chunk layout: length of the data alone, the 4-byte type, the data, then a CRC-32 over type plus
// data, not the length; IEND, for example, has length 0 and a CRC of just "IEND".
void PutChunk(std::string& png, const char* type, const std::string& data)
{
    PutUint32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    PutUint32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                    static_cast<uInt>(typed.size()))));
}

// pixels must hold width * height values, row after row, top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<Pixel>& pixels)
{
    std::string raw;
    for (int y = 0; y < height; ++y)
    {
        // Every scanline starts with its filter byte, so raw is height * (1 + 4 * width) bytes: a
        // 16-high strip of three 16-pixel images gives 16 * 193 = 3088.
        raw.push_back('\0'); // no filter
        for (int x = 0; x < width; ++x)
            PutUint32(raw, pixels[static_cast<std::size_t>(y * width + x)]);
    }
    // compressBound gives the worst-case size; compress2 lowers packedSize to the real length, and
    // the buffer is cut to it below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return Fail("cannot compress " + path) == 0;
    packed.resize(packedSize);

    // The fixed 8-byte PNG signature that opens every PNG file.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutUint32(header, static_cast<std::uint32_t>(width));
    PutUint32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    std::ofstream file(path, std::ios::binary);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A file that could not be opened also fails good(), so both cases report "cannot write".
    return file.good() || Fail("cannot write " + path) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 marks wrong usage; every other failure returns 1.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeImages <icons.txt> <output folder>\n");
        return 2;
    }
    std::ifstream input(argv[1]);
    if (!input)
        return Fail(std::string("cannot read ") + argv[1]);

    std::map<char, Pixel> palette;
    std::map<std::string, Image> images;
    std::vector<Strip> strips;
    std::string line;
    // Counts lines for error messages, including those read inside palette and image blocks.
    int number = 0;
    while (std::getline(input, line))
    {
        ++number;
        // Blank and "#" lines are skipped only between entries; inside a block every line up to
        // "end" is content.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "palette")
        {
            // A palette line is a character, one separator, then hex 0xRRGGBBAA: "k 000000ff" maps
            // 'k' to opaque black. A repeated character replaces the earlier colour.
            while (std::getline(input, line) && line != "end")
            {
                ++number;
                palette[line[0]] = static_cast<Pixel>(std::stoul(line.substr(2), nullptr, 16));
            }
        }
        else if (word == "image")
        {
            std::string name;
            words >> name;
            // A second block with the same name adds its rows to the first, which then fails the
            // row-count check.
            Image& image = images[name];
            while (std::getline(input, line) && line != "end")
            {
                ++number;
                image.push_back(line);
            }
        }
        else if (word == "strip")
        {
            Strip strip;
            // "strip <name> <size> <image>...": images are looked up only after the whole file is
            // read, so a strip may name images defined further down.
            words >> strip.name >> strip.size;
            while (words >> word)
                strip.images.push_back(word);
            strips.push_back(strip);
        }
        else
        {
            return Fail("line " + std::to_string(number) + ": unknown entry " + word);
        }
    }

    for (const Strip& strip : strips)
    {
        const int count = static_cast<int>(strip.images.size());
        const int width = strip.size * count;
        // Starts fully transparent (0x00000000).
        std::vector<Pixel> pixels(static_cast<std::size_t>(width * strip.size), 0);
        for (int n = 0; n < count; ++n)
        {
            const auto found = images.find(strip.images[static_cast<std::size_t>(n)]);
            if (found == images.end())
                return Fail("strip " + strip.name + ": no image " +
                            strip.images[static_cast<std::size_t>(n)]);
            const Image& image = found->second;
            // Each image must be exactly size rows of size characters, each character a palette
            // entry.
            if (static_cast<int>(image.size()) != strip.size)
                return Fail("image " + found->first + " has " + std::to_string(image.size()) + " rows");
            for (int y = 0; y < strip.size; ++y)
            {
                const std::string& row = image[static_cast<std::size_t>(y)];
                if (static_cast<int>(row.size()) != strip.size)
                    return Fail("image " + found->first + " row " + std::to_string(y + 1) + " has " +
                                std::to_string(row.size()) + " pixels");
                for (int x = 0; x < strip.size; ++x)
                {
                    const auto colour = palette.find(row[static_cast<std::size_t>(x)]);
                    if (colour == palette.end())
                        return Fail("image " + found->first + ": no colour '" +
                                    row[static_cast<std::size_t>(x)] + "'");
                    // Row y of the whole strip, then image n's column offset: with size 16, n = 2,
                    // x = 3, y = 1 the index is 1 * 48 + 32 + 3 = 83.
                    pixels[static_cast<std::size_t>(y * width + n * strip.size + x)] = colour->second;
                }
            }
        }
        // The first strip that fails stops the run; PNGs already written stay.
        if (!WritePng(std::string(argv[2]) + "/" + strip.name + ".png", width, strip.size, pixels))
            return 1;
    }
    return 0;
}
