#pragma once

// The list chooser (resource 209, "Add Subscription to List"): the lists a feed can go into, in
// the caller's order, the first chosen when it opens. A caption given replaces the dialog's own
// (a local feed file is imported through it too).

#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class OPMLSubscribe
{
public:
    static constexpr const char* kResource = "dialog209";
    static constexpr CControlId kList{1020, "list"};
    static constexpr CControlId kControls[] = {kList};

    OPMLSubscribe(const std::vector<CUtf8String>& lists, wxWindow* parent,
                  const CUtf8String& caption = CUtf8String());

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    // After wxID_OK: the chosen list's index, -1 when there was none to choose.
    int GetSelectedList() const { return m_selected; }

private:
    wxWindow* m_parent;
    std::vector<CUtf8String> m_lists;
    CUtf8String m_caption;
    int m_selected = -1;
};
