#pragma once

// "Database Query Tool" (resource 175): the phrase, where it must stand, the date range (the last
// 14 days when it opens), the fields and the list of an item search. It checks nothing; the frame
// does.

#include "feeds/CItemQuery.h"
#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class CFeedSearchDlg
{
public:
    static constexpr const char* kResource = "dialog175";
    static constexpr CControlId kPhrase{1021, "phrase"};
    static constexpr CControlId kMatch{1020, "match"};
    static constexpr CControlId kFrom{1022, "from"};
    static constexpr CControlId kTo{1023, "to"};
    static constexpr CControlId kField{1025, "field"};
    static constexpr CControlId kList{1019, "list"};
    static constexpr CControlId kControls[] = {kPhrase, kMatch, kFrom, kTo, kField, kList};

    CFeedSearchDlg(const std::vector<CUtf8String>& labels, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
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
