#pragma once

// A reader of icon files (.ico): a 6-byte header, one 16-byte directory entry per image, and each
// image's data (a bitmap info header, a palette, the colour bits and the mask bits) where its entry
// says. The files come from web sites, so every offset and size is checked against the file and
// against the image data before anything is allocated or read.

#include "foundation/files/CDiskFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One image as read from the file. The pointers point into `data`; images stored as PNG (allowed
// in icon files) keep their bytes with the size from the PNG header and no bitmap pointers.
struct CIconImage
{
    int width = 0;
    int height = 0;      // half the bitmap header's height, which counts colour and mask rows
    int colourCount = 0; // planes x bits per pixel
    const std::uint8_t* imageData = nullptr;
    std::uint32_t byteSize = 0;
    const std::uint8_t* bitmapHeader = nullptr;
    const std::uint8_t* colourBits = nullptr;
    const std::uint8_t* maskBits = nullptr; // null for a 32-bit image whose file leaves the mask out
    bool isPng = false;
    std::unique_ptr<std::uint8_t[]> data; // owns the bytes the pointers point into
};

struct CIconBlock
{
    std::u16string fileName; // the name part of the path
    std::uint32_t imageCount = 0;
    std::vector<CIconImage> images;
};

// A decoded image: width x height pixels, top row first, 4 bytes each in the order R, G, B, A.
struct CIconBitmap
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class CIconFile
{
public:
    // Dimensions above this are refused: the format stores at most 256.
    static constexpr int kMaxDimension = 1024;

    // Loads the file; on any error the object holds no images (the error text is dropped).
    explicit CIconFile(CDiskFile& file);
    virtual ~CIconFile();
    CIconFile(const CIconFile&) = delete;
    CIconFile& operator=(const CIconFile&) = delete;

    // The icon block, or null with the error text.
    static std::unique_ptr<CIconBlock> Load(CDiskFile& file, std::u16string& error);

    // True when an image has width and height equal to `size`.
    bool HasIconSize(int size) const;
    // The first image of that size decoded (1, 4, 8, 24 and 32 bits per pixel; the mask, or a
    // 32-bit image's alpha, gives transparency). Null when no image has that size or it cannot be
    // decoded here (16 bits per pixel, PNG).
    std::unique_ptr<CIconBitmap> GetIcon(int size) const;
    const CIconBlock* GetBlock() const { return m_block.get(); }

private:
    std::unique_ptr<CIconBlock> m_block;
};
