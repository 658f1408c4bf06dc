#pragma once

// The look of the report list's column headings, without a toolkit: where an item's image, its
// right-hand bitmap and its caption go. The image sits at the left edge and the bitmap at the right,
// each vertically centred and clipped to the item; the caption is centred in what is left and
// ends in an ellipsis when it does not fit (the view draws it so).

struct CXHeaderRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const CXHeaderRect&) const = default;
};

struct CXHeaderItemLayout
{
    bool hasImage = false;
    CXHeaderRect image; // the part of the image that is drawn, clipped to the item
    bool hasBitmap = false;
    CXHeaderRect bitmap;
    CXHeaderRect text;
};

class CXHeaderCtrl
{
public:
    static constexpr int kDefaultSpacing = 6;
    static constexpr int kDefaultBitmapSize = 8;

    // 1 spacing; 2 bitmap-area width (low 16 bits) and height (high 16 bits); 3 the extra-width
    // flag; 4 the fourth layout value. False for any other `which`.
    bool SetLayoutValue(int which, int value);
    int GetSpacing() const { return m_spacing; }
    int GetBitmapWidth() const { return m_bitmapWidth; }
    int GetBitmapHeight() const { return m_bitmapHeight; }
    bool HasExtraWidth() const { return m_extraWidth != 0; }

    // The size of image 0 of the header's image list.
    void SetImageSize(int width, int height);

    // Where the parts of an item go inside its rectangle, which is first narrowed by the spacing on
    // both sides.
    CXHeaderItemLayout LayOutItem(const CXHeaderRect& item, bool hasImage, bool hasBitmap) const;

    // The header's width with the extra-width flag applied (two border widths more).
    int LayoutWidth(int width, int borderWidth) const
    {
        return HasExtraWidth() ? width + 2 * borderWidth : width;
    }

private:
    int m_spacing = kDefaultSpacing;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_bitmapWidth = kDefaultBitmapSize;
    int m_bitmapHeight = kDefaultBitmapSize;
    int m_extraWidth = 0;
    int m_fourthValue = 0;
};
