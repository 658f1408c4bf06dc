#pragma once

// RSS 2.0 of what the item list shows: one "item" per row, in row order, read from the list
// database the row names (rows that name no stored item are left out).

#include "ui/core/frame/IItemListPort.h"

bool ExportRss(const IItemListPort& items, const char* path);
