/*
 * Turns feed items into item-list rows. Items that fail the view filter flags are dropped, and
 * each kept item becomes a row with its record, its column texts and an image chosen from media
 * kind, attachment presence and archive state. The rows are then stable-sorted if a sort order is
 * given. Menu commands change the filter flags through NextViewFilter, and IsViewFilterChecked
 * gives the matching check marks. A column click flips the sort direction stored in the
 * configuration's window settings, sorts by that column and saves the new direction.
 */
#include "ui/core/ItemRows.h"

#include "settings/CConfig.h"
#include "ui/core/FrameCommandIds.h"
#include "ui/core/ItemAttachments.h"

#include <algorithm>

namespace
{

// The image slot of a media kind (an unknown kind is drawn as a file).
int ImageSlot(int kind)
{
    switch (kind)
    {
    case kItemNews:
        return 0;
    case kItemAudio:
        return 1;
    case kItemVideo:
        return 2;
    case kItemTorrent:
        return 4;
    case kItemStream:
        return 5;
    default:
        return 3;
    }
}

// `count` digits at `p` (a NUL-terminated text: the test stops at its end).
bool ReadDigits(const char* p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i)
    {
        // A NUL fails this test because it is below '0', so a short text stops here before any
        // later character is read.
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

// A stored date ("YYYY-MM-DD", then " hh:mm:ss" or "Thh:mm:ss" when it has a time) as one number
// that orders as the dates do; false when the text does not start with a date.
bool DateKey(const CUtf8String& text, long long& key)
{
    const char* p = text.GetString();
    int year = 0;
    int month = 0;
    int day = 0;
    // The checks short-circuit left to right, so each position is read only after every earlier
    // one held a non-NUL character.
    if (!ReadDigits(p, 4, year) || p[4] != '-' || !ReadDigits(p + 5, 2, month) || p[7] != '-' ||
        !ReadDigits(p + 8, 2, day))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // A bare "YYYY-MM-DD" has NUL at position 10, so it counts as untimed and gets hour and minute
    // 0.
    const bool timed = (p[10] == ' ' || p[10] == 'T') && ReadDigits(p + 11, 2, hour) && p[13] == ':' &&
                       ReadDigits(p + 14, 2, minute);
    if (!timed)
        hour = minute = 0;
    else if (p[16] != ':' || !ReadDigits(p + 17, 2, second))
        second = 0;
    // The key reads as the decimal digits YYYYMMDDhhmmss, so month 05, day 07 and 08:09 end the
    // key in 0507080900. A four-digit year keeps it below 10^14, well inside long long.
    key = ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    return true;
}

int CompareDates(const CUtf8String& left, const CUtf8String& right)
{
    long long leftKey = 0;
    long long rightKey = 0;
    const bool leftDate = DateKey(left, leftKey);
    const bool rightDate = DateKey(right, rightKey);
    // A text that parses as a date sorts before one that does not.
    if (leftDate != rightDate)
        return leftDate ? -1 : 1;
    if (leftDate && leftKey != rightKey)
        return leftKey < rightKey ? -1 : 1;
    // Equal keys, or two non-dates, fall back to plain text order, so "…T08:00" and "… 08:00"
    // still get a fixed order.
    return left.Compare(right);
}

const CUtf8String& ColumnText(const CItemRow& row, int column)
{
    // Column 0 and any column not listed use the title.
    switch (column)
    {
    case 1:
        return row.author;
    case 2:
        return row.category;
    case kItemDateColumn:
        return row.date;
    default:
        return row.title;
    }
}

} // namespace

int NextViewFilter(int filter, unsigned command)
{
    using namespace ItemFilter;
    switch (command)
    {
    case FrameCommandIds::kFilterAll:
        return 0;
    case FrameCommandIds::kFilterRead:
        // Read toggles between the two exclusive states. From no read flag it sets read-only and
        // clears unread-only, and from read-only it switches to unread-only. These commands never
        // leave both flags set.
        return (filter & kReadOnly) == 0 ? (filter | kReadOnly) & ~kUnreadOnly : (filter & ~kReadOnly) | kUnreadOnly;
    case FrameCommandIds::kFilterUnread:
        return (filter & kUnreadOnly) == 0 ? (filter | kUnreadOnly) & ~kReadOnly : (filter & ~kUnreadOnly) | kReadOnly;
    case FrameCommandIds::kFilterArchived:
        // Archived and downloadable toggle on their own with XOR and leave the other flags alone.
        return filter ^ kArchivedOnly;
    case FrameCommandIds::kFilterDownloadable:
        return filter ^ kDownloadableOnly;
    default:
        return filter;
    }
}

bool IsViewFilterChecked(int filter, unsigned command)
{
    using namespace ItemFilter;
    switch (command)
    {
    case FrameCommandIds::kFilterAll:
        // All shows as checked only when no flag is set.
        return filter == 0;
    case FrameCommandIds::kFilterRead:
        return (filter & kReadOnly) != 0;
    case FrameCommandIds::kFilterUnread:
        return (filter & kUnreadOnly) != 0;
    case FrameCommandIds::kFilterArchived:
        return (filter & kArchivedOnly) != 0;
    case FrameCommandIds::kFilterDownloadable:
        return (filter & kDownloadableOnly) != 0;
    default:
        return false;
    }
}

std::vector<CListColumn> ItemListColumns()
{
    // Widths are pixels, in the column order that ColumnText uses.
    return {{"Title", 480}, {"Author", 80}, {"Category", 80}, {"Publish Date", 100}};
}

int ItemRowImage(int kind, bool attachmentHere, bool archived)
{
    // Each media kind owns four images: +1 when the attachment is present, +2 when archived. For
    // example, audio (slot 1) that is present and archived gives 4+1+2 = 7. Indices run from 0 to
    // 23.
    return ImageSlot(kind) * 4 + (attachmentHere ? 1 : 0) + (archived ? 2 : 0);
}

bool IsArchivedItem(const CFeedItem& item)
{
    // Only a status of exactly "1" counts as archived.
    return item.status.Equals("1");
}

bool PassesViewFilter(const CFeedItem& item, int filter)
{
    // Every set flag must hold, so with both read-only and unread-only set nothing passes.
    if ((filter & ItemFilter::kUnreadOnly) != 0 && item.read)
        return false;
    if ((filter & ItemFilter::kReadOnly) != 0 && !item.read)
        return false;
    if ((filter & ItemFilter::kArchivedOnly) != 0 && !IsArchivedItem(item))
        return false;
    // Either an enclosure URL or a local enclosure file makes an item downloadable.
    if ((filter & ItemFilter::kDownloadableOnly) != 0 && item.enclosureUrl.IsEmpty() && item.enclosureFile.IsEmpty())
        return false;
    return true;
}

bool IsAttachmentHere(int kind, const CUtf8String& enclosureUrl, const CUtf8String& localName, ITorrentEngine* engine)
{
    // Torrent presence is decided by the engine. News never has an attachment, and the other kinds
    // need a local name that FindEnclosureFile can locate.
    if (kind == kItemTorrent)
        return IsTorrentPresent(enclosureUrl, engine);
    if (kind == kItemNews || localName.IsEmpty())
        return false;
    CDiskFile file;
    return FindEnclosureFile(localName, file);
}

void SetRowImage(CItemRow& row, bool attachmentHere)
{
    row.image = ItemRowImage(RowKind(row), attachmentHere, RowArchived(row));
}

CItemRow MakeItemRow(CFeedItem&& item, const CUtf8String& listFile, ITorrentEngine* engine)
{
    CItemRow row;
    // The kind and presence are computed before any field of the item is moved out below.
    const int kind = GetItemMediaKind(item.enclosureType, item.enclosureUrl);
    const bool here = IsAttachmentHere(kind, item.enclosureUrl, item.enclosureFile, engine);
    // The item's own list file wins when it has one, else the caller's listFile is used.
    row.data = CListItemData(item.listFile.IsEmpty() ? listFile : item.listFile, item.link, item.link,
                             item.enclosureUrl, static_cast<std::int16_t>(IsArchivedItem(item) ? 1 : 0),
                             static_cast<std::int16_t>(kind));
    row.title = std::move(item.title);
    row.author = std::move(item.author);
    row.category = std::move(item.category);
    row.date = std::move(item.pubDate);
    row.read = item.read;
    SetRowImage(row, here);
    return row;
}

std::vector<CItemRow> BuildItemRows(std::vector<CFeedItem>&& items, const CUtf8String& listFile, int sortColumn,
                                    int sortOrder, int filter, ITorrentEngine* engine)
{
    std::vector<CItemRow> rows;
    // Reserves for every item, even though filtered ones are then dropped.
    rows.reserve(items.size());
    for (CFeedItem& item : items)
    {
        if (PassesViewFilter(item, filter))
            rows.push_back(MakeItemRow(std::move(item), listFile, engine));
    }
    // The kept items were moved from, so the caller gets back an empty vector.
    items.clear();
    // Order 0 keeps source order and a negative order sorts ascending.
    if (sortOrder != 0)
        SortRows(rows, sortColumn, sortOrder < 0);
    return rows;
}

bool RowLess(const CItemRow& left, const CItemRow& right, int column)
{
    // The date column orders by the parsed date key and the other columns by text.
    if (column == kItemDateColumn)
        return CompareDates(left.date, right.date) < 0;
    return ColumnText(left, column).Compare(ColumnText(right, column)) < 0;
}

void SortRows(std::vector<CItemRow>& rows, int column, bool ascending)
{
    // Descending swaps the comparator's arguments instead of reversing, so rows that compare equal
    // keep their source order both ways.
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const CItemRow& a, const CItemRow& b) { return RowLess(a, b, column); });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const CItemRow& a, const CItemRow& b) { return RowLess(b, a, column); });
}

int NextSortOrder(int storedOrder)
{
    // Ascending (negative) becomes descending (1), and anything else, including 0 for unsorted,
    // becomes ascending (-1).
    return storedOrder < 0 ? 1 : -1;
}

int SortRowsByColumnClick(std::vector<CItemRow>& rows, int column)
{
    CConfig* config = GetConfig();
    // Without a configuration, default settings are flipped and nothing is saved.
    CWindowSettings view = config != nullptr ? config->GetWindowSettings() : CWindowSettings();
    view.nSortColumn = column;
    // The stored direction flips even when the clicked column differs from the stored one.
    view.nSortOrder = NextSortOrder(view.nSortOrder);
    SortRows(rows, column, view.nSortOrder < 0);
    if (config != nullptr)
        config->SetWindowSettings(view);
    return view.nSortOrder;
}
