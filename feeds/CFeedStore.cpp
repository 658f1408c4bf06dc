// Life cycle, connection, the statement helpers shared by the feed store's sources, and the query
// family (one statement each).

#include "feeds/CFeedStore.h"

#include "feeds/CDbConnectString.h"
#include "feeds/SqlText.h"
#include "foundation/desktop/IMessageBoxPort.h"

#include <chrono>
#include <thread>
#include <utility>

namespace
{

// "<column> = <literal>", the condition most statements end with.
CUtf8String Where(const char* column, const CUtf8String& value)
{
    // Only the value goes through SqlTextLiteral; the column name is pasted in as given. For
    // example, Where("feed", url) gives "feed = " followed by the quoted URL.
    CUtf8String where = column;
    where << " = " << SqlTextLiteral(value);
    return where;
}

// Joins head and tail with no separator, so each head passed in ends with "where " or an opening
// clause of its own.
CUtf8String Statement(const char* head, const CUtf8String& tail)
{
    CUtf8String sql = head;
    sql << tail;
    return sql;
}

} // namespace

// The list file starts as the CDbConnectString default until SetDatabaseFile changes it; no
// connection is opened here.
CFeedStore::CFeedStore() : m_databaseFile(CDbConnectString::kDefaultDatabaseFile) {}

CFeedStore::~CFeedStore()
{
    Disconnect();
}

void CFeedStore::Reset()
{
    // The error text, new-titles list, validators and list file are left as they were; only the
    // parse state and the feed in hand are cleared.
    m_status = kStatusOk;
    m_channelInserted = 0;
    m_parseDepth = 0;
    m_partialDocumentError.Empty();
    m_channel.Clear();
    m_items.clear();
}

void CFeedStore::AddItem(const CFeedItem& item)
{
    m_items.push_back(item);
}

void CFeedStore::AddItem(CFeedItem&& item)
{
    m_items.push_back(std::move(item));
}

void CFeedStore::SetDatabaseFile(const CUtf8String& name)
{
    // Setting the same name keeps an open connection. A different name closes it, and the next
    // Connect opens the new file.
    if (!m_databaseFile.Equals(name))
    {
        Disconnect();
    }
    m_databaseFile = name;
}

bool CFeedStore::Connect(bool showErrors)
{
    // Every query calls Connect(false) first, so the connection opens lazily on first use and
    // later calls return at once.
    if (m_engine.isConnected())
    {
        return true;
    }
    const CDbConnectString connection(m_databaseFile);
    if (m_engine.setConnection(connection.GetString(), m_databaseFile.GetString(), "", ""))
    {
        return true;
    }
    // The failure is recorded as a connection failure, not a statement failure. The message box
    // appears only when showErrors is set.
    m_status = kStatusConnectionFailed;
    m_errorText = m_engine.getErrorText();
    if (showErrors)
    {
        GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
    }
    return false;
}

void CFeedStore::Disconnect()
{
    // Does nothing when already closed, so the destructor and SetDatabaseFile may call it at any
    // time.
    if (m_engine.isConnected())
    {
        m_engine.close();
    }
}

void CFeedStore::SetStatementFailed(bool showErrors)
{
    m_status = kStatusStatementFailed;
    m_errorText = m_engine.getErrorText();
    if (showErrors)
    {
        GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
    }
}

bool CFeedStore::RunStatement(const CUtf8String& sql)
{
    // With kLockedAttempts 4, a statement that stays locked sleeps 25, 50 and 75 ms after attempts
    // 1 to 3, then fails on attempt 4. Any other error, or a lock inside a transaction, fails on
    // the first attempt.
    for (int attempt = 1;; ++attempt)
    {
        if (m_engine.execute(sql.GetString()))
        {
            return true;
        }
        // On its own a statement may simply try again once other writers are done; inside a
        // transaction the caller decides (the transaction holds the write lock already).
        if (!EngineLocked() || m_engine.inTransaction() || attempt == kLockedAttempts)
        {
            SetStatementFailed();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25 * attempt));
    }
}

bool CFeedStore::EngineLocked()
{
    // Reads only the last error code, so it means something only right after the failing engine
    // call.
    return m_engine.getErrorCode() == DbErrLocked;
}

bool CFeedStore::NoteFailure()
{
    // The lock test is taken before the failure is recorded. It is the only thing that lets
    // WriteStatement tell a lock from a refusal.
    const bool locked = EngineLocked();
    SetStatementFailed();
    return locked;
}

CFeedStore::Written CFeedStore::WriteStatement(const CUtf8String& sql)
{
    // No retry here, unlike RunStatement: inside a transaction the caller rolls back on Locked and
    // begins again.
    if (m_engine.execute(sql.GetString()))
    {
        return Written::Done;
    }
    return NoteFailure() ? Written::Locked : Written::Refused;
}

CFeedStore::Written CFeedStore::WriteStatement(const uBoundStatement& statement)
{
    if (m_engine.executeBound(statement))
    {
        return Written::Done;
    }
    return NoteFailure() ? Written::Locked : Written::Refused;
}

bool CFeedStore::ForEachRow(const CUtf8String& sql, const std::function<void()>& row, bool showErrors)
{
    // An execution failure is shown only with showErrors; a query with no rows still returns true.
    if (!m_engine.executeDirect(sql.GetString()))
    {
        SetStatementFailed(showErrors);
        return false;
    }
    // The first row is current right after the statement ran; a read that fails there means none.
    CUtf8String probe;
    if (m_engine.getFieldText(0, probe))
    {
        do
        {
            row();
        } while (m_engine.fetchNext());
    }
    // The recordset is closed on both the empty and the non-empty path before returning.
    m_engine.closeRecordset();
    return true;
}

CUtf8String CFeedStore::FieldText(int index)
{
    // The read's success is not checked; the caller gets the text as the engine left it.
    CUtf8String text;
    m_engine.getFieldText(index, text);
    return text;
}

bool CFeedStore::DeleteChannelIcons(const CUtf8String& feed)
{
    // && short-circuits, so no statement runs without a connection, and the status then says
    // kStatusConnectionFailed rather than statement failed.
    return Connect(false) && RunStatement(Statement("delete * from icon where ", Where("feed", feed)));
}

bool CFeedStore::DeleteChannelImages(const CUtf8String& feed)
{
    return Connect(false) && RunStatement(Statement("delete * from [image] where ", Where("feed", feed)));
}

bool CFeedStore::DeleteChannelItems(const CUtf8String& feed)
{
    return Connect(false) && RunStatement(Statement("delete * from item where ", Where("feed", feed)));
}

// -1 is kItemHidden, so the feed's items stay stored but are neither listed nor found.
bool CFeedStore::HideChannelItems(const CUtf8String& feed)
{
    return Connect(false) &&
           RunStatement(Statement("update item set attributes=-1 where ", Where("feed", feed)));
}

bool CFeedStore::DeleteChannel(const CUtf8String& feed)
{
    return Connect(false) && RunStatement(Statement("delete * from channel where ", Where("feed", feed)));
}

bool CFeedStore::DeleteChannelEnclosures(const CUtf8String& feed)
{
    // Enclosure rows keep the item link in their feed column, so the subselect picks the
    // enclosures of this feed's items.
    return Connect(false) &&
           RunStatement(Statement("delete * from enclosure where feed in (select link from item where ",
                                  Where("feed", feed) + ")"));
}

bool CFeedStore::UpdateChannel(const CUtf8String& oldFeed, const CUtf8String& newFeed,
                               const CUtf8String& newTitle, bool autoArchive, bool autoDownload)
{
    if (!Connect(false))
    {
        return false;
    }
    // ok collects failures. RunStatement comes before "&& ok" so each statement still runs after
    // an earlier one failed.
    bool ok = true;
    CUtf8String feed = oldFeed;
    // A rename happens only for a non-empty URL that differs from the old one; otherwise every
    // statement below targets oldFeed.
    if (!newFeed.IsEmpty() && !newFeed.Equals(oldFeed))
    {
        // Every row keyed by the feed follows it; the channel row alone would leave its items, image
        // and icon behind, and the renamed channel could never list an item it had stored.
        const char* const tables[] = {"channel", "item", "[image]", "icon"};
        for (const char* table : tables)
        {
            CUtf8String sql = "update ";
            sql << table << " set " << table << ".feed=" << SqlTextLiteral(newFeed) << " where " << table
                << ".feed = " << SqlTextLiteral(oldFeed);
            ok = RunStatement(sql) && ok;
        }
        // The title and attribute statements below now target the renamed rows.
        feed = newFeed;
    }
    const CUtf8String where = Where("feed", feed);
    if (!newTitle.IsEmpty())
    {
        CUtf8String sql = "update channel set title=";
        sql << SqlTextLiteral(newTitle) << " where " << where;
        ok = RunStatement(sql) && ok;
    }
    // selectInt's value is trusted only when the error code is DbErrNone; a failure returns false
    // even if the rename succeeded.
    int attributes = m_engine.selectInt("channel", "attributes", where.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return false;
    }
    // Only bits 0 and 1 change. For example, stored 6 with autoArchive true and autoDownload
    // false: 6 & ~3 = 4, then 4 | 1 = 5.
    attributes &= ~(kChannelArchivePages | kChannelDownloadEnclosures);
    attributes |= (autoArchive ? kChannelArchivePages : 0) | (autoDownload ? kChannelDownloadEnclosures : 0);
    if (!m_engine.updateInt("channel", "attributes", attributes, where.GetString()))
    {
        SetStatementFailed();
        return false;
    }
    return ok;
}

bool CFeedStore::GetItemContent(const CUtf8String& link, CUtf8String& content)
{
    // Emptied first so that a failure leaves no stale text in the caller's string.
    content.Empty();
    if (!Connect(false))
    {
        return false;
    }
    if (m_engine.selectText("item", "content", content, Where("link", link).GetString()))
    {
        return true;
    }
    SetStatementFailed();
    return false;
}

bool CFeedStore::SetEnclosureFile(const CUtf8String& enclosureFeed, const CUtf8String& localFile,
                                  long long length, const CUtf8String& type)
{
    if (!Connect(false))
    {
        return false;
    }
    const CUtf8String where = Where("feed", enclosureFeed);
    CUtf8String sql;
    // An empty name resets the file to '' and the length to 0.
    if (localFile.IsEmpty())
    {
        sql << "update enclosure set localfile='', length = 0 where " << where;
    }
    else
    {
        sql << "update enclosure set localfile=" << SqlTextLiteral(localFile)
            << ", length = " << static_cast<long>(length) << "  where " << where;
    }
    // The type update runs whatever the first statement's outcome; the result is false if either
    // failed.
    bool ok = RunStatement(sql);
    if (!type.IsEmpty())
    {
        sql = "update enclosure set type=";
        sql << SqlTextLiteral(type) << " where " << where;
        ok = RunStatement(sql) && ok;
    }
    return ok;
}

bool CFeedStore::MarkItemRead(const CUtf8String& link)
{
    // The readstatus = 0 condition leaves rows that are already read untouched.
    return Connect(false) &&
           RunStatement(
               Statement("UPDATE item SET readstatus = 1 WHERE readstatus = 0 and ", Where("link", link)));
}

bool CFeedStore::MarkFeedRead(const CUtf8String& feed)
{
    return Connect(false) && RunStatement(Statement("UPDATE item SET readStatus=1 WHERE readStatus=0 and ",
                                                    Where("feed", feed)));
}

int CFeedStore::CountUnreadItems(const CUtf8String& feed)
{
    if (!Connect(false))
    {
        return -1;
    }
    CUtf8String where = Where("feed", feed);
    where << " and readstatus=0";
    // -1 on failure keeps failure apart from a real count of 0.
    const int count = m_engine.selectCount("item", "readstatus", where.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return -1;
    }
    return count;
}

bool CFeedStore::GetItemFeed(const CUtf8String& link, CUtf8String& feed)
{
    feed.Empty();
    if (!Connect(false))
    {
        return false;
    }
    if (m_engine.selectText("item", "feed", feed, Where("link", link).GetString()))
    {
        return true;
    }
    SetStatementFailed();
    return false;
}

bool CFeedStore::HasChannelAttribute(const CUtf8String& feed, std::uint16_t mask)
{
    if (!Connect(false))
    {
        return false;
    }
    const int attributes = m_engine.selectInt("channel", "attributes", Where("feed", feed).GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return false;
    }
    // The mask is tested against the unsigned attributes. For example, attributes 5 with mask
    // kChannelDownloadEnclosures (2) gives false.
    return (static_cast<unsigned>(attributes) & mask) != 0;
}

int CFeedStore::GetChannelTtl(const CUtf8String& feed)
{
    if (!Connect(false))
    {
        // 0 stands both for a channel without a ttl and for a failure; only GetStatus tells them
        // apart.
        return 0;
    }
    const int ttl = m_engine.selectInt("channel", "ttl", Where("feed", feed).GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return 0;
    }
    return ttl;
}

bool CFeedStore::SetChannelTtl(const CUtf8String& feed, int minutes)
{
    if (!Connect(false))
    {
        return false;
    }
    if (m_engine.updateInt("channel", "ttl", minutes, Where("feed", feed).GetString()))
    {
        return true;
    }
    SetStatementFailed();
    return false;
}

bool CFeedStore::GetEnclosureFile(const CUtf8String& link, CUtf8String& localFile)
{
    localFile.Empty();
    if (!Connect(false))
    {
        return false;
    }
    // Looks up by the feed column because enclosure rows hold the item link there.
    if (m_engine.selectText("enclosure", "localfile", localFile, Where("feed", link).GetString()))
    {
        return true;
    }
    SetStatementFailed();
    return false;
}

int CFeedStore::RowExists(const char* table, const char* column, const CUtf8String& value)
{
    if (!Connect(false))
    {
        return -1;
    }
    // Returns the row count rather than a yes or no. Table and column go into the SQL unquoted.
    CUtf8String sql = "SELECT * FROM ";
    sql << table << " where " << column << "=" << SqlTextLiteral(value);
    const int count = m_engine.executeCount(sql.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return -1;
    }
    return count;
}

bool CFeedStore::SetItemAttributes(const CUtf8String& link, int value)
{
    CUtf8String sql = "update item set attributes=";
    // The SQL is built before connecting; the value is written as a plain integer (1 keep, 0
    // clear, -1 hide).
    sql << value << " where " << Where("link", link);
    // Queueing or cancelling the item's enclosures joins with the download manager (see the header).
    return Connect(false) && RunStatement(sql);
}

bool CFeedStore::ListFeeds(std::list<CUtf8String>& feeds)
{
    // Cleared first, so a failure leaves an empty list.
    feeds.clear();
    if (!Connect(false))
    {
        return false;
    }
    if (m_engine.selectTextList("channel", "feed", feeds))
    {
        return true;
    }
    SetStatementFailed();
    return false;
}
