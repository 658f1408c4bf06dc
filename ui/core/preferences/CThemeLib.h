#pragma once

// The visual-styles library that themed property-sheet tabs were drawn with. The desktop toolkit
// draws its own themed tabs, so there is no such library here: the one instance answers "no theme"
// and the page frame takes its plain path (the window's own background, the page filling the area
// below the caption).

class CThemeLib
{
public:
    // The one instance of the program.
    static CThemeLib& Get();

    // Looks for the library; false, as none exists on this platform.
    bool Load();
    bool IsLoaded() const { return false; }
    // Whether themed drawing is on: never without the library.
    bool IsThemeActive() const { return false; }
};
