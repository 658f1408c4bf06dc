// Item search members of CFeedStore, and the downloaded enclosure files of lists for the players.

#include "feeds/CFeedStore.h"

#include "feeds/CItemQuery.h"
#include "feeds/ItemQuerySql.h"
#include "foundation/desktop/IMessageBoxPort.h"

#include <cstdlib>

namespace
{

// Error text for a query that BuildSearchSql refuses. Both search methods set it together with
// kStatusStatementFailed.
const char kRefusedQuery[] = "The search query cannot be turned into a statement.";

} // namespace

// Returns the number of matching items that are not hidden, or -1 when the connection fails, the
// query is refused or the statement fails. Rows are walked rather than counted in SQL so that the
// attribute test is the same one SearchIntoList applies.
int CFeedStore::Search(const CItemQuery& query)
{
    if (!Connect(false))
    {
        return -1;
    }
    CUtf8String sql;
    if (!BuildSearchSql(query, sql))
    {
        m_status = kStatusStatementFailed;
        m_errorText = kRefusedQuery;
        return -1;
    }
    // Counted as SearchIntoList lists them: hidden items are no results.
    int count = 0;
    const bool ran = ForEachRow(sql, [&] {
        // Field 8 holds the attributes. A negative value marks a hidden item, so "-1" is skipped
        // and "3" is counted. Empty or non-numeric text parses as 0 and is counted.
        if (std::strtol(FieldText(8).GetString(), nullptr, 10) >= 0)
        {
            ++count;
        }
    });
    return ran ? count : -1;
}

// Appends matches to m_items, which is cleared first only when clearFirst is set, even if the
// connection then fails. Returns true only when the statement ran and m_items is non-empty
// afterwards. With clearFirst false, items already there make it true even when nothing new
// matched.
bool CFeedStore::SearchIntoList(const CItemQuery& query, bool clearFirst)
{
    if (clearFirst)
    {
        m_items.clear();
    }
    if (!Connect(false))
    {
        return false;
    }
    CUtf8String sql;
    if (!BuildSearchSql(query, sql))
    {
        m_status = kStatusStatementFailed;
        m_errorText = kRefusedQuery;
        GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        return false;
    }
    const bool ran = ForEachRow(
        sql,
        [&] {
            // Hidden items are never among the results.
            const CUtf8String attributes = FieldText(8);
            if (std::strtol(attributes.GetString(), nullptr, 10) < 0)
            {
                return;
            }
            CFeedItem& item = m_items.emplace_back();
            item.link = FieldText(0);
            item.title = FieldText(1);
            item.description = FieldText(2);
            item.author = FieldText(3);
            item.category = FieldText(4);
            item.pubDate = FieldText(5);
            // As a loaded channel's items: read from bit 0 of the read status, status from the
            // attributes.
            item.read = (std::strtol(FieldText(6).GetString(), nullptr, 10) & 1) != 0;
            item.status = attributes;
            item.listFile = m_databaseFile;
            // Any enclosure flag other than "0" costs one LoadEnclosure query for this item.
            if (!FieldText(7).Equals("0"))
            {
                LoadEnclosure(item);
            }
        },
        /*showErrors=*/true);
    return ran && !m_items.empty();
}

// Points the store at listFile and appends the non-empty local file names to names without
// clearing it. The result tests the rows read, not the names added, so rows whose local file is
// empty still give true.
bool CFeedStore::CollectEnclosureFiles(const CUtf8String& listFile, std::list<CUtf8String>& names)
{
    SetDatabaseFile(listFile);
    if (!Connect(false))
    {
        return false;
    }
    std::list<CUtf8String> files;
    if (!m_engine.selectTextList("enclosure", "localfile", files))
    {
        SetStatementFailed();
        return false;
    }
    for (CUtf8String& file : files)
    {
        if (!file.IsEmpty())
        {
            names.push_back(std::move(file));
        }
    }
    return !files.empty();
}

// Clears names and gathers the files of each list in order. A list that fails adds nothing and
// does not stop the rest. A name is dropped only when it equals the one just before it, so a, a,
// b, a becomes a, b, a. The store is left pointed at the last list file.
bool CFeedStore::CollectListEnclosureFiles(const std::list<CUtf8String>& listFiles,
                                           std::list<CUtf8String>& names)
{
    names.clear();
    for (const CUtf8String& listFile : listFiles)
    {
        std::list<CUtf8String> files;
        CollectEnclosureFiles(listFile, files);
        for (CUtf8String& file : files)
        {
            if (names.empty() || !names.back().Equals(file))
            {
                names.push_back(std::move(file));
            }
        }
    }
    return !names.empty();
}
