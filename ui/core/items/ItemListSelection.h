#pragma once

// The item list's selection stays on its item when the rows change under it: a column click
// reorders them, a delete removes one above or below it.

#include "ui/core/frame/IItemListPort.h"

#include <vector>

// The row selected once row `deleted` has gone: the row above when the selection was below it, the
// same row when it was above; none (-1) when the selection was the row deleted, or none was.
int SelectedRowAfterDelete(int selected, int deleted);

// A click on a column header: the rows sorted as SortRowsByColumnClick sorts them, and the row that
// now holds the item of the row `selected` (its link in its list database); -1 when no row was
// selected or its item has no link.
int SortRowsKeepingSelection(std::vector<CItemRow>& rows, int selected, int column);
