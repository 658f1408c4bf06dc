#pragma once

// The "Forward to ..." dialog (resource 229 in "browser.xrc"): the recipient of a forwarded page and
// whether the page is attached ("Attach Content", checked when it opens). It checks nothing; the
// caller does.

#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/CControlId.h"

#include <wx/dialog.h>

class CForwardMailDlg
{
public:
    static constexpr const char* kResource = "dialog229";
    static constexpr CControlId kRecipient{1122, "recipient"};
    static constexpr CControlId kAttach{1078, "attach"};
    static constexpr CControlId kControls[] = {kRecipient, kAttach};

    explicit CForwardMailDlg(wxWindow* parent, const CUtf8String& recipient = CUtf8String());

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    const CUtf8String& GetRecipient() const { return m_recipient; }
    bool GetAttach() const { return m_attach; }

private:
    wxWindow* m_parent;
    CUtf8String m_recipient;
    bool m_attach = true;
};
