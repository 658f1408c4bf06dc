#pragma once

// The item list pane as the frame's decisions see it: a report list of rows, each with four
// column texts, a row image and the record that ties it to its item in a list database. The list
// owns the rows and their records; the window layer shows them (a virtual list asks for the texts
// of the rows it draws).

#include "foundation/text/CUtf8String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CListColumn
{
    CUtf8String header;
    int width = 0; // pixels
};

// A row: the texts of its columns (UTF-8), its image, and its record (archive flag, media kind,
// link, list database, the item's key there, enclosure URL). The record's texts are fields of the
// row rather than a record object of their own, and the list database's name is shared by the
// rows of one fill: a list holds ten thousand rows and each costs only what it shows. The item's
// key in its list database is its link, which the item table keeps unique.
struct CItemRow
{
    std::string title;
    std::string author;
    std::string category;
    std::string date;
    int image = 0;
    bool read = false;         // unread rows stand out
    std::int16_t archived = 0; // 1 while the item's page is kept in the archive
    std::int16_t kind = 0;     // media kind (ItemAttachments.h)
    std::string link;
    std::shared_ptr<const std::string> listFile;
    std::string enclosureUrl;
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
    // The first row the list shows (-1 when it shows none), and scrolling so that a row is the first
    // one shown (as far as the list scrolls). A list without scrolling shows every row.
    virtual int GetTopRow() const { return GetRowCount() > 0 ? 0 : -1; }
    virtual void ScrollToTopRow(int) {}
    // The list has the keyboard focus (the frame's Delete acts on it then).
    virtual bool IsActivePane() const { return false; }
};
