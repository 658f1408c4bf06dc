#pragma once

// A page of a CTreePropSheet: the sheet asks it for its caption and its window, and (through
// CPropertySheetValidation) whether it may be left for another page or by OK.

#include "ui/core/preferences/IPropertySheetPage.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

class CTreePropPage : public IPropertySheetPage
{
public:
    // The page's place in the page tree: levels separated by "::" (see SplitPageCaption).
    virtual wxString GetCaption() const = 0;
    // Builds the page's window once, when the sheet's windows are made.
    virtual wxWindow* CreatePage(wxWindow* parent) = 0;
    // The size the page's window will ask for, from a throw-away build under `parent` that leaves
    // the page as it was (not made); wxDefaultSize when the page cannot tell before it is made.
    virtual wxSize MeasurePage(wxWindow* /*parent*/) { return wxDefaultSize; }
};
