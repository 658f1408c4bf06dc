/*
 * Runs the directory browser modally over the stored parent and ignores its result.
 */
#include "ui/wx/directory/CWxDirectoryDialog.h"

#include "ui/wx/directory/CFeedBrowserDlg.h"

void CWxDirectoryDialog::Run(CFrameMessageRouter& frame)
{
    CFeedBrowserDlg dialog(frame, m_parent);
    dialog.DoModal();
}
