#pragma once

// "Select List to Export" (resource 172): which list an export writes, or, with another caption,
// which list a local feed file goes into.

#include "foundation/text/CUtf8String.h"

#include <vector>

class wxWindow;

class OPMLExport
{
public:
    // An empty `caption` keeps the dialog's own.
    OPMLExport(const std::vector<CUtf8String>& labels, const CUtf8String& caption, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    // The chosen index into the labels; -1 when none was chosen.
    int GetSelectedList() const { return m_selected; }

protected:
    OPMLExport(const char* resource, const std::vector<CUtf8String>& labels, const CUtf8String& caption,
               wxWindow* parent);

private:
    const char* m_resource;
    std::vector<CUtf8String> m_labels;
    CUtf8String m_caption;
    wxWindow* m_parent;
    int m_selected = -1;
};
