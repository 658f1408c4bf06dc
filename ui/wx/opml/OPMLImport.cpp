/*
 * Runs the feed import dialog. It builds a checkable list with four columns and fills it either
 * from an OPML file read when the dialog opens or from page feed rows built in the constructor. On
 * Import it records the chosen target list and the link and title of each checked row. Rows are
 * appended in m_rows order, so list row n is m_rows[n], which is how checked rows are mapped back.
 */
#include "ui/wx/opml/OPMLImport.h"
#include "ui/wx/common/CDialogResource.h"

#include "settings/StringTable.h"
#include "ui/wx/common/WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>

namespace
{

struct CColumn
{
    unsigned title; // a string-table number
    int width;
};

// The check box stands in the first column, beside the title.
const CColumn kColumns[] = {
    {kIdsFeedTitle, 160},
    {kIdsFeedDescription, 300},
    {kIdsFeedLink, 300},
    {kIdsFeedPage, 300},
};

void CheckAll(wxListCtrl* list, bool check)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->CheckItem(row, check);
}

} // namespace

OPMLImport::OPMLImport(const std::vector<CUtf8String>& labels, const CUtf8String& path, wxWindow* parent)
    : m_labels(labels), m_parent(parent), m_fileMode(true), m_path(path)
{
}

OPMLImport::OPMLImport(const std::vector<CUtf8String>& labels, const std::vector<CUtf8String>& titles,
                       const std::vector<CUtf8String>& descriptions, const std::vector<CUtf8String>& links,
                       wxWindow* parent)
    : m_labels(labels), m_parent(parent), m_fileMode(false), m_rows(PageFeedRows(titles, descriptions, links))
{
}

int OPMLImport::DoModal()
{
    wxDialog dialog;
    CDialogResource resource("opml.xrc", kResource, dialog, m_parent);
    auto* list = resource.Find<wxListCtrl>(kFeeds);
    auto* target = resource.Find<wxChoice>(kList);
    auto* selectAll = resource.Find<wxButton>(kSelectAll);
    auto* unselectAll = resource.Find<wxButton>(kUnselectAll);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;

    for (const CUtf8String& label : m_labels)
        target->Append(ToWx(label));
    if (!m_labels.empty())
        target->SetSelection(0);
    // Check boxes are turned on before any row is added, so they appear in the first column beside
    // each title.
    list->EnableCheckBoxes(true);
    for (const CColumn& column : kColumns)
        list->AppendColumn(LoadWxString(column.title), wxLIST_FORMAT_LEFT, column.width);

    if (m_fileMode)
    {
        CUtf8String title;
        // The file is read only now, on each DoModal, and any title it gives is appended to the
        // caption, as in "<caption> : News" for a file titled News.
        ReadImportFile(m_path, m_rows, title);
        if (!title.IsEmpty())
            dialog.SetTitle(dialog.GetTitle() + " : " + ToWx(title));
    }
    for (const COpmlImportRow& row : m_rows)
    {
        const long index = list->InsertItem(list->GetItemCount(), ToWx(row.title));
        list->SetItem(index, 1, ToWx(row.description));
        list->SetItem(index, 2, ToWx(row.feedUrl));
        list->SetItem(index, 3, ToWx(row.page));
    }
    // The handlers capture the list pointer, which lives as long as the dialog these buttons
    // belong to.
    selectAll->Bind(wxEVT_BUTTON, [list](wxCommandEvent&) { CheckAll(list, true); });
    unselectAll->Bind(wxEVT_BUTTON, [list](wxCommandEvent&) { CheckAll(list, false); });

    const int result = dialog.ShowModal();
    if (result == wxID_OK)
    {
        // This is -1 when the choice has no selection, as when there are no labels.
        m_target = target->GetSelection();
        // The results are cleared first so they reflect only the last Import; with nothing checked
        // they stay empty.
        m_result.clear();
        m_resultTitles.clear();
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            if (list->IsItemChecked(row))
            {
                m_result.push_back(m_rows[static_cast<std::size_t>(row)].feedUrl);
                m_resultTitles.push_back(m_rows[static_cast<std::size_t>(row)].title);
            }
        }
    }
    return result;
}
