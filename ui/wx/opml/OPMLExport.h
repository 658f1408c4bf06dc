#pragma once

// "Select List to Export" (resource 172): which list an export writes, or, with another caption,
// which list a local feed file goes into.

#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class OPMLExport
{
public:
    static constexpr const char* kResource = "dialog172";
    static constexpr CControlId kList{1020, "list"};
    static constexpr CControlId kControls[] = {kList};

    // An empty `caption` keeps the dialog's own.
    OPMLExport(const std::vector<CUtf8String>& labels, const CUtf8String& caption, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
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
