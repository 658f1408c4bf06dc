/*
 * Builds the second tool bar from a find button, the history-backed search combo, a label and the
 * list choice. Enter in the combo and the find button both lead to one SubmitSearch call.
 * SubmitSearch reads both controls into the stored request, records the text in the combo's
 * history, empties the box and hands the request to the optional submit callback.
 */
#include "ui/wx/frame/CComboToolBar.h"

#include "settings/StringTable.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"

#include <wx/stattext.h>

CSmartComboBox::CSmartComboBox(wxWindow* parent, wxWindowID id, int width)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER)
{
}

int CSmartComboBox::AddToHistory(const CUtf8String& text)
{
    // A negative index means the history took nothing, and the combo's list is left as it was.
    const int index = m_history.Add(text);
    if (index < 0)
        return index;
    // On wxComboBox, Clear empties the text field as well as the list. So the typed text is saved
    // first and put back with ChangeValue, which sends no text event.
    const wxString typed = GetValue();
    Clear();
    for (const CUtf8String& entry : m_history.GetEntries())
        Append(ToWx(entry));
    ChangeValue(typed);
    return index;
}

bool CSmartComboBox::HasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit in a child window of the combo rather than the combo itself, so
    // descendants count as focus too.
    return focus != nullptr && (focus == this || IsDescendant(const_cast<wxWindow*>(focus)));
}

CUtf8String CSmartComboBox::GetText() const
{
    return ToUtf8(GetValue());
}

void CSmartComboBox::SetText(const CUtf8String& text)
{
    ChangeValue(ToWx(text));
}

bool CSmartComboBox::GetSelection(long& start, long& end) const
{
    wxComboBox::GetSelection(&start, &end);
    return start >= 0 && end >= 0;
}

void CSmartComboBox::SetInsertionPoint(long position)
{
    wxComboBox::SetInsertionPoint(position);
}

CComboToolBar::CComboToolBar(wxWindow* parent, Submit submit)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER),
      m_submit(std::move(submit))
{
    AddTool(wxID_FIND, LoadWxString(kIdsFind), LoadStripImage("toolbar168", 0),
            LoadWxString(kIdsSearchListTip));
    m_search = new CSmartComboBox(this, static_cast<int>(FrameCommandIds::kSearchCombo), kSearchWidth);
    AddControl(m_search);
    AddControl(new wxStaticText(this, wxID_ANY, LoadWxString(kIdsSearchIn)));
    m_lists = new wxChoice(this, static_cast<int>(FrameCommandIds::kListCombo), wxDefaultPosition,
                           wxSize(kListWidth, -1));
    AddControl(m_lists);
    Realize();

    m_search->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SubmitSearch(); });
    Bind(
        wxEVT_TOOL, [this](wxCommandEvent&) { SubmitSearch(); }, wxID_FIND);
}

bool CComboToolBar::FillListSelector(const std::vector<CUtf8String>& labels)
{
    m_lists->Clear();
    for (const CUtf8String& label : labels)
        m_lists->Append(ToWx(label));
    // Only a non-empty list gets a selection; with no labels the choice stays unselected. The
    // result is true in every case.
    if (!labels.empty())
        m_lists->SetSelection(0);
    return true;
}

CSearchRequest CComboToolBar::SubmitSearch()
{
    // The stored request is reset first, so no field carries over from the previous search.
    m_request = CSearchRequest();
    m_request.listLabel = ToUtf8(m_lists->GetStringSelection());
    m_request.searchText = m_search->GetText();
    m_search->AddToHistory(m_request.searchText);
    m_search->SetText(CUtf8String());
    // The callback is optional; without one the request is only returned.
    if (m_submit)
        m_submit(m_request);
    return m_request;
}
