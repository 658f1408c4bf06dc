#pragma once

// A page of a property sheet as the sheet's checks ask it (CPropertySheetValidation): whether it
// may be left for another page or by OK.

class IPropertySheetPage
{
public:
    virtual ~IPropertySheetPage() = default;
    // Whether the page may be left as its controls stand, without telling the user anything. A page
    // takes its controls' values as it answers, so that after an OK every page holds what the user
    // entered.
    virtual bool CanKillActive() { return true; }
    // The page is being left: false keeps it in front, after it has told the user why, with the
    // field in question focused.
    virtual bool OnKillActive() { return true; }
};
