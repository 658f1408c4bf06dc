#pragma once

// The drop-down of a combo cell on the screen: a bordered pop-up with the entries drawn from
// CXComboList's top index and a scroll bar of its own. The report list keeps the keyboard focus
// and hands its keys over while the drop-down is open (GTK gives a pop-up no focus of its own);
// the selection follows the mouse as it moves over the entries.

#include "ui/core/downloads/CXComboList.h"

#include <wx/popupwin.h>
#include <wx/scrolbar.h>

#include <functional>

class CXComboListView final : public wxPopupWindow, private IXComboListOwner
{
public:
    // The outcome: the chosen entry, or -1 when the drop-down was left without a choice.
    using Done = std::function<void(int choice)>;

    CXComboListView(wxWindow* owner, const std::vector<CUtf8String>& items, int selected, int visibleItems,
                    Done done);

    // Shows the drop-down below a rectangle in screen coordinates, as wide as it.
    void ShowBelow(const wxRect& screenRect);
    // A key of the owner; false when it is not the drop-down's.
    bool HandleKey(const wxKeyEvent& event);
    CXComboList& GetList() { return m_list; }

private:
    void OnComboListReturn() override { Finish(m_list.GetCurSel()); }
    void OnComboListEscape() override { Finish(-1); }
    void OnComboListKeyDown() override {}
    void OnComboListLButtonUp() override { Finish(m_list.GetCurSel()); }

    void Finish(int choice);
    void SyncScrollBar();
    void OnPaintItems(wxPaintEvent& event);
    void OnScroll(wxScrollEvent& event);

    CXComboList m_list;
    wxWindow* m_items = nullptr;
    wxScrollBar* m_scrollBar = nullptr;
    int m_visibleItems;
    Done m_done;
};
