#pragma once

// The second tool bar: the search box (a combo with the history of typed searches) and the list
// selector. Enter in the search box, or its find button, hands the search to the frame with
// WM_APP_FIND; while the search box has the focus, the frame's Cut, Copy and Paste act on its text.

#include "ui/core/frame/IEditFieldPort.h"
#include "ui/core/items/CSearchHistory.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/toolbar.h>

#include <functional>
#include <vector>

// The search box: a combo whose list is its history.
class CSmartComboBox : public wxComboBox, public IEditFieldPort
{
public:
    CSmartComboBox(wxWindow* parent, wxWindowID id, int width);

    // Adds the text to the history and shows the history as the list; the new index or -1.
    int AddToHistory(const CUtf8String& text);
    const CSearchHistory& GetHistory() const { return m_history; }

    bool HasFocus() const override;
    CUtf8String GetText() const override;
    void SetText(const CUtf8String& text) override;
    bool GetSelection(long& start, long& end) const override;
    void SetInsertionPoint(long position) override;

private:
    CSearchHistory m_history;
};

class CComboToolBar : public wxToolBar
{
public:
    // Called with the search request; it is valid during the call.
    using Submit = std::function<void(const CSearchRequest&)>;

    static constexpr int kSearchWidth = 150;
    // Room for a list name of about fifteen letters in the desktop's font beside the arrow.
    static constexpr int kListWidth = 150;

    CComboToolBar(wxWindow* parent, Submit submit);

    // The list selector's labels in order, the first selected.
    bool FillListSelector(const std::vector<CUtf8String>& labels);
    // Reads both boxes, records the search in the history, empties the search box and submits.
    CSearchRequest SubmitSearch();

    CSmartComboBox* GetSearchBox() const { return m_search; }
    wxChoice* GetListSelector() const { return m_lists; }

private:
    Submit m_submit;
    CSmartComboBox* m_search = nullptr;
    wxChoice* m_lists = nullptr;
    CSearchRequest m_request;
};
