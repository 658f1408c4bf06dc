/*
 * Runs the search dialog and, only when it ends with OK, copies out the query and list index and
 * returns true.
 */
#include "ui/wx/search/CWxSearchDialog.h"

#include "ui/wx/search/CFeedSearchDlg.h"

#include <wx/defs.h>

bool CWxSearchDialog::Run(const std::vector<CUtf8String>& labels, CItemQuery& query, int& list)
{
    CFeedSearchDlg dialog(labels, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    query = dialog.GetQuery();
    list = dialog.GetListIndex();
    return true;
}
