/*
 * Keeps the item list's rows in m_rows and serves them to a virtual report control, which asks for
 * each drawn cell's text and image through OnGetItemText and OnGetItemImage. Every change to the
 * rows is followed by a new item count or a refresh, so the control always draws from m_rows.
 * Indexes outside the rows are refused with false or null and nothing is touched.
 */
#include "ui/wx/CWxItemList.h"

#include "ui/wx/WxText.h"

CWxItemList::CWxItemList(wxWindow* parent, wxWindowID id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL)
{
}

void CWxItemList::SetColumns(const std::vector<CListColumn>& columns)
{
    DeleteAllColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        InsertColumn(static_cast<long>(i), ToWx(columns[i].header), wxLIST_FORMAT_LEFT, columns[i].width);
}

void CWxItemList::SetRows(std::vector<CItemRow> rows)
{
    m_rows = std::move(rows);
    SetItemCount(static_cast<long>(m_rows.size()));
    // Selection is kept by index, so old selections would now point at unrelated new rows; all of
    // them are cleared.
    for (long selected = GetFirstSelected(); selected != -1; selected = GetNextSelected(selected))
        Select(selected, false);
    Refresh();
}

void CWxItemList::ClearRows()
{
    SetRows({});
}

int CWxItemList::GetRowCount() const
{
    return static_cast<int>(m_rows.size());
}

const CItemRow* CWxItemList::GetRow(int index) const
{
    // Null for any index outside 0..count-1, for example the -1 that GetSelectedRow gives when
    // nothing is selected.
    return index >= 0 && index < GetRowCount() ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
}

bool CWxItemList::UpdateRow(int index, const CItemRow& row)
{
    if (index < 0 || index >= GetRowCount())
        return false;
    m_rows[static_cast<std::size_t>(index)] = row;
    // The count is unchanged, so only that one item is redrawn.
    RefreshItem(index);
    return true;
}

bool CWxItemList::DeleteRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return false;
    m_rows.erase(m_rows.begin() + index);
    // Every row after the deleted one moves up by one, so the count is set again and the whole
    // list redraws.
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
    return true;
}

int CWxItemList::GetSelectedRow() const
{
    // -1 when no row is selected.
    return static_cast<int>(GetFirstSelected());
}

bool CWxItemList::SelectRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return false;
    Select(index, true);
    Focus(index);
    return true;
}

wxString CWxItemList::OnGetItemText(long item, long column) const
{
    const CItemRow* row = GetRow(static_cast<int>(item));
    if (row == nullptr)
        return wxString();
    // The columns are fixed by position whatever headers SetColumns gave: 0 title, 1 author, 2
    // category, 3 date, and any other column shows empty.
    switch (column)
    {
    case 0:
        return ToWx(row->title);
    case 1:
        return ToWx(row->author);
    case 2:
        return ToWx(row->category);
    case 3:
        return ToWx(row->date);
    default:
        return wxString();
    }
}

int CWxItemList::OnGetItemImage(long item) const
{
    const CItemRow* row = GetRow(static_cast<int>(item));
    // -1 asks the control for no image.
    return row != nullptr ? row->image : -1;
}
