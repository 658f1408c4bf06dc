#pragma once

// The "Forward to ..." dialog (resource 229 in "browser.xrc"): the recipient of a forwarded page and
// whether the page is attached ("Attach Content", checked when it opens). It checks nothing; the
// caller does.

#include "foundation/text/CUtf8String.h"

#include <wx/dialog.h>

class CForwardMailDlg
{
public:
    explicit CForwardMailDlg(wxWindow* parent, const CUtf8String& recipient = CUtf8String());

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    const CUtf8String& GetRecipient() const { return m_recipient; }
    bool GetAttach() const { return m_attach; }

private:
    wxWindow* m_parent;
    CUtf8String m_recipient;
    bool m_attach = true;
};
