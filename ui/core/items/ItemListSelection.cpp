/*
 * Keeps the list's selection index pointing at the same item when rows are sorted or one is
 * deleted; an item is identified by its link and list database.
 */
#include "ui/core/items/ItemListSelection.h"

#include "ui/core/items/ItemRows.h"

// For example, selected 5 and deleted 2 gives 4, and selected 1 and deleted 2 gives 1. With no
// selection (-1) and any deleted row from 0 up, the result stays -1.
int SelectedRowAfterDelete(int selected, int deleted)
{
    if (selected > deleted)
        return selected - 1;
    return selected < deleted ? selected : -1;
}

int SortRowsKeepingSelection(std::vector<CItemRow>& rows, int selected, int column)
{
    const bool hasSelection = selected >= 0 && selected < static_cast<int>(rows.size());
    const CItemRow* row = hasSelection ? &rows[static_cast<std::size_t>(selected)] : nullptr;
    // The link and list file are copied before sorting, because the sort moves elements and `row`
    // would then point at another item.
    const CUtf8String link = row != nullptr ? RowLink(*row) : CUtf8String();
    const CUtf8String listFile = row != nullptr ? RowListFile(*row) : CUtf8String();
    SortRowsByColumnClick(rows, column);
    if (link.IsEmpty())
        return -1;
    for (std::size_t index = 0; index < rows.size(); ++index)
    {
        if (RowHolds(rows[index], link, listFile))
            return static_cast<int>(index);
    }
    return -1;
}
