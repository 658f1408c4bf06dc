#pragma once

// "Database Query Tool" (resource 175): the phrase, where it must stand, the date range (the last
// 14 days when it opens), the fields and the list of an item search. It checks nothing; the frame
// does.

#include "feeds/CItemQuery.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

class wxWindow;

class CFeedSearchDlg
{
public:
    CFeedSearchDlg(const std::vector<CUtf8String>& labels, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    // After OK: the query (its list is the chosen label) and the chosen label's index (-1: none).
    const CItemQuery& GetQuery() const { return m_query; }
    int GetListIndex() const { return m_list; }

private:
    std::vector<CUtf8String> m_labels;
    wxWindow* m_parent;
    CItemQuery m_query{CItemQuery::kScopeTitleAndDescription};
    int m_list = -1;
};
