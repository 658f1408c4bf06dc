/*
 * Runs the item search dialog from the opml.xrc resources. The list choice gets the caller's
 * labels, the match and field choices get string-table texts, and the date pickers start from
 * DefaultSearchDates for the current time. After OK, the selections, the phrase and both dates are
 * copied into m_query and the chosen list index into m_list. Otherwise both keep their initial
 * values.
 */
#include "ui/wx/search/CFeedSearchDlg.h"
#include "ui/wx/common/CDialogResource.h"

#include "settings/StringTable.h"
#include "ui/core/search/ISearchDialogPort.h"
#include "ui/wx/common/WxText.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <ctime>

namespace
{

// In the order of the query's match modes and scopes.
// String-table numbers, in the order of the query's match modes and scopes.
const unsigned kMatchTexts[] = {kIdsMatchContains, kIdsMatchStartsWith, kIdsMatchEndsWith};
const unsigned kFieldTexts[] = {
    kIdsFieldAny,     kIdsFieldTitleAndDescription, kIdsTitle, kIdsDescription, kIdsAuthor, kIdsCategory,
    kIdsFieldDownload};

// Parses a YYYY-MM-DD day; text that does not parse leaves the returned date in its default,
// invalid state.
wxDateTime FromDay(const CUtf8String& day)
{
    wxDateTime date;
    date.ParseISODate(ToWx(day));
    return date;
}

// Formats the picker's date as YYYY-MM-DD, or returns an empty string when the picker holds no
// valid date.
CUtf8String ToDay(const wxDatePickerCtrl* picker)
{
    const wxDateTime date = picker->GetValue();
    return date.IsValid() ? ToUtf8(date.FormatISODate()) : CUtf8String();
}

} // namespace

CFeedSearchDlg::CFeedSearchDlg(const std::vector<CUtf8String>& labels, wxWindow* parent)
    : m_labels(labels), m_parent(parent)
{
}

int CFeedSearchDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource("opml.xrc", kResource, dialog, m_parent);
    auto* phrase = resource.Find<wxTextCtrl>(kPhrase);
    auto* match = resource.Find<wxChoice>(kMatch);
    auto* start = resource.Find<wxDatePickerCtrl>(kFrom);
    auto* end = resource.Find<wxDatePickerCtrl>(kTo);
    auto* field = resource.Find<wxChoice>(kField);
    auto* list = resource.Find<wxChoice>(kList);
    // All six controls must be found before any is used; the dereferences below rely on this
    // check.
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;

    for (const CUtf8String& label : m_labels)
        list->Append(ToWx(label));
    // With no labels the list stays unselected, so GetSelection gives wxNOT_FOUND and m_list
    // becomes -1 after OK.
    if (!m_labels.empty())
        list->SetSelection(0);
    for (unsigned text : kMatchTexts)
        match->Append(LoadWxString(text));
    match->SetSelection(0);
    for (unsigned text : kFieldTexts)
        field->Append(LoadWxString(text));
    field->SetSelection(0);
    CUtf8String from;
    CUtf8String to;
    // The current time in seconds goes to the shared date rule, which writes both days as text for
    // FromDay.
    DefaultSearchDates(static_cast<long long>(std::time(nullptr)), from, to);
    start->SetValue(FromDay(from));
    end->SetValue(FromDay(to));
    // Fit runs after filling, so the dialog grows to the new choice texts.
    dialog.Fit();

    const int result = dialog.ShowModal();
    if (result == wxID_OK)
    {
        m_list = list->GetSelection();
        m_query.list = ToUtf8(list->GetStringSelection());
        m_query.keywords = ToUtf8(phrase->GetValue());
        // A choice without a selection leaves the query's default mode or scope in place.
        if (match->GetSelection() != wxNOT_FOUND)
            m_query.matchMode = match->GetSelection();
        if (field->GetSelection() != wxNOT_FOUND)
            m_query.scope = field->GetSelection();
        m_query.fromDate = ToDay(start);
        m_query.toDate = ToDay(end);
    }
    return result;
}
