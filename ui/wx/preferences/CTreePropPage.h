#pragma once

// A page of a CTreePropSheet: the sheet asks it for its caption and its window, and whether it may
// be left for another page or by OK.

#include <wx/string.h>

class wxWindow;

class CTreePropPage
{
public:
    virtual ~CTreePropPage() = default;

    // The page's place in the page tree: levels separated by "::" (see SplitPageCaption).
    virtual wxString GetCaption() const = 0;
    // Builds the page's window once, when the sheet's windows are made.
    virtual wxWindow* CreatePage(wxWindow* parent) = 0;
    // Whether the page may be left as its controls stand, without telling the user anything.
    virtual bool CanKillActive() { return true; }
    // The page is being left: false keeps it in front, after it has told the user why, with the
    // field in question focused.
    virtual bool OnKillActive() { return true; }
};
