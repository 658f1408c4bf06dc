#pragma once

// The Open URL dialog (resource 152, "Open URL ..."): an address for the browser pane. It opens
// on the clipboard's text when that reads as an address, else on the product's web site; its
// drop-down list holds the browser pane's address history. OK checks nothing.

#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class COpenURLDlg
{
public:
    static constexpr const char* kResource = "dialog152";
    static constexpr CControlId kUrl{1007, "url"};
    static constexpr CControlId kControls[] = {kUrl};

    // `history`: the addresses offered in the drop-down list, newest first.
    explicit COpenURLDlg(wxWindow* parent, const std::vector<CUtf8String>& history = {});

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    const CUtf8String& GetUrl() const { return m_url; }

private:
    wxWindow* m_parent;
    std::vector<CUtf8String> m_history;
    CUtf8String m_url;
};
