/*
 * Holds the header's layout values and image size, and turns an item rectangle into rectangles for
 * its image, its bitmap and its caption. The image is taken from the left of the narrowed item,
 * the bitmap from the right, and the caption gets what remains.
 */
#include "ui/core/downloads/CXHeaderCtrl.h"

#include <algorithm>

bool CXHeaderCtrl::SetLayoutValue(int which, int value)
{
    switch (which)
    {
    case 1:
        m_spacing = value;
        return true;
    case 2:
        // Example: (10 << 16) | 8 sets an 8-pixel-wide, 10-pixel-high bitmap area.
        m_bitmapWidth = value & 0xFFFF;
        m_bitmapHeight = (value >> 16) & 0xFFFF;
        return true;
    case 3:
        m_extraWidth = value;
        return true;
    case 4:
        m_fourthValue = value;
        return true;
    default:
        return false;
    }
}

void CXHeaderCtrl::SetImageSize(int width, int height)
{
    m_imageWidth = std::max(0, width);
    m_imageHeight = std::max(0, height);
}

CXHeaderItemLayout CXHeaderCtrl::LayOutItem(const CXHeaderRect& item, bool hasImage, bool hasBitmap) const
{
    CXHeaderItemLayout layout;
    CXHeaderRect rest{item.left + m_spacing, item.top, item.right - m_spacing, item.bottom};

    // Example: item 0..100 by 0..20, spacing 6, a 16x16 image and the 8x8 bitmap. Rest is 6..94,
    // the image 6..22 at 2..18, the bitmap 86..94 at 6..14, and the caption 28..80.
    if (hasImage && m_imageWidth > 0 && rest.Width() > 0)
    {
        // Never wider than what is left of the item: a narrow column clips its image instead of
        // drawing over its neighbour.
        const int width = std::min(m_imageWidth, rest.Width());
        const int top = rest.top + (rest.Height() - m_imageHeight) / 2;
        layout.hasImage = true;
        layout.image = CXHeaderRect{rest.left, top, rest.left + width, top + m_imageHeight};
        // The caption start moves past the full image width even when the drawn part was clipped,
        // which can leave the caption no width.
        rest.left += m_imageWidth + m_spacing;
    }
    // The bitmap is placed only when it fits whole; it is never clipped.
    if (hasBitmap && m_bitmapWidth > 0 && m_bitmapWidth <= rest.Width())
    {
        const int top = rest.top + (rest.Height() - m_bitmapHeight) / 2;
        layout.hasBitmap = true;
        layout.bitmap = CXHeaderRect{rest.right - m_bitmapWidth, top, rest.right, top + m_bitmapHeight};
        rest.right -= m_bitmapWidth + m_spacing;
    }
    layout.text = rest;
    if (layout.text.right < layout.text.left)
        layout.text.right = layout.text.left;
    return layout;
}
