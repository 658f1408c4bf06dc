#pragma once

// The item list pane as a virtual report list: the rows live here and the control asks for the
// texts and images of the rows it draws, so a long list costs nothing to show.

#include "ui/core/IItemListPort.h"

#include <wx/listctrl.h>

class CWxItemList : public wxListView, public IItemListPort
{
public:
    explicit CWxItemList(wxWindow* parent, wxWindowID id = wxID_ANY);

    void SetColumns(const std::vector<CListColumn>& columns) override;
    void SetRows(std::vector<CItemRow> rows) override;
    void ClearRows() override;
    int GetRowCount() const override;
    const CItemRow* GetRow(int index) const override;
    bool UpdateRow(int index, const CItemRow& row) override;
    bool DeleteRow(int index) override;
    int GetSelectedRow() const override;
    bool SelectRow(int index) override;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    std::vector<CItemRow> m_rows;
};
