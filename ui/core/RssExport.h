#pragma once

// RSS 2.0 of what the item list shows: one "item" per row, in row order, read from the list
// database the row names (rows that name no stored item are left out).

#include "ui/core/IItemListPort.h"

// The row record's texts that name the stored item: its link and its list database.
const CUtf8String& GetRowItemLink(const CItemRow& row);
const CUtf8String& GetRowListFile(const CItemRow& row);

bool ExportRss(const IItemListPort& items, const char* path);
