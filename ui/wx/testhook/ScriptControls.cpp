/*
 * Links the controls of dialogs, download panes and Preferences pages to short script names,
 * writes their state and their visible texts as JSON, and changes a control's value the way a user
 * would. kWindows pairs a top-level window's resource name with a table of control numbers and
 * names. NamesOf picks the table, NameOf and FindScriptControl translate between a child window
 * and its name, and the Write functions walk every descendant recursively. SetControlAsUser
 * changes the control's value and, for several kinds of control, also sends the event the control
 * would send itself, so the page's handlers react as they would to a user.
 */
#include "ui/wx/testhook/ScriptControls.h"

#include "ui/core/preferences/PrefFrameDatabase.h"
#include "ui/core/preferences/PrefFrameDownload.h"
#include "ui/core/preferences/PrefFrameGeneral.h"
#include "ui/core/preferences/PrefFramePersonal.h"
#include "ui/core/preferences/PrefFramePodcast.h"
#include "ui/core/preferences/PrefFrameProxy.h"
#include "ui/core/preferences/PrefFrameTorrent.h"
#include "ui/wx/browser/CForwardMailDlg.h"
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/directory/CFeedBrowserDlg.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/opml/OPMLExport.h"
#include "ui/wx/opml/OPMLImport.h"
#include "ui/wx/preferences/CPromptUserPassDlg.h"
#include "ui/wx/search/CFeedSearchDlg.h"
#include "ui/wx/subscriptions/CChannelPropDlg.h"
#include "ui/wx/subscriptions/CNewSubscriptionDlg.h"
#include "ui/wx/subscriptions/CNewsWatchDlg.h"
#include "ui/wx/subscriptions/COpenURLDlg.h"
#include "ui/wx/subscriptions/OPMLSubscribe.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <span>

namespace
{

// The Preferences pages' fields (their numbers belong to the pages' decisions, without a toolkit).
constexpr CControlId kGeneralPage[] = {{PrefFrameGeneral::kTimeoutChoice, "timeout-choice"},
                                       {PrefFrameGeneral::kRefreshUnit, "refresh-unit"},
                                       {PrefFrameGeneral::kRefreshEdit, "refresh-edit"},
                                       {PrefFrameGeneral::kPurgeOlder, "purge-older"},
                                       {PrefFrameGeneral::kAutoPurge, "auto-purge"},
                                       {PrefFrameGeneral::kPurgeDays, "purge-days"},
                                       {PrefFrameGeneral::kLaunchAtLogon, "launch-at-logon"},
                                       {PrefFrameGeneral::kNormalWindow, "normal-window"},
                                       {PrefFrameGeneral::kMinimizedWindow, "minimized-window"},
                                       {PrefFrameGeneral::kNotifyYes, "notify-yes"},
                                       {PrefFrameGeneral::kNotifyNo, "notify-no"}};
constexpr CControlId kDownloadPage[] = {{PrefFrameDownload::kAutomatic, "automatic"},
                                        {PrefFrameDownload::kManual, "manual"},
                                        {PrefFrameDownload::kFreeSpaceEdit, "free-space-edit"},
                                        {PrefFrameDownload::kScanThreads, "scan-threads"},
                                        {PrefFrameDownload::kDownloadThreads, "download-threads"},
                                        {PrefFrameDownload::kRunAt, "run-at"},
                                        {PrefFrameDownload::kRunEvery, "run-every"},
                                        {PrefFrameDownload::kIntervalChoice, "interval-choice"}};
constexpr CControlId kDatabasePage[] = {{PrefFrameDatabase::kEngineChoice, "engine-choice"},
                                        {PrefFrameDatabase::kUserEdit, "user-edit"},
                                        {PrefFrameDatabase::kPasswordEdit, "password-edit"},
                                        {PrefFrameDatabase::kInfoText, "info-text"}};
constexpr CControlId kProxyPage[] = {{PrefFrameProxy::kHostEdit, "host-edit"},
                                     {PrefFrameProxy::kPortEdit, "port-edit"},
                                     {PrefFrameProxy::kUserEdit, "user-edit"},
                                     {PrefFrameProxy::kPasswordEdit, "password-edit"},
                                     {PrefFrameProxy::kSocks5Check, "socks5-check"}};
constexpr CControlId kPodcastPage[] = {{PrefFramePodcast::kDirectoryEdit, "directory-edit"},
                                       {PrefFramePodcast::kBrowseButton, "browse-button"},
                                       {PrefFramePodcast::kSystemPlayer, "system-player"},
                                       {PrefFramePodcast::kLibraryPlayer, "library-player"},
                                       {PrefFramePodcast::kM3uPlayer, "m3u-player"},
                                       {PrefFramePodcast::kCommandEdit, "command-edit"},
                                       {PrefFramePodcast::kExternalPlayer, "external-player"}};
constexpr CControlId kTorrentPage[] = {{PrefFrameTorrent::kPortFromEdit, "port-from-edit"},
                                       {PrefFrameTorrent::kPortToEdit, "port-to-edit"},
                                       {PrefFrameTorrent::kUploadsEdit, "uploads-edit"},
                                       {PrefFrameTorrent::kConnectionsEdit, "connections-edit"},
                                       {PrefFrameTorrent::kConnectionsSpin, "connections-spin"},
                                       {PrefFrameTorrent::kUploadsSpin, "uploads-spin"},
                                       {PrefFrameTorrent::kUploadRateEdit, "upload-rate-edit"},
                                       {PrefFrameTorrent::kDownloadRateEdit, "download-rate-edit"},
                                       {PrefFrameTorrent::kUploadRateSpin, "upload-rate-spin"},
                                       {PrefFrameTorrent::kDownloadRateSpin, "download-rate-spin"},
                                       {PrefFrameTorrent::kDhtCheck, "dht-check"}};
// Names such as "user-edit" and "password-edit" recur across tables; that is allowed, because a
// name is only ever looked up inside the table of the one window in question.
constexpr CControlId kPersonalPage[] = {
    {PrefFramePersonal::kEmailEdit, "email-edit"},  {PrefFramePersonal::kSmtpEdit, "smtp-edit"},
    {PrefFramePersonal::kNameEdit, "name-edit"},    {PrefFramePersonal::kSiteList, "site-list"},
    {PrefFramePersonal::kLoginEdit, "login-edit"},  {PrefFramePersonal::kPasswordEdit, "password-edit"},
    {PrefFramePersonal::kRetypeEdit, "retype-edit"}};

// One entry of kWindows: the resource name that the toolkit gives a top-level window or page, and
// the table of its controls. The span views a static array, so the entry holds no copy and no
// ownership.
struct CNamedWindow
{
    const char* resource; // the window's name in the resources, as the toolkit gives it the window
    std::span<const CControlId> controls;
};

// Window classes supply their own resource name and table; the Preferences pages are listed by
// their resource names together with the tables above. NamesOf takes the first entry whose name
// matches.
constexpr CNamedWindow kWindows[] = {
    {CNewSubscriptionDlg::kResource, CNewSubscriptionDlg::kControls},
    {CChannelPropDlg::kResource, CChannelPropDlg::kControls},
    {CNewsWatchDlg::kResource, CNewsWatchDlg::kControls},
    {COpenURLDlg::kResource, COpenURLDlg::kControls},
    {OPMLSubscribe::kResource, OPMLSubscribe::kControls},
    {CPromptUserPassDlg::kResource, CPromptUserPassDlg::kControls},
    {OPMLImport::kResource, OPMLImport::kControls},
    {OPMLExport::kResource, OPMLExport::kControls},
    {CFeedSearchDlg::kResource, CFeedSearchDlg::kControls},
    {CFeedBrowserDlg::kResource, CFeedBrowserDlg::kControls},
    {CForwardMailDlg::kResource, CForwardMailDlg::kControls},
    {CWxFeedDownloadCtrl::kResource, CWxFeedDownloadCtrl::kControls},
    {CWxTorrentCtrl::kResource, CWxTorrentCtrl::kControls},
    {"dialog203", kGeneralPage},
    {"dialog204", kDownloadPage},
    {"dialog254", kDatabasePage},
    {"dialog205", kProxyPage},
    {"dialog206", kPodcastPage},
    {"dialog226", kTorrentPage},
    {"dialog228", kPersonalPage},
};

// A linear search by exact window name. A window found in no entry gets an empty table, so that
// FindScriptControl can then reach only ok and cancel and NameOf falls back to raw resource names.
std::span<const CControlId> NamesOf(const wxWindow& window)
{
    const wxString resource = window.GetName();
    for (const CNamedWindow& named : kWindows)
    {
        if (resource == named.resource)
            return named.controls;
    }
    return {};
}

// The name of a child of the window: its id's name, or its resource name when the window has
// none for it; empty for a child the resources do not name.
std::string NameOf(std::span<const CControlId> names, const wxWindow& control)
{
    // The standard OK and Cancel ids are checked first, so these two buttons are called "ok" and
    // "cancel" whatever their resource name is or whatever a table says.
    if (control.GetId() == wxID_OK)
        return "ok";
    if (control.GetId() == wxID_CANCEL)
        return "cancel";
    const wxString resourceName = control.GetName();
    // A child whose name does not start with "ID", such as one keeping a default toolkit name,
    // counts as unnamed and returns an empty string.
    if (!resourceName.StartsWith("ID"))
        return std::string();
    for (const CControlId& id : names)
    {
        // Each entry's number is formatted as "ID" followed by the decimal number. A child named
        // "ID1005" takes the table name of the entry numbered 1005; with no such entry it is
        // returned as "ID1005" unchanged.
        if (resourceName == wxString::Format("ID%u", id.number))
            return id.name;
    }
    return ToStdUtf8(resourceName);
}

// An event as the control itself sends it.
void Send(wxWindow* control, wxEvent& event)
{
    // The event object and id are set so that handlers checking GetId or GetEventObject see the
    // control. ProcessWindowEvent then runs the control's handler chain, and a command event
    // travels on up to the parents as the toolkit usually does.
    event.SetEventObject(control);
    event.SetId(control->GetId());
    control->ProcessWindowEvent(event);
}

// Writes one array per level, recursing so that each item's "children" holds the next level. The
// item passed in is not written itself, only what lies below it.
void WriteTree(CJsonWriter& json, wxTreeCtrl* tree, const wxTreeItemId& parent)
{
    json.BeginArray();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
    {
        json.BeginObject()
            .Key("label")
            .String(ToStdUtf8(tree->GetItemText(item)))
            .Key("expanded")
            .Bool(tree->IsExpanded(item))
            .Key("selected")
            .Bool(tree->IsSelected(item))
            .Key("children");
        WriteTree(json, tree, item);
        json.EndObject();
    }
    json.EndArray();
}

void WriteItems(CJsonWriter& json, const wxItemContainerImmutable& items)
{
    json.Key("items").BeginArray();
    for (unsigned n = 0; n < items.GetCount(); ++n)
        json.String(ToStdUtf8(items.GetString(n)));
    json.EndArray();
}

// Every control gets "enabled" and "focused"; the type tests then add the fields of the first
// matching kind, and a control of any other kind gets only those two fields. The combo box is
// tested ahead of the text and choice branches, so it is always reported with its text and items.
void WriteControl(CJsonWriter& json, wxWindow* control)
{
    json.BeginObject().Key("enabled").Bool(control->IsEnabled());
    json.Key("focused").Bool(wxWindow::FindFocus() == control);
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
    {
        json.Key("text").String(ToStdUtf8(combo->GetValue()));
        WriteItems(json, *combo);
    }
    else if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        json.Key("text").String(ToStdUtf8(text->GetValue())).Key("editable").Bool(text->IsEditable());
    else if (auto* check = dynamic_cast<wxCheckBox*>(control))
        json.Key("checked").Bool(check->GetValue());
    else if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        json.Key("checked").Bool(radio->GetValue());
    else if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control))
        json.Key("text").String(date->GetValue().IsValid() ? ToStdUtf8(date->GetValue().FormatISODate())
                                                           : "");
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        // The selection is -1 (wxNOT_FOUND) when nothing is chosen, and the text is then empty.
        json.Key("selection").Number(static_cast<std::int64_t>(choice->GetSelection()));
        json.Key("text").String(ToStdUtf8(choice->GetStringSelection()));
        WriteItems(json, *choice);
    }
    else if (auto* spin = dynamic_cast<wxSpinButton*>(control))
        json.Key("value").Number(static_cast<std::int64_t>(spin->GetValue()));
    else if (auto* picker = dynamic_cast<wxTimePickerCtrl*>(control))
    {
        // Seconds are read but dropped: 9:05:30 is written as "09:05", the hour:minute form that
        // SetControlAsUser reads back.
        int hour = 0;
        int minute = 0;
        int second = 0;
        picker->GetTime(&hour, &minute, &second);
        json.Key("text").String(ToStdUtf8(wxString::Format("%02d:%02d", hour, minute)));
    }
    else if (auto* list = dynamic_cast<wxListCtrl*>(control))
    {
        json.Key("columns").BeginArray();
        for (int column = 0; column < list->GetColumnCount(); ++column)
        {
            wxListItem heading;
            // The mask asks GetColumn for the heading's text only; without it the text is not
            // filled in.
            heading.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(column, heading);
            json.String(ToStdUtf8(heading.GetText()));
        }
        json.EndArray();
        // The index of the first selected row, or -1 when no row is selected.
        json.Key("selection")
            .Number(static_cast<std::int64_t>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
        json.Key("rows").BeginArray();
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            // "checked" is false on every row of a list without check boxes, and IsItemChecked is
            // asked only when the list has them.
            json.BeginObject().Key("checked").Bool(list->HasCheckBoxes() && list->IsItemChecked(row));
            json.Key("texts").BeginArray();
            for (int column = 0; column < list->GetColumnCount(); ++column)
                json.String(ToStdUtf8(list->GetItemText(row, column)));
            json.EndArray().EndObject();
        }
        json.EndArray();
    }
    else if (auto* tree = dynamic_cast<wxTreeCtrl*>(control))
    {
        json.Key("tree");
        WriteTree(json, tree, tree->GetRootItem());
    }
    else if (auto* label = dynamic_cast<wxStaticText*>(control))
        json.Key("text").String(ToStdUtf8(label->GetLabelText()));
    else if (auto* button = dynamic_cast<wxButton*>(control))
        json.Key("text").String(ToStdUtf8(button->GetLabelText())).Key("shown").Bool(button->IsShown());
    json.EndObject();
}

// Visits every descendant, named or not. An unnamed child writes no key, but its own children are
// still searched, so named controls inside plain panels are found. The caller must have a JSON
// object open, because each control is written as a key.
void WriteChildren(CJsonWriter& json, std::span<const CControlId> names, wxWindow& parent)
{
    for (wxWindow* child : parent.GetChildren())
    {
        const std::string name = NameOf(names, *child);
        if (!name.empty())
        {
            json.Key(name);
            WriteControl(json, child);
        }
        WriteChildren(json, names, *child);
    }
}

// An empty text writes nothing at all, so the "texts" array never holds blank entries.
void WriteText(CJsonWriter& json, const wxString& text, bool clipped)
{
    if (!text.empty())
        json.BeginObject().Key("text").String(ToStdUtf8(text)).Key("clipped").Bool(clipped).EndObject();
}

// Depth-first, in display order; tree labels are never marked clipped.
void WriteTreeTexts(CJsonWriter& json, wxTreeCtrl& tree, const wxTreeItemId& parent)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
         item = tree.GetNextChild(parent, cookie))
    {
        WriteText(json, tree.GetItemText(item), false);
        WriteTreeTexts(json, tree, item);
    }
}

// Collects every text a user can see in the window and its shown children into the open array.
// Each entry is flagged "clipped" when the control is narrower than its best size.
void WriteTexts(CJsonWriter& json, wxWindow& window)
{
    // A control narrower than its best size cuts its text (a choice's best width fits its longest
    // item).
    const bool clipped = window.GetSize().x < window.GetBestSize().x;
    // All of a choice's items share the choice's own clipped flag, since its best width is that of
    // its longest item.
    if (auto* choice = dynamic_cast<wxChoice*>(&window))
    {
        for (unsigned n = 0; n < choice->GetCount(); ++n)
            WriteText(json, choice->GetString(n), clipped);
    }
    else if (auto* combo = dynamic_cast<wxComboBox*>(&window))
    {
        for (unsigned n = 0; n < combo->GetCount(); ++n)
            WriteText(json, combo->GetString(n), false);
    }
    else if (auto* field = dynamic_cast<wxTextCtrl*>(&window))
    {
        // What a field holds is mostly the user's; the program's own words in it are checked by
        // the tests (a field marked so).
        if (!field->IsMultiLine() && (field->GetWindowStyle() & wxTE_PASSWORD) == 0 && !field->IsEmpty())
            json.BeginObject()
                .Key("text")
                .String(ToStdUtf8(field->GetValue()))
                .Key("clipped")
                .Bool(field->GetSize().x <
                      field->GetSizeFromTextSize(field->GetTextExtent(field->GetValue()).x).x)
                .Key("field")
                .Bool(true)
                .EndObject();
    }
    else if (auto* list = dynamic_cast<wxListCtrl*>(&window))
    {
        // Headings are written only in report view; the check sits in the loop condition, so other
        // views write none.
        for (int column = 0; list->InReportView() && column < list->GetColumnCount(); ++column)
        {
            wxListItem heading;
            heading.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(column, heading);
            WriteText(json, heading.GetText(), false);
        }
    }
    else if (auto* tree = dynamic_cast<wxTreeCtrl*>(&window))
    {
        // An empty tree has no valid root and writes nothing; otherwise the root's label is
        // skipped and its descendants are written.
        if (tree->GetRootItem().IsOk())
            WriteTreeTexts(json, *tree, tree->GetRootItem());
    }
    else if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
    {
        for (std::size_t page = 0; page < book->GetPageCount(); ++page)
            WriteText(json, book->GetPageText(page), false);
    }
    else if (dynamic_cast<wxStaticText*>(&window) != nullptr || dynamic_cast<wxButton*>(&window) != nullptr ||
             dynamic_cast<wxCheckBox*>(&window) != nullptr ||
             dynamic_cast<wxRadioButton*>(&window) != nullptr)
        WriteText(json, wxControl::RemoveMnemonics(window.GetLabel()), clipped);
    else if (dynamic_cast<wxStaticBox*>(&window) != nullptr)
        WriteText(json, wxControl::RemoveMnemonics(window.GetLabel()), false);
    // Hidden children and top-level children such as owned dialogs are skipped, together with
    // everything beneath them.
    for (wxWindow* child : window.GetChildren())
    {
        if (child->IsShown() && !child->IsTopLevel())
            WriteTexts(json, *child);
    }
}

} // namespace

// Opens the "texts" array under the current object. Its first entry is the window's own label,
// when that label is not empty.
void WriteWindowTexts(CJsonWriter& json, wxWindow& window)
{
    json.Key("texts").BeginArray();
    WriteText(json, window.GetLabel(), false); // a top-level window's title
    WriteTexts(json, window);
    json.EndArray();
}

// "ok" and "cancel" map to the standard ids. Any other name is looked up in the window's table and
// searched for among the descendants by the id CDialogResource derives from that entry. An unknown
// name returns null.
wxWindow* FindScriptControl(wxWindow& window, const std::string& name)
{
    if (name == "ok" || name == "cancel")
        return window.FindWindow(name == "ok" ? wxID_OK : wxID_CANCEL);
    for (const CControlId& id : NamesOf(window))
    {
        if (name == id.name)
            return window.FindWindow(CDialogResource::WindowId(id));
    }
    return nullptr;
}

std::string ScriptControlName(const wxWindow& window, const wxWindow& control)
{
    // The same naming that WriteScriptControls uses, so a name reported for a control matches the
    // dump's keys.
    return NameOf(NamesOf(window), control);
}

void WriteScriptControls(CJsonWriter& json, wxWindow& window)
{
    // The caller must have a JSON object open; one key is added for each named descendant.
    WriteChildren(json, NamesOf(window), window);
}

// Returns an empty string on success, or a message saying why the value did not fit the control.
// The value is parsed once as a base-10 number for all kinds: "12" gives 12 as a number, "12a"
// gives 12 but not as a number, and "" gives 0 and not a number.
std::string SetControlAsUser(wxWindow* control, const std::string& value)
{
    const wxString text = ToWx(value);
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    const bool isNumber = !value.empty() && end != nullptr && *end == '\0';
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
    {
        // Only the value is set; no event is sent from here.
        combo->SetValue(text);
        return std::string();
    }
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
    {
        // Focus comes first and a kill-focus event follows the new value, so handlers that check
        // or store the field when the user leaves it run as they do after typing.
        edit->SetFocus();
        edit->SetValue(text);
        // Leaving the field, as the user moves on.
        wxFocusEvent left(wxEVT_KILL_FOCUS, edit->GetId());
        Send(edit, left);
        return std::string();
    }
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
    {
        // Any non-zero number ticks the box: "1" checks it, while "0" or a word such as "yes"
        // (parsed as 0) clears it. The click event carries the same state.
        check->SetValue(number != 0);
        wxCommandEvent clicked(wxEVT_CHECKBOX);
        clicked.SetInt(number != 0 ? 1 : 0);
        Send(check, clicked);
        return std::string();
    }
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
    {
        // The value is ignored: the button is always selected, and the event reports it as chosen.
        radio->SetValue(true);
        wxCommandEvent clicked(wxEVT_RADIOBUTTON);
        clicked.SetInt(1);
        Send(radio, clicked);
        return std::string();
    }
    if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control))
    {
        wxDateTime day;
        // The value has to be an ISO date of the form YYYY-MM-DD. No change event is sent.
        if (!day.ParseISODate(text))
            return "not a date: " + value;
        date->SetValue(day);
        return std::string();
    }
    if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        // An item's exact text is tried first, then the value as an index. With the items "Daily"
        // and "Weekly", both "Weekly" and "1" select index 1, but "1" picks an item whose text is
        // "1" if there is one.
        int index = choice->FindString(text, /*caseSensitive=*/true);
        if (index == wxNOT_FOUND && isNumber && number >= 0 && number < static_cast<long>(choice->GetCount()))
            index = static_cast<int>(number);
        if (index == wxNOT_FOUND)
            return "no choice " + value;
        choice->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE);
        chosen.SetInt(index);
        Send(choice, chosen);
        return std::string();
    }
    if (auto* spin = dynamic_cast<wxSpinButton*>(control))
    {
        // Only the spin event is sent, carrying the number, and the button's own value is left
        // unchanged; a value that is not a number sends position 0.
        wxSpinEvent spun(wxEVT_SPIN);
        spun.SetPosition(static_cast<int>(number));
        Send(spin, spun);
        return std::string();
    }
    if (auto* picker = dynamic_cast<wxTimePickerCtrl*>(control))
    {
        // atoi reads the hour before the colon and the minutes after it, and seconds are 0: "7:30"
        // sets 7 and 30. A value without a colon, or one SetTime refuses, returns the error.
        const std::size_t colon = value.find(':');
        return colon != std::string::npos &&
                       picker->SetTime(std::atoi(value.c_str()), std::atoi(value.c_str() + colon + 1), 0)
                   ? std::string()
                   : "not a time: " + value;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(control))
    {
        // The value must be a row index from 0 up to the row count minus one. That row is selected
        // and focused through its state, and no event is sent from here.
        if (!isNumber || number < 0 || number >= list->GetItemCount())
            return "no row " + value;
        list->SetItemState(number, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return std::string();
    }
    // Any other kind of control, such as a label or a button, takes no value.
    return "the control takes no value";
}
