/*
 * Shows the forward dialog seeded with the recipient; only on OK are the recipient and the attach
 * choice written back.
 */
#include "ui/wx/browser/CWxForwardMailDialog.h"

#include "ui/wx/browser/CForwardMailDlg.h"

#include <wx/defs.h>

bool CWxForwardMailDialog::Run(CUtf8String& recipient, bool& attach)
{
    CForwardMailDlg dialog(m_parent, recipient);
    if (dialog.DoModal() != wxID_OK)
        return false;
    recipient = dialog.GetRecipient();
    attach = dialog.GetAttach();
    return true;
}
