/*
 * Turns feed store items into item-list rows and keeps the rules the list needs around them: the
 * view filter bits, each row's image index and the sort order. BuildItemRows filters the items,
 * converts each one through MakeItemRow and then sorts with SortRows, which compares through
 * RowLess. The date column compares parsed date keys, so dates order by time, and every other
 * column by raw text. A row image combines a slot for each kind with two state bits, and
 * SetRowImage recomputes it whenever either state changes. SortRowsByColumnClick reads and stores
 * the window settings, so each click flips the stored order.
 */
#include "ui/core/items/ItemRows.h"

#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/ItemAttachments.h"

#include <algorithm>

namespace
{

// The image slot of a media kind (an unknown kind is drawn as a file).
int ImageSlot(int kind)
{
    // Slots run from 0 to 5 and ItemRowImage multiplies them by 4: the highest image, 5*4+3 = 23,
    // stays below kItemImageCount.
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
        // On failure, value is left partly built; callers use it only when the result is true.
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

// A stored date ("YYYY-MM-DD", then " hh:mm:ss" or "Thh:mm:ss" when it has a time) as one number
// that orders as the dates do; false when the text does not start with a date.
bool DateKey(const char* p, long long& key)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // Each test runs only when the earlier ones passed, so no index past a NUL is read.
    if (!ReadDigits(p, 4, year) || p[4] != '-' || !ReadDigits(p + 5, 2, month) || p[7] != '-' ||
        !ReadDigits(p + 8, 2, day))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Seconds are optional: "YYYY-MM-DDThh:mm" with nothing after it counts as second 0.
    const bool timed = (p[10] == ' ' || p[10] == 'T') && ReadDigits(p + 11, 2, hour) && p[13] == ':' &&
                       ReadDigits(p + 14, 2, minute);
    // A broken time resets hour and minute, so the date keys as midnight.
    if (!timed)
        hour = minute = 0;
    else if (p[16] != ':' || !ReadDigits(p + 17, 2, second))
        second = 0;
    // After the year, each field takes two decimal digits: month 3, day 5, 14:07:09 gives
    // Y0305140709. 100LL keeps the sum in 64 bits, because year*10^10 overflows int.
    key = ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    return true;
}

int CompareDates(const std::string& left, const std::string& right)
{
    long long leftKey = 0;
    long long rightKey = 0;
    const bool leftDate = DateKey(left.c_str(), leftKey);
    const bool rightDate = DateKey(right.c_str(), rightKey);
    // Texts that parse as dates sort before those that do not.
    if (leftDate != rightDate)
        return leftDate ? -1 : 1;
    if (leftDate && leftKey != rightKey)
        return leftKey < rightKey ? -1 : 1;
    // Equal keys, or two non-dates, fall back to plain text order.
    return left.compare(right);
}

const std::string& ColumnText(const CItemRow& row, int column)
{
    // Column 0 and any unknown column sort by the title.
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
        // Filter 0x2 gives 0x1, and filter 0x4 gives 0x6.
        return (filter & kReadOnly) == 0 ? (filter | kReadOnly) & ~kUnreadOnly
                                         : (filter & ~kReadOnly) | kUnreadOnly;
    case FrameCommandIds::kFilterUnread:
        return (filter & kUnreadOnly) == 0 ? (filter | kUnreadOnly) & ~kReadOnly
                                           : (filter & ~kUnreadOnly) | kReadOnly;
    case FrameCommandIds::kFilterArchived:
        // XOR flips only this bit and leaves the read and unread bits as they are.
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
    return {{LoadResourceString(kIdsTitle), 480},
            {LoadResourceString(kIdsAuthor), 80},
            {LoadResourceString(kIdsCategory), 80},
            {LoadResourceString(kIdsPublishDate), 100}};
}

int ItemRowImage(int kind, bool attachmentHere, bool archived)
{
    // A video row (slot 2) with its attachment here and archived gets 2*4+1+2 = 11;
    // RowShowsAttachmentHere reads back bit 0.
    return ImageSlot(kind) * 4 + (attachmentHere ? 1 : 0) + (archived ? 2 : 0);
}

bool IsArchivedItem(const CFeedItem& item)
{
    // Only a status that is exactly "1" counts as archived.
    return item.status.Equals("1");
}

bool PassesViewFilter(const CFeedItem& item, int filter)
{
    if ((filter & ItemFilter::kUnreadOnly) != 0 && item.read)
        return false;
    if ((filter & ItemFilter::kReadOnly) != 0 && !item.read)
        return false;
    if ((filter & ItemFilter::kArchivedOnly) != 0 && !IsArchivedItem(item))
        return false;
    // An item counts as downloadable when it records an enclosure URL or a local file name.
    if ((filter & ItemFilter::kDownloadableOnly) != 0 && item.enclosureUrl.IsEmpty() &&
        item.enclosureFile.IsEmpty())
        return false;
    return true;
}

bool IsAttachmentHere(int kind, const CUtf8String& enclosureUrl, const CUtf8String& localName,
                      ITorrentEngine* engine)
{
    // Torrents are judged by the engine, not by the local name.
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

bool RowHolds(const CItemRow& row, const CUtf8String& link, const CUtf8String& listFile)
{
    // A row without a list file never matches, even an empty listFile.
    return row.link == link.GetString() && row.listFile && *row.listFile == listFile.GetString();
}

CItemRow MakeItemRow(const CFeedItem& item, const std::shared_ptr<const std::string>& listFile,
                     ITorrentEngine* engine)
{
    const auto text = [](const CUtf8String& value) {
        return std::string(value.GetString(), value.GetLength());
    };
    CItemRow row;
    row.title = text(item.title);
    row.author = text(item.author);
    row.category = text(item.category);
    row.date = text(item.pubDate);
    row.read = item.read;
    row.archived = IsArchivedItem(item) ? 1 : 0;
    row.kind = static_cast<std::int16_t>(GetItemMediaKind(item.enclosureType, item.enclosureUrl));
    row.link = text(item.link);
    row.listFile = listFile;
    row.enclosureUrl = text(item.enclosureUrl);
    // The image is set last, once the kind and the archive state are in the row.
    SetRowImage(row, IsAttachmentHere(row.kind, item.enclosureUrl, item.enclosureFile, engine));
    return row;
}

std::vector<CItemRow> BuildItemRows(std::vector<CFeedItem>&& items, const CUtf8String& listFile,
                                    int sortColumn, int sortOrder, int filter, ITorrentEngine* engine)
{
    // One name per list database, shared by its rows.
    std::shared_ptr<const std::string> shared = std::make_shared<const std::string>(listFile.GetString());
    std::vector<CItemRow> rows;
    rows.reserve(items.size());
    for (const CFeedItem& item : items)
    {
        if (!PassesViewFilter(item, filter))
            continue;
        // An item naming its own list file overrides the default. Consecutive rows of one list
        // share a string, and a new one is made only when the name changes.
        const char* name = item.listFile.IsEmpty() ? listFile.GetString() : item.listFile.GetString();
        if (*shared != name)
            shared = std::make_shared<const std::string>(name);
        rows.push_back(MakeItemRow(item, shared, engine));
    }
    // The moved-in items are emptied once converted.
    items.clear();
    if (sortOrder != 0)
        SortRows(rows, sortColumn, sortOrder < 0);
    return rows;
}

bool RowLess(const CItemRow& left, const CItemRow& right, int column)
{
    if (column == kItemDateColumn)
        return CompareDates(left.date, right.date) < 0;
    // The texts compare byte by byte as std::string, so case and UTF-8 bytes decide the order.
    return ColumnText(left, column) < ColumnText(right, column);
}

void SortRows(std::vector<CItemRow>& rows, int column, bool ascending)
{
    // Descending swaps the arguments instead of reversing the result, so stable_sort keeps equal
    // rows in store order either way.
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const CItemRow& a, const CItemRow& b) { return RowLess(a, b, column); });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [column](const CItemRow& a, const CItemRow& b) { return RowLess(b, a, column); });
}

int NextSortOrder(int storedOrder)
{
    // 0 (never sorted) and 1 both lead to -1, ascending; only -1 leads to 1.
    return storedOrder < 0 ? 1 : -1;
}

int SortRowsByColumnClick(std::vector<CItemRow>& rows, int column)
{
    CConfig* config = GetConfig();
    // Without a config, default settings are used and nothing is stored.
    CWindowSettings view = config != nullptr ? config->GetWindowSettings() : CWindowSettings();
    view.nSortColumn = column;
    view.nSortOrder = NextSortOrder(view.nSortOrder);
    // The rows are sorted in the new order before the column and order are saved.
    SortRows(rows, column, view.nSortOrder < 0);
    if (config != nullptr)
        config->SetWindowSettings(view);
    return view.nSortOrder;
}
