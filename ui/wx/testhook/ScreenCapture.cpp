/*
 * Reads a screen rectangle from the X server over a connection that is opened and closed within
 * each call. Each pixel is turned into RGB with the shift of its visual's colour masks.
 */
#include "ui/wx/testhook/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

// Right shift that brings a colour mask's lowest bit to bit 0.
int MaskShift(unsigned long mask)
{
    // Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8. A zero mask gives 0
    // and does not loop forever.
    int bits = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

} // namespace

wxImage CaptureScreen(const wxRect& rect)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return wxImage();
    wxImage image;
    XImage* pixels =
        XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    // When XGetImage returns null, the default-constructed wxImage is returned, and IsOk is false
    // on it.
    if (pixels != nullptr)
    {
        image.Create(rect.width, rect.height, false);
        const int red = MaskShift(pixels->red_mask);
        const int green = MaskShift(pixels->green_mask);
        const int blue = MaskShift(pixels->blue_mask);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
            {
                const unsigned long pixel = XGetPixel(pixels, x, y);
                // Each channel is masked, then shifted down. With red_mask 0xFF0000 and a shift of
                // 16, pixel 0x336699 gives red 0x33.
                image.SetRGB(x, y, static_cast<unsigned char>((pixel & pixels->red_mask) >> red),
                             static_cast<unsigned char>((pixel & pixels->green_mask) >> green),
                             static_cast<unsigned char>((pixel & pixels->blue_mask) >> blue));
            }
        XDestroyImage(pixels);
    }
    // The display is closed on every path after XOpenDisplay succeeded, whether or not the image
    // was read.
    XCloseDisplay(display);
    return image;
}
