#pragma once

// The item list's rows as the frame makes them from a feed store's items: the columns, the view
// filter, the sort order and its column-click rule, the row image, and the meaning of each row's
// record.

#include "feeds/CFeedItem.h"
#include "ui/core/frame/IItemListPort.h"

#include <vector>

class ITorrentEngine;

// The view filter ("nFilterList"): a set of these bits; 0 shows every item.
namespace ItemFilter
{
constexpr int kUnreadOnly = 0x1;
constexpr int kReadOnly = 0x2;
constexpr int kArchivedOnly = 0x4;
constexpr int kDownloadableOnly = 0x10;
} // namespace ItemFilter

// The filter after one of the view commands (All Items, Read Only, Unread Only, Archived Only,
// Downloadable Only): All clears every bit; Read Only and Unread Only switch between the two when
// their own bit is set already and otherwise take their bit alone; the other two toggle theirs.
int NextViewFilter(int filter, unsigned command);
// Whether the view command shows a check mark under the filter.
bool IsViewFilterChecked(int filter, unsigned command);

// Title 480, Author 80, Category 80, Publish Date 100 pixels.
std::vector<CListColumn> ItemListColumns();
constexpr int kItemDateColumn = 3;

// Row images: one per media kind, each in four states (attachment here or not, page archived or
// not). The window layer draws kItemImageCount images in this order.
constexpr int kItemImageCount = 24;
int ItemRowImage(int kind, bool attachmentHere, bool archived);

// The item's page is kept in the archive (its attributes are 1).
bool IsArchivedItem(const CFeedItem& item);
bool PassesViewFilter(const CFeedItem& item, int filter);

// The record of a row.
inline CUtf8String RowLink(const CItemRow& row)
{
    return row.link.c_str();
}
inline CUtf8String RowListFile(const CItemRow& row)
{
    return row.listFile ? row.listFile->c_str() : "";
}
inline CUtf8String RowEnclosureUrl(const CItemRow& row)
{
    return row.enclosureUrl.c_str();
}
inline int RowKind(const CItemRow& row)
{
    return row.kind;
}
inline bool RowArchived(const CItemRow& row)
{
    return row.archived == 1;
}
// Whether the row holds this item of this list database.
bool RowHolds(const CItemRow& row, const CUtf8String& link, const CUtf8String& listFile);
// Whether the row's image shows its attachment here (see ItemRowImage).
inline bool RowShowsAttachmentHere(const CItemRow& row)
{
    return (row.image & 1) != 0;
}

// Whether the row's attachment is on this machine: a downloaded file, or a torrent the engine holds.
bool IsAttachmentHere(int kind, const CUtf8String& enclosureUrl, const CUtf8String& localName,
                      ITorrentEngine* engine);

// One row of the item, in the list database `listFile`.
CItemRow MakeItemRow(const CFeedItem& item, const std::shared_ptr<const std::string>& listFile,
                     ITorrentEngine* engine);
// Sets the row image from the record and the attachment state.
void SetRowImage(CItemRow& row, bool attachmentHere);

// The rows of the items that pass the filter, sorted by the column when the order is not 0 (-1
// ascending, 1 descending; equal rows keep the store's order, newest first). The items are used
// up.
std::vector<CItemRow> BuildItemRows(std::vector<CFeedItem>&& items, const CUtf8String& listFile,
                                    int sortColumn, int sortOrder, int filter, ITorrentEngine* engine);

// Column order: the date column by date (texts that are no date after those that are, in text
// order), every other column by its text.
bool RowLess(const CItemRow& left, const CItemRow& right, int column);
void SortRows(std::vector<CItemRow>& rows, int column, bool ascending);

// A click on a column header sorts by it, ascending after a descending (or no) order and
// descending after an ascending one. Returns the order to store ("nSortOrder": -1 ascending, 1
// descending).
int NextSortOrder(int storedOrder);
// A click on a column header: the rows sorted by the column in the order that follows the stored
// one, and the column and order stored in the preferences. Returns the new order.
int SortRowsByColumnClick(std::vector<CItemRow>& rows, int column);
