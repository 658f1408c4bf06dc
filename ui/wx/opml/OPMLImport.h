#pragma once

// "Import RSS Feeds" (resource 170): the feeds of an OPML file (read by the dialog itself) or the
// feeds found on a page, with check boxes, and the list the checked ones are imported into.

#include "foundation/text/CUtf8String.h"
#include "ui/core/opml/OpmlImportRows.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class OPMLImport
{
public:
    static constexpr const char* kResource = "dialog170";
    static constexpr CControlId kFeeds{1012, "feeds"};
    static constexpr CControlId kSelectAll{1010, "select-all"};
    static constexpr CControlId kUnselectAll{1011, "unselect-all"};
    static constexpr CControlId kList{1019, "list"};
    static constexpr CControlId kControls[] = {kFeeds, kSelectAll, kUnselectAll, kList};

    // File mode: the outlines of the file at `path`.
    OPMLImport(const std::vector<CUtf8String>& labels, const CUtf8String& path, wxWindow* parent);
    // Page-feeds mode: one row per index of the three arrays (none when their lengths differ).
    OPMLImport(const std::vector<CUtf8String>& labels, const std::vector<CUtf8String>& titles,
               const std::vector<CUtf8String>& descriptions, const std::vector<CUtf8String>& links,
               wxWindow* parent);

    // wxID_OK ("Import") or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are
    // damaged.
    int DoModal();
    // After Import: the chosen list's index (-1 for none) and the checked rows' feed links in row
    // order (maybe none).
    int GetTargetList() const { return m_target; }
    const std::vector<CUtf8String>& GetResult() const { return m_result; }
    // The same rows' titles.
    const std::vector<CUtf8String>& GetResultTitles() const { return m_resultTitles; }

private:
    std::vector<CUtf8String> m_labels;
    wxWindow* m_parent;
    bool m_fileMode;
    CUtf8String m_path;
    std::vector<COpmlImportRow> m_rows;
    int m_target = -1;
    std::vector<CUtf8String> m_result;
    std::vector<CUtf8String> m_resultTitles;
};
