/*
 * Reads an icon file into a CIconBlock and decodes chosen images to RGBA pixels. LoadBlock opens
 * the file, checks the header and reads the whole directory. For each entry it checks the offset
 * and size against the file, allocates, seeks, reads, and passes the bytes to DeriveImage, which
 * either recognises PNG data or points the CIconImage fields into the bytes. Every failure throws
 * a LoadError with its text; CIconFile::Load turns that into the error string and a null block.
 * GetIcon finds the first image of a size, and Decode turns its colour bits, palette and mask into
 * top-down RGBA.
 */
#include "foundation/desktop/CIconFile.h"

#include <cstring>
#include <new>

namespace
{

// Sizes of the fixed structures: the 6-byte file header (reserved, type, count), a 16-byte
// directory entry, and the 40-byte minimum bitmap info header.
constexpr std::uint32_t kHeaderBytes = 6;
constexpr std::uint32_t kEntryBytes = 16;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian reads, as the icon directory and bitmap header store their numbers; p must have
// that many readable bytes.
std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// PNG stores its numbers most significant byte first.
std::uint32_t ReadU32BigEndian(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Read keeps to one system call; a short count before the end of a regular file is retried.
bool ReadExactly(CDiskFile& file, std::uint8_t* buffer, std::uint32_t count)
{
    // got carries the request in and the count read out. The loop runs until all count bytes are
    // in, and end of file or a zero-byte read before then fails, so a truncated file is never
    // taken as complete.
    while (count > 0)
    {
        unsigned got = count;
        if (!file.Read(buffer, &got) || got == CDiskFile::kEndOfFile || got == 0)
            return false;
        buffer += got;
        count -= got;
    }
    return true;
}

// Closes the file when LoadBlock returns or throws, so every error path leaves it closed; copying
// is deleted so the file is closed once.
class CloseOnExit
{
public:
    explicit CloseOnExit(CDiskFile& file) : m_file(file) {}
    ~CloseOnExit() { m_file.Close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    CDiskFile& m_file;
};

// Accepts 1 to kMaxDimension; zero and negative values fail.
bool IsDimension(std::int64_t value)
{
    return value >= 1 && value <= CIconFile::kMaxDimension;
}

bool DerivePng(CIconImage& image)
{
    // Signature, then the IHDR chunk: length, "IHDR", width and height big-endian.
    if (image.byteSize < 24 || std::memcmp(image.imageData + 12, "IHDR", 4) != 0)
        return false;
    // The 8-byte signature, 4-byte chunk length and 4-byte chunk type put the width at offset 16
    // and the height at 20.
    const std::uint32_t width = ReadU32BigEndian(image.imageData + 16);
    const std::uint32_t height = ReadU32BigEndian(image.imageData + 20);
    if (!IsDimension(width) || !IsDimension(height))
        return false;
    image.isPng = true;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // PNG images are recorded as 32-bit colour; Decode tests isPng first and returns null for
    // them.
    image.colourCount = 32;
    return true;
}

// Fills the record from the image data; false when the data cannot hold what its header says.
bool DeriveImage(CIconImage& image)
{
    // Data is taken as PNG when it starts with the signature; anything else must be a bitmap info
    // header of at least 40 bytes.
    const std::uint8_t* data = image.imageData;
    const std::uint64_t size = image.byteSize;
    if (size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0)
        return DerivePng(image);
    if (size < kInfoHeaderBytes)
        return false;
    const std::uint64_t headerSize = ReadU32(data);
    const std::int64_t width = static_cast<std::int32_t>(ReadU32(data + 4));
    // The stored height counts colour and mask rows together, so it is halved: 64 gives 32. Width
    // and height are read as signed 32-bit, so a huge unsigned value becomes negative and fails
    // IsDimension.
    const std::int64_t height = static_cast<std::int32_t>(ReadU32(data + 8)) / 2;
    const std::uint64_t planes = ReadU16(data + 12);
    const std::uint64_t bitCount = ReadU16(data + 14);
    const std::uint32_t compression = ReadU32(data + 16);
    const std::uint64_t coloursUsed = ReadU32(data + 32);
    if (headerSize < kInfoHeaderBytes || headerSize > size || !IsDimension(width) || !IsDimension(height) ||
        compression != kCompressionNone)
        return false;
    // Planes times bit count: 1 plane of 8 bits gives 8. Products such as 2 or 64 are refused
    // below.
    const std::uint64_t bitsPerPixel = planes * bitCount;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    // A zero colours-used field means a full palette for up to 8 bits (8 bits gives 256 entries)
    // and none above. A count over 256 is refused.
    std::uint64_t paletteEntries = coloursUsed;
    if (paletteEntries == 0)
        paletteEntries = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
    if (paletteEntries > 256)
        return false;
    // Rows are padded to 4 bytes. At 4 bits and width 5, (20+31)/32*4 = 4 bytes per row, times the
    // height. The mask has 1 bit per pixel and is padded the same way. With dimensions capped at
    // 1024 and the palette at 256, these 64-bit sums cannot wrap.
    const std::uint64_t colourOffset = headerSize + paletteEntries * 4;
    const std::uint64_t colourBytes = ((bitsPerPixel * width + 31) / 32) * 4 * height;
    const std::uint64_t maskOffset = colourOffset + colourBytes;
    const std::uint64_t maskBytes = ((width + 31) / 32) * 4 * height;
    // The colour bits must lie inside the data; only a 32-bit image may lack room for the whole
    // mask.
    if (maskOffset > size)
        return false;
    const bool hasMask = maskBytes <= size - maskOffset;
    // A 32-bit image carries its transparency in the alpha bytes; some writers leave the mask out.
    if (!hasMask && bitsPerPixel != 32)
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.colourCount = static_cast<int>(bitsPerPixel);
    // These point into image.data, which the CIconImage owns, so they are valid only while that
    // image is in the block.
    image.bitmapHeader = data;
    image.colourBits = data + colourOffset;
    image.maskBits = hasMask ? data + maskOffset : nullptr;
    return true;
}

// The text is a string literal, so it outlives the throw and is copied into the caller's error.
struct LoadError
{
    const char16_t* text;
};

std::unique_ptr<CIconBlock> LoadBlock(CDiskFile& file)
{
    file.SetMode(CDiskFile::kModeRead);
    if (!file.Open())
        throw LoadError{u"Error Opening File for Reading"};
    CloseOnExit closer(file);

    std::uint8_t header[kHeaderBytes];
    if (!ReadExactly(file, header, kHeaderBytes) || ReadU16(header) != 0 || ReadU16(header + 2) != 1)
        throw LoadError{u"Error Reading File Header"};
    // The count is at most 65535, so the directory is at most 1048560 bytes. A count of 0 gives an
    // empty block.
    const std::uint32_t count = ReadU16(header + 4);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(file.GetSize());

    auto block = std::make_unique<CIconBlock>();
    block->imageCount = count;
    block->images.resize(count);
    // fileName is set only when GetWide gives a non-null string.
    const CUtf8String name(file.GetFileName());
    if (const char16_t* wide = name.GetWide())
        block->fileName = wide;

    std::vector<std::uint8_t> directory(static_cast<std::size_t>(count) * kEntryBytes);
    if (!ReadExactly(file, directory.data(), static_cast<std::uint32_t>(directory.size())))
        throw LoadError{u"Error Reading File"};

    // Real images do not overlap, so together they fit in the file: a size field that claims more
    // is a lie, and is refused before it can cause a large allocation.
    std::uint64_t total = kHeaderBytes + directory.size();
    for (std::uint32_t index = 0; index < count; ++index)
    {
        const std::uint8_t* entry = directory.data() + static_cast<std::size_t>(index) * kEntryBytes;
        const std::uint32_t byteSize = ReadU32(entry + 8);
        const std::uint32_t offset = ReadU32(entry + 12);
        // The offset is checked first so that fileSize - offset cannot wrap. For example, a
        // 1000-byte file with two 600-byte entries: total becomes 6+32+600 = 638, then 1238 >
        // 1000, so the second entry fails.
        if (offset > fileSize)
            throw LoadError{u"Error Seeking in File"};
        total += byteSize;
        if (byteSize > fileSize - offset || total > fileSize)
            throw LoadError{u"Error Reading File"};

        CIconImage& image = block->images[index];
        // Allocation is at least one byte, so a zero-size entry still gets a buffer and a null
        // result can only mean allocation failed.
        image.data.reset(new (std::nothrow) std::uint8_t[byteSize ? byteSize : 1]);
        if (!image.data)
            throw LoadError{u"Error Allocating Memory"};
        // The seek must land exactly on the offset.
        if (file.Seek(static_cast<long>(offset), 0) != static_cast<long>(offset))
            throw LoadError{u"Error Seeking in File"};
        if (!ReadExactly(file, image.data.get(), byteSize))
            throw LoadError{u"Error Reading File"};
        image.imageData = image.data.get();
        image.byteSize = byteSize;
        if (!DeriveImage(image))
            throw LoadError{u"Error Converting to Internal Format"};
    }
    return block;
}

// Colour of palette entry `index` (stored B, G, R, unused); black for an index past the palette.
void PaletteColour(const CIconImage& image, std::uint32_t index, std::uint8_t* rgba)
{
    // The palette lies between the end of the info header and colourBits, so its entry count is
    // that gap divided by 4. A 40-byte header with colourBits 1064 bytes in gives 256 entries.
    // Alpha is left to the caller.
    const std::uint32_t headerSize = ReadU32(image.bitmapHeader);
    const std::uint32_t entries =
        static_cast<std::uint32_t>(image.colourBits - image.bitmapHeader - headerSize) / 4;
    if (index >= entries)
    {
        rgba[0] = rgba[1] = rgba[2] = 0;
        return;
    }
    const std::uint8_t* entry = image.bitmapHeader + headerSize + index * 4;
    rgba[0] = entry[2];
    rgba[1] = entry[1];
    rgba[2] = entry[0];
}

// 16-bit and PNG images give null. Row strides match DeriveImage, and output row 0 reads the last
// stored row. Every pixel starts with alpha 255.
std::unique_ptr<CIconBitmap> Decode(const CIconImage& image)
{
    const int bitsPerPixel = image.colourCount;
    if (image.isPng || bitsPerPixel == 16)
        return nullptr;
    auto bitmap = std::make_unique<CIconBitmap>();
    bitmap->width = image.width;
    bitmap->height = image.height;
    bitmap->rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    const std::size_t colourStride = ((static_cast<std::size_t>(bitsPerPixel) * image.width + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(image.width) + 31) / 32) * 4;
    bool anyAlpha = false;
    for (int y = 0; y < image.height; ++y)
    {
        // Rows are stored bottom-up.
        const std::uint8_t* row = image.colourBits + colourStride * (image.height - 1 - y);
        for (int x = 0; x < image.width; ++x)
        {
            std::uint8_t* pixel = &bitmap->rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            pixel[3] = 255;
            switch (bitsPerPixel)
            {
            case 1:
                // The most significant bit is the leftmost pixel, so x = 9 reads bit 6 of byte 1;
                // at 4 bits the high nibble holds the even pixel.
                PaletteColour(image, (row[x / 8] >> (7 - x % 8)) & 1, pixel);
                break;
            case 4:
                PaletteColour(image, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F, pixel);
                break;
            case 8:
                PaletteColour(image, row[x], pixel);
                break;
            case 24:
                // 24- and 32-bit pixels are stored blue, green, red (then alpha) and are reordered
                // to RGBA.
                pixel[0] = row[x * 3 + 2];
                pixel[1] = row[x * 3 + 1];
                pixel[2] = row[x * 3];
                break;
            default: // 32
                pixel[0] = row[x * 4 + 2];
                pixel[1] = row[x * 4 + 1];
                pixel[2] = row[x * 4];
                pixel[3] = row[x * 4 + 3];
                // A single non-zero alpha makes the image keep its own alpha and skip the mask
                // pass.
                anyAlpha = anyAlpha || pixel[3] != 0;
                break;
            }
        }
    }
    // Older 32-bit images leave the alpha bytes at 0 and use the mask like the others.
    if (bitsPerPixel == 32 && anyAlpha)
        return bitmap;
    // The mask overwrites alpha: 0 where the bit is set, 255 elsewhere. With no mask, which
    // happens only for 32-bit images, every pixel becomes opaque.
    for (int y = 0; y < image.height; ++y)
    {
        const std::uint8_t* mask =
            image.maskBits ? image.maskBits + maskStride * (image.height - 1 - y) : nullptr;
        for (int x = 0; x < image.width; ++x)
        {
            const bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            bitmap->rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] = transparent ? 0 : 255;
        }
    }
    return bitmap;
}

} // namespace

// The error text goes to a local and is dropped. A failed load leaves m_block null, and
// HasIconSize and GetIcon then answer false and null.
CIconFile::CIconFile(CDiskFile& file)
{
    std::u16string ignored;
    m_block = Load(file, ignored);
}

CIconFile::~CIconFile() = default;

// LoadError and bad_alloc become the error text and a null result; other exception types are not
// caught here.
std::unique_ptr<CIconBlock> CIconFile::Load(CDiskFile& file, std::u16string& error)
{
    error.clear();
    try
    {
        return LoadBlock(file);
    }
    catch (const LoadError& failure)
    {
        error = failure.text;
    }
    catch (const std::bad_alloc&)
    {
        error = u"Error Allocating Memory";
    }
    return nullptr;
}

bool CIconFile::HasIconSize(int size) const
{
    if (!m_block)
        return false;
    for (const CIconImage& image : m_block->images)
    {
        if (image.width == size && image.height == size)
            return true;
    }
    return false;
}

// Only the first image of the size is tried; if Decode refuses it, a later image of the same size
// is not tried.
std::unique_ptr<CIconBitmap> CIconFile::GetIcon(int size) const
{
    if (!m_block)
        return nullptr;
    for (const CIconImage& image : m_block->images)
    {
        if (image.width == size && image.height == size)
            return Decode(image);
    }
    return nullptr;
}
