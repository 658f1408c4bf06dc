#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

// The screen's pixels in the rectangle, read from the X server through a connection of its own (the
// toolkit's screen device context disturbs the web view's later painting). An invalid image when
// the screen cannot be read.
wxImage CaptureScreen(const wxRect& rect);
