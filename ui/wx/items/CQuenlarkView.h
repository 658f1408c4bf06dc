#pragma once

// The item list pane: a virtual report list, so that ten thousand rows cost nothing to show (the
// rows live here and the control asks for the texts and images of the rows it draws). Unread rows
// are drawn bold; each row's image shows its media kind, whether its attachment is here and
// whether its page is archived. What the user does becomes a message to the main frame
// (CItemViewEvents); a click on a column header sorts the rows.

#include "ui/core/frame/IItemListPort.h"
#include "ui/core/items/CItemViewEvents.h"

#include <wx/listctrl.h>

class CFrameMessageRouter;

class CQuenlarkView final : public wxListView, public IItemListPort
{
public:
    // The view sends its messages through the frame's router, which must outlive it.
    CQuenlarkView(wxWindow* parent, CFrameMessageRouter& router);
    ~CQuenlarkView() override;

    void SetColumns(const std::vector<CListColumn>& columns) override;
    void SetRows(std::vector<CItemRow> rows) override;
    void ClearRows() override;
    int GetRowCount() const override;
    const CItemRow* GetRow(int index) const override;
    bool UpdateRow(int index, const CItemRow& row) override;
    bool DeleteRow(int index) override;
    int GetSelectedRow() const override;
    bool SelectRow(int index) override;
    int GetTopRow() const override;
    void ScrollToTopRow(int index) override;
    // The list, or a window inside it, has the focus.
    bool IsActivePane() const override { return IsDescendant(wxWindow::FindFocus()); }

    // The row the last right click hit (-1 when none).
    int GetHitRow() const { return m_events.GetHitRow(); }
    // What a click on the column header does.
    void SortByColumn(int column);
    // Runs a command of the row menus as if it was chosen there.
    bool RunMenuCommand(unsigned command) { return m_events.OnMenuCommand(command); }
    // What a right click on the row does before its menu is shown: the menu it would show (0: none).
    unsigned PrepareRowMenu(int row);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnActivated(wxListEvent& event);
    void OnKeyDown(wxListEvent& event);
    void OnMenu(wxCommandEvent& event);
    // The title column takes what the others leave of the pane, until the user sizes a column.
    void FitTitleColumn();
    void ShowRowMenu(unsigned menu);
    void ClearSelection();

    std::vector<CItemRow> m_rows;
    CItemViewEvents m_events;
    mutable wxItemAttr m_unread; // handed out by the const drawing callback
    bool m_doubleClicked = false;
    bool m_columnsSizedByUser = false;
};
