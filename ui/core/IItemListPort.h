#pragma once

// The item list pane as the frame's decisions see it: a report list of rows, each with four
// column texts, a row image and the record that ties it to its item in a list database. The list
// owns the rows and their records; the window layer shows them (a virtual list asks for the texts
// of the rows it draws).

#include "downloads/CListItemData.h"
#include "foundation/CUtf8String.h"

#include <vector>

struct CListColumn
{
    CUtf8String header;
    int width = 0; // pixels
};

struct CItemRow
{
    CUtf8String title;
    CUtf8String author;
    CUtf8String category;
    CUtf8String date;
    int image = 0;
    bool read = false; // unread rows stand out
    CListItemData data; // archive flag, media kind, link, list database, item key, enclosure URL
};

class IItemListPort
{
public:
    virtual ~IItemListPort() = default;

    virtual void SetColumns(const std::vector<CListColumn>& columns) = 0;
    // Replaces every row; the selection is cleared.
    virtual void SetRows(std::vector<CItemRow> rows) = 0;
    virtual void ClearRows() = 0;
    virtual int GetRowCount() const = 0;
    // Null for an index out of range; valid until the rows change.
    virtual const CItemRow* GetRow(int index) const = 0;
    virtual bool UpdateRow(int index, const CItemRow& row) = 0;
    virtual bool DeleteRow(int index) = 0;
    // -1 when no row is selected.
    virtual int GetSelectedRow() const = 0;
    virtual bool SelectRow(int index) = 0;
};
