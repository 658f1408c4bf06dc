// Storing members of CFeedStore: StoreChannel with its link rules and due test, loading a channel
// back, and the query family. Every text value reaches SQL as a hexadecimal literal and every
// number from outside as a checked whole number, so no feed can change a statement.

#include "feeds/CFeedStore.h"

#include "feeds/ItemQuerySql.h"
#include "feeds/SqlText.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/text/UtfConversion.h"
#include "settings/StringTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>
#include <utility>

namespace
{

// Link rules, configuration of this program: a news aggregator's redirect links (they carry the
// story's own address in a "url=" parameter), and news sites whose items are never stored.
constexpr const char* kAggregatorNewsPrefix = "http://news.aggregator.example/news/";
// ApplyLinkRules empties any link whose lower-case form contains one of these suffixes and skips
// the item.
constexpr const char* kBlockedSiteSuffixes[] = {".blocked-news-one.example/", ".blocked-news-two.example/",
                                                ".blocked-news-three.example/",
                                                ".blocked-news-four.example/"};

// Every text value written into a statement in this file passes through here, unless it is bound
// to a prepared statement.
CUtf8String Literal(const CUtf8String& text)
{
    return SqlTextLiteral(text);
}

// The text as a whole number within [low, high] for writing into a statement bare; "0" for anything
// else (an empty text, a fraction, words, a number out of range).
CUtf8String WholeNumberText(const CUtf8String& text, long long low, long long high)
{
    // Trimming first lets " 42 " pass as 42. By contrast, "4.2" stops strtoll at '.', "" is empty
    // and "99999999999999999999" sets ERANGE, and all three give "0".
    CUtf8String trimmed(text);
    trimmed.Trim();
    const char* begin = trimmed.GetString();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // The first-character test rejects forms that strtoll would otherwise accept, such as "+5",
    // which gives "0".
    if (trimmed.IsEmpty() || *end != '\0' || errno == ERANGE || value < low || value > high ||
        !(begin[0] == '-' || (begin[0] >= '0' && begin[0] <= '9')))
    {
        return "0";
    }
    CUtf8String out;
    out << static_cast<long>(value);
    return out;
}

// Unchecked parse of a value read back from the database. Text with no leading number gives 0.
int IntegerOf(const CUtf8String& text)
{
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

// Linear back-off between attempts: 25 ms after the first, 50 ms after the second, and so on.
void PauseBeforeRetry(int attempt)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(25 * attempt));
}

} // namespace

bool CFeedStore::FoldedLinkKey(const CUtf8String& text, std::string& key)
{
    // The engine stores a well-formed text as it stands; anything else (rare, or with a NUL) is
    // left to ask the database, as the text stored may not be these bytes.
    const std::string_view bytes(text.GetString(), text.GetLength());
    if (bytes.find('\0') != std::string_view::npos || !IsWellFormedUtf8(bytes))
    {
        return false;
    }
    key.assign(bytes);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return true;
}

// Stores the parsed channel and items into dbFile. The channel mode is decided first, then the
// favicon and torrent links are fetched outside any transaction. StoreRows then writes everything
// in a transaction that is retried on a lock, and only after a commit does FinishStoredItems run
// with the channel's attributes. Torrent links and pending downloads are cleared on every path, so
// none carry over to another channel.
bool CFeedStore::StoreChannel(const CUtf8String& dbFile, bool showErrors, bool checkExisting,
                              bool autoArchive, bool autoDownload)
{
    SetDatabaseFile(dbFile);
    m_newTitles.clear();
    if (!Connect(false))
    {
        return false;
    }
    // The title is kept as the feed gives it: where it names a folder (the archive, the media
    // folders) that name is cleaned there.

    // What may wait for a server or the user comes before the list is locked for writing: the
    // message for a feed subscribed already, the favicon and the torrent test of item links.
    ChannelRow row = ChannelRow::Refresh;
    // Without checkExisting the channel row is only stamped as refreshed, and image rows are
    // written only while no icon file is known.
    bool imageRows = m_channel.iconFile.IsEmpty();
    if (checkExisting)
    {
        row = RowExists("channel", "feed", m_channel.link) > 0 ? ChannelRow::Subscribed : ChannelRow::Insert;
        if (row == ChannelRow::Subscribed)
        {
            if (showErrors)
            {
                GetMessageBoxPort().Show(LoadResourceString(kIdsFeedAlreadySubscribed).GetString(), "",
                                         kMessageBoxOk | kMessageBoxIconError);
            }
            // For a feed subscribed already, image rows are rewritten only when it has an icon
            // address but no icon file yet.
            imageRows = !m_channel.iconUrl.IsEmpty() && m_channel.iconFile.IsEmpty();
        }
        else
        {
            // A new subscription always gets its image rows.
            imageRows = true;
        }
    }
    if (imageRows)
    {
        FetchFavicon();
    }
    FindTorrentLinks();
    m_pendingDownloads.clear();
    // Filled by StoreRows from the stored channel row and handed to FinishStoredItems.
    int attributes = 0;
    const bool stored = StoreRows(row, imageRows, autoArchive, autoDownload, attributes);
    if (stored)
    {
        FinishStoredItems(attributes);
    }
    m_torrentLinks.clear();
    m_pendingDownloads.clear();
    return stored;
}

// Writes the channel row for the mode chosen. For Insert it also writes the image rows; for
// Refresh it stamps lastupdate. Returns false only when the lock stopped a write, which StoreRows
// takes as the signal to roll back and retry. Refused statements are not failures here.
bool CFeedStore::WriteChannelRow(ChannelRow row, bool imageRows, bool autoArchive, bool autoDownload)
{
    const CUtf8String feed = Literal(m_channel.link);
    if (row == ChannelRow::Insert)
    {
        CUtf8String sql = "INSERT INTO channel (feed, description, title, copyright, generator, [language], "
                          "lastbuilddate, ttl, webmaster, attributes ) VALUES(";
        // The attribute bits follow the flags. With both set, the value is kChannelArchivePages |
        // kChannelDownloadEnclosures. A ttl of "abc" is written as 0.
        sql << feed << ", " << Literal(m_channel.description) << ", " << Literal(m_channel.title) << ", "
            << Literal(m_channel.copyright) << ", " << Literal(m_channel.generator) << ", "
            << Literal(m_channel.language) << ", " << Literal(m_channel.lastBuildDate) << ", "
            << WholeNumberText(m_channel.ttl, 0, INT_MAX) << ", " << Literal(m_channel.webMaster) << ", "
            << ((autoArchive ? kChannelArchivePages : 0) | (autoDownload ? kChannelDownloadEnclosures : 0))
            << ")";
        const Written inserted = WriteStatement(sql);
        if (inserted != Written::Done)
        {
            // A refused insert ends the channel step as a success but writes no image rows. Only a
            // lock returns false.
            return inserted == Written::Refused;
        }
        // Reset by StoreRows at each attempt and after a rollback, so it describes only the
        // transaction in progress.
        m_channelInserted = 1;
    }
    if (imageRows && !StoreChannelImageRows())
    {
        return false;
    }
    if (row != ChannelRow::Refresh)
    {
        return true;
    }
    // A bound statement prepared in PrepareStoreStatements; parameter 0 is the feed.
    m_store.channelRefreshed.setText(0, m_channel.link);
    // A refused stamp does not fail the store; only a lock does.
    return WriteStatement(m_store.channelRefreshed) != Written::Locked;
}

// Inserts a channel row (feed, title, attributes 0) for each new feed, all in one transaction.
// added receives the indexes into channels of the rows written. Feeds already present, empty feeds
// and refused inserts are skipped. On a lock the whole batch rolls back and is retried up to
// kLockedAttempts times. Any other failure returns false with added empty.
bool CFeedStore::AddChannelRows(const std::vector<CNewChannel>& channels, std::vector<std::size_t>& added)
{
    added.clear();
    if (!Connect(false))
    {
        return false;
    }
    for (int attempt = 1;; ++attempt)
    {
        added.clear();
        if (!BeginWriting())
        {
            return false;
        }
        bool locked = false;
        bool failed = false;
        for (std::size_t n = 0; !locked && !failed && n < channels.size(); ++n)
        {
            const CNewChannel& channel = channels[n];
            // A negative count means the query failed; NoteFailure says whether the lock caused
            // it.
            const int exists = RowExists("channel", "feed", channel.feed);
            if (exists < 0)
            {
                locked = NoteFailure();
                failed = true;
                break;
            }
            if (exists > 0 || channel.feed.IsEmpty())
            {
                continue;
            }
            CUtf8String sql = "INSERT INTO channel (feed, title, attributes) VALUES(";
            sql << Literal(channel.feed) << ", " << Literal(channel.title) << ", 0)";
            const Written written = WriteStatement(sql);
            locked = written == Written::Locked;
            if (written == Written::Done)
            {
                // These indexes are cleared after any rollback, so the caller sees only rows that
                // were committed.
                added.push_back(n);
            }
        }
        if (!locked && !failed)
        {
            if (m_engine.commitTransaction())
            {
                return true;
            }
            // A failed commit is retried only when the lock caused it.
            locked = NoteFailure();
        }
        m_engine.rollbackTransaction();
        added.clear();
        if (!locked || attempt == kLockedAttempts)
        {
            return false;
        }
        PauseBeforeRetry(attempt);
    }
}

// Begins a transaction, retrying while the engine reports the lock, with pauses of 25, 50, … ms.
// Any other failure, or the last attempt, sets the statement-failed status and returns false.
bool CFeedStore::BeginWriting()
{
    for (int attempt = 1;; ++attempt)
    {
        if (m_engine.beginTransaction())
        {
            return true;
        }
        if (!EngineLocked() || attempt == kLockedAttempts)
        {
            SetStatementFailed();
            return false;
        }
        PauseBeforeRetry(attempt);
    }
}

// Prepares the four bound statements; ones already prepared are kept, so repeated calls prepare
// nothing. Parameters follow the placeholders in order. For itemInsert these are the texts 0–7
// (feed to subject) and the integer 8 (attributes), as StoreItem binds them.
bool CFeedStore::PrepareStoreStatements()
{
    // Every literal here stands for a value bound at each run.
    const std::pair<uBoundStatement*, const char*> statements[] = {
        {&m_store.itemInsert,
         "insert into item (feed, title, link, description, pubdate, author, category, subject, "
         "attributes, createdate) values('', '', '', '', '', '', '', '', 0, Date())"},
        {&m_store.enclosureInsert, "INSERT INTO enclosure (feed, link, length, type ) VALUES('', '', 0, '')"},
        {&m_store.enclosureFlag, "UPDATE item set enclosure=true where link=''"},
        {&m_store.channelRefreshed, "UPDATE channel SET lastupdate=Now() where feed=''"}};
    for (const auto& [statement, sql] : statements)
    {
        if (!statement->isPrepared() && !statement->prepare(sql))
        {
            SetStatementFailed();
            return false;
        }
    }
    return true;
}

// Writes the channel row and every item in one transaction. Each attempt begins, writes the
// channel row, reads the channel's attributes, loads the known rows and stores each item, then
// commits. On failure it rolls back and restores the per-attempt state and the original links. It
// retries only on a lock and returns true only after a commit.
bool CFeedStore::StoreRows(ChannelRow row, bool imageRows, bool autoArchive, bool autoDownload,
                           int& attributes)
{
    // Steps a and b may rewrite links; a retry starts again from the links as they came.
    std::vector<CUtf8String> links;
    links.reserve(m_items.size());
    for (const CFeedItem& item : m_items)
    {
        links.push_back(item.link);
    }
    CUtf8String where = "feed = ";
    where << Literal(m_channel.link);
    if (!PrepareStoreStatements())
    {
        return false;
    }
    for (int attempt = 1;; ++attempt)
    {
        m_newTitles.clear();
        m_channelInserted = 0;
        if (!BeginWriting())
        {
            return false;
        }
        bool locked = !WriteChannelRow(row, imageRows, autoArchive, autoDownload);
        if (!locked)
        {
            // The channel's attributes become each inserted item's attributes.
            attributes = m_engine.selectInt("channel", "attributes", where.GetString());
            // A select error stops this attempt only when it was the lock. Otherwise storing goes
            // on with whatever selectInt returned.
            locked = m_engine.getErrorCode() != DbErrNone && NoteFailure();
        }
        // LoadKnownRows returns false only on a lock.
        locked = locked || !LoadKnownRows();
        for (std::size_t i = 0; !locked && i < m_items.size(); ++i)
        {
            locked = !StoreItem(m_items[i], attributes);
        }
        // What was known holds only inside this transaction.
        m_known = KnownRows();
        if (!locked)
        {
            if (m_engine.commitTransaction())
            {
                return true;
            }
            locked = NoteFailure();
        }
        m_engine.rollbackTransaction();
        m_newTitles.clear();
        m_channelInserted = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            m_items[i].link = links[i];
        }
        // A failure other than the lock is not retried.
        if (!locked || attempt == kLockedAttempts)
        {
            return false;
        }
        PauseBeforeRetry(attempt);
    }
}

// Stores one item and returns false only when the lock stopped a statement. The enclosure test may
// first move the link to the enclosure address, and the link rules may empty or repair it. The
// item is then inserted if it still has a link and a title and is not a known duplicate. Its
// enclosure row is written in every case.
bool CFeedStore::StoreItem(CFeedItem& item, int channelAttributes)
{
    if (!item.enclosureUrl.IsEmpty())
    {
        bool locked = false;
        PointLinkAtNewEnclosure(item, locked);
        if (locked)
        {
            return false;
        }
    }
    const LinkRule rule = ApplyLinkRules(item.title, item.link, item.description, item.pubDate);
    if (rule == LinkRule::Locked)
    {
        return false;
    }
    // A Skip with a link left means the aggregator rule rewrote a stored row, so the cached links
    // are stale. The blocked-site Skip empties the link and leaves the cache as it is.
    if (rule == LinkRule::Skip && !item.link.IsEmpty())
    {
        // A stored row took this link in place of its own: what was read before no longer holds.
        m_known = KnownRows();
    }
    std::string key;
    // Without a key the insert is simply tried, and the database's unique key decides.
    const bool keyed = m_known.valid && FoldedLinkKey(item.link, key);
    if (rule == LinkRule::Store && !item.link.IsEmpty() && !item.title.IsEmpty() && keyed &&
        m_known.itemLinks.count(key) > 0)
    {
        // The insert is not run. The status and text record the item as stored already.
        NoteKnownDuplicate();
    }
    else if (rule == LinkRule::Store && !item.link.IsEmpty() && !item.title.IsEmpty())
    {
        uBoundStatement& insert = m_store.itemInsert;
        std::size_t value = 0;
        for (const CUtf8String* text : {&m_channel.link, &item.title, &item.link, &item.description,
                                        &item.pubDate, &item.author, &item.category, &item.subject})
        {
            insert.setText(value++, *text);
        }
        // value is 8 here: the attributes placeholder.
        insert.setInteger(value, channelAttributes);
        if (m_engine.executeBound(insert))
        {
            // Only items actually inserted count as new titles. Their key is added so that a later
            // item of this feed with the same link is caught without the database.
            m_newTitles.push_back(item.title);
            if (keyed)
            {
                m_known.itemLinks.insert(key);
            }
        }
        // A refused duplicate is the usual answer for a stored item; a lock is not one.
        else if (NoteFailure())
        {
            return false;
        }
    }
    // Stored and new items alike; queueing and archiving follow the commit (StoreChannel).
    if (!StoreEnclosureRow(item))
    {
        return false;
    }
    // A touched link no longer trusts the cached enclosure set, so PointLinkAtNewEnclosure asks
    // the database for it.
    if (m_known.valid && FoldedLinkKey(item.link, key))
    {
        m_known.touched.insert(key);
    }
    return true;
}

// Reads the feed's item links and their enclosure addresses into a fresh KnownRows. The cache
// becomes valid only when both queries succeed. On failure the cache stays invalid, so every item
// queries the database, and the result is false only when the lock caused the failure.
bool CFeedStore::LoadKnownRows()
{
    m_known = KnownRows();
    const CUtf8String feed = Literal(m_channel.link);
    KnownRows known;
    std::string key;
    CUtf8String sql = "SELECT link FROM item WHERE feed=";
    sql << feed;
    bool ok = ForEachRow(sql, [&] {
        if (FoldedLinkKey(FieldText(0), key))
        {
            known.itemLinks.insert(key);
            // Each known item starts with an empty enclosure set, which means "has no enclosure"
            // to PointLinkAtNewEnclosure.
            known.enclosuresOfItem.try_emplace(key);
        }
    });
    sql = "SELECT i.link, e.link, e.localfile FROM enclosure AS e, item AS i WHERE i.link=e.feed AND i.feed=";
    sql << feed;
    std::string url;
    ok = ok && ForEachRow(sql, [&] {
             const bool keyedUrl = FoldedLinkKey(FieldText(1), url);
             if (keyedUrl)
             {
                 // Maps the folded enclosure address to its local file; a later row for the same
                 // address overwrites.
                 known.enclosureLinks.insert_or_assign(url, FieldText(2));
             }
             if (!FoldedLinkKey(FieldText(0), key))
             {
                 return;
             }
             // One unkeyable enclosure leaves this item's set incomplete. Dropping the item from
             // the known links and marking it touched sends both the duplicate test and the
             // enclosure test to the database.
             if (!keyedUrl)
             {
                 // Its enclosures cannot all be told apart here: that item asks.
                 known.itemLinks.erase(key);
                 known.enclosuresOfItem.erase(key);
                 known.touched.insert(key);
                 return;
             }
             const auto found = known.enclosuresOfItem.find(key);
             if (found != known.enclosuresOfItem.end())
             {
                 found->second.insert(url);
             }
         });
    if (!ok)
    {
        // Without the knowledge every item asks the database, as it always may.
        return !EngineLocked();
    }
    known.valid = true;
    m_known = std::move(known);
    return true;
}

void CFeedStore::NoteKnownDuplicate()
{
    m_status = kStatusStatementFailed;
    m_errorText = "The item is stored already.";
}

// Decides whether the enclosure is new under a link already stored; if so, the item's link becomes
// the enclosure address. The cache is used when it is valid, both texts key, the link is not
// touched and the item is known. Otherwise two counting queries decide. locked is set when a query
// failed because of the lock.
void CFeedStore::PointLinkAtNewEnclosure(CFeedItem& item, bool& locked)
{
    std::string linkKey;
    std::string urlKey;
    if (m_known.valid && FoldedLinkKey(item.link, linkKey) && FoldedLinkKey(item.enclosureUrl, urlKey) &&
        m_known.touched.count(linkKey) == 0)
    {
        const auto found = m_known.enclosuresOfItem.find(linkKey);
        if (found != m_known.enclosuresOfItem.end())
        {
            // An empty set, or a set already holding the address, keeps the link. For example,
            // with link L holding {a.mp3}, an enclosure b.mp3 turns the link into b.mp3's address.
            if (!found->second.empty() && found->second.count(urlKey) == 0)
            {
                // A new enclosure under a known link is stored as an item of its own.
                item.link = item.enclosureUrl;
            }
            return;
        }
    }
    CUtf8String sql = "SELECT i.id FROM item as i,enclosure as e where i.link = e.feed and i.link=";
    sql << Literal(item.link);
    const int withEnclosure = m_engine.executeCount(sql.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        locked = NoteFailure();
        return;
    }
    // No enclosure is stored under this link (or the link is not stored at all), so it is kept.
    if (withEnclosure <= 0)
    {
        return;
    }
    // The second count narrows the first to this enclosure address.
    sql << " and e.link=" << Literal(item.enclosureUrl);
    const int withThisEnclosure = m_engine.executeCount(sql.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        locked = NoteFailure();
        return;
    }
    if (withThisEnclosure <= 0)
    {
        // A new enclosure under a known link is stored as an item of its own.
        item.link = item.enclosureUrl;
    }
}

// True when the rules skipped the item or met the lock, since both differ from Store.
bool CFeedStore::RepairAggregatorLinks(const CUtf8String& title, CUtf8String& link,
                                       const CUtf8String& description, const CUtf8String& pubDate)
{
    return ApplyLinkRules(title, link, description, pubDate) != LinkRule::Store;
}

// A link on a blocked site is emptied and Skip is returned. For an aggregator link with a "url="
// parameter, a stored item with the same title whose link contains that parameter takes over this
// item's link, description and date, and Skip keeps a second copy from being inserted. A lock
// gives Locked; any other error or no match gives Store.
CFeedStore::LinkRule CFeedStore::ApplyLinkRules(const CUtf8String& title, CUtf8String& link,
                                                const CUtf8String& description, const CUtf8String& pubDate)
{
    CUtf8String lower(link);
    lower.MakeLower();
    for (const char* suffix : kBlockedSiteSuffixes)
    {
        if (lower.Contains(suffix))
        {
            link.Empty();
            return LinkRule::Skip;
        }
    }
    if (!lower.StartsWith(kAggregatorNewsPrefix))
    {
        return LinkRule::Store;
    }
    const int start = link.Find("url=");
    // No "url=" parameter: the link is stored as it is.
    if (start <= 0)
    {
        return LinkRule::Store;
    }
    const int amp = link.Find('&', static_cast<unsigned>(start));
    const unsigned end = amp < 0 ? link.GetLength() : static_cast<unsigned>(amp) + 1;
    const CUtf8String target(link.GetString(), static_cast<unsigned>(start),
                             end - static_cast<unsigned>(start));
    // The target is a piece of a URL: its % and _ must match themselves, not any text.
    CUtf8String match = "item.title = ";
    match << Literal(title) << " and item.link LIKE " << SqlLikePattern(target, CItemQuery::kMatchContains);

    CUtf8String count = "SELECT link FROM item WHERE ";
    count << match;
    const int stored = m_engine.executeCount(count.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        // A non-lock error lets the item be stored as given.
        return NoteFailure() ? LinkRule::Locked : LinkRule::Store;
    }
    if (stored <= 0)
    {
        return LinkRule::Store;
    }
    CUtf8String update = "UPDATE item SET item.link=";
    update << Literal(link) << ", item.description=" << Literal(description)
           << ", item.pubdate=" << Literal(pubDate) << " WHERE " << match;
    switch (WriteStatement(update))
    {
    case Written::Done:
        return LinkRule::Skip;
    case Written::Locked:
        return LinkRule::Locked;
    case Written::Refused:
        break;
    }
    return LinkRule::Store;
}

// Stamps lastupdate for the listed feeds without a transaction, in batches of 200 per statement:
// 450 feeds give statements of 200, 200 and 50. A failed batch does not stop the later ones. The
// result is false if any batch was not written, and true for an empty list.
bool CFeedStore::MarkRefreshed(const CUtf8String& dbFile, const std::vector<CUtf8String>& feeds)
{
    SetDatabaseFile(dbFile);
    if (!Connect(false))
    {
        return false;
    }
    // In statements of a bounded length, each its own short write.
    constexpr std::size_t kFeedsPerStatement = 200;
    bool written = true;
    for (std::size_t first = 0; first < feeds.size(); first += kFeedsPerStatement)
    {
        CUtf8String sql = "UPDATE channel SET lastupdate=Now() WHERE feed IN (";
        const std::size_t end = std::min(feeds.size(), first + kFeedsPerStatement);
        for (std::size_t i = first; i < end; ++i)
        {
            sql << (i == first ? "" : ", ") << Literal(feeds[i]);
        }
        sql << ")";
        // WriteStatement comes before the && so that every batch still runs after a failure.
        written = WriteStatement(sql) == Written::Done && written;
    }
    return written;
}

// Reads ttl, attributes and lastupdate from the first matching channel row. A missing row or a
// failed read gives false with attributes 0. An empty lastupdate is due at once. Otherwise the
// feed is due when DateDiff in minutes exceeds ttl: with ttl 60, 61 minutes is due. A non-numeric
// ttl reads as 0.
bool CFeedStore::IsRefreshDue(const CUtf8String& feed, int& attributes)
{
    attributes = 0;
    m_refreshedBefore = false;
    if (!Connect(false))
    {
        return false;
    }
    bool found = false;
    int ttl = 0;
    CUtf8String lastUpdate;
    CUtf8String sql = "select ttl, attributes, lastupdate from channel where feed = ";
    sql << Literal(feed);
    const bool ran = ForEachRow(sql, [&] {
        if (!found)
        {
            found = true;
            ttl = IntegerOf(FieldText(0));
            attributes = IntegerOf(FieldText(1));
            lastUpdate = FieldText(2);
        }
    });
    if (!ran || !found)
    {
        return false;
    }
    // Tells the caller whether the channel had been refreshed before this test.
    m_refreshedBefore = !lastUpdate.IsEmpty();
    // A new subscription has never been refreshed.
    if (lastUpdate.IsEmpty())
    {
        return true;
    }
    sql = "SELECT feed FROM channel where feed = ";
    // ttl comes from IntegerOf, so it is written bare as a number.
    sql << Literal(feed) << " and DateDiff('n',lastupdate,Now())>" << ttl;
    const int due = m_engine.executeCount(sql.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        SetStatementFailed();
        return false;
    }
    return due > 0;
}

// Writes the image row when an image address is known and the icon row when an icon file is known,
// each through ReplaceChannelRow. Returns false only on a lock. A width such as "88px" is written
// as 0.
bool CFeedStore::StoreChannelImageRows()
{
    const CUtf8String feed = Literal(m_channel.link);
    if (!m_channel.imageUrl.IsEmpty())
    {
        CUtf8String values;
        values << Literal(m_channel.imageLink) << ", " << Literal(m_channel.imageTitle) << ", "
               << Literal(m_channel.imageDescription) << ", " << Literal(m_channel.imageUrl) << ", "
               << WholeNumberText(m_channel.imageWidth, 0, INT_MAX) << ", "
               << WholeNumberText(m_channel.imageHeight, 0, INT_MAX);
        CUtf8String insert =
            "INSERT INTO [image] (feed, link, title, description, url, width, height ) VALUES(";
        insert << feed << ", " << values << ")";
        CUtf8String update = "UPDATE [image] SET link=";
        update << Literal(m_channel.imageLink) << ", title=" << Literal(m_channel.imageTitle)
               << ", description=" << Literal(m_channel.imageDescription)
               << ", url=" << Literal(m_channel.imageUrl)
               << ", width=" << WholeNumberText(m_channel.imageWidth, 0, INT_MAX)
               << ", height=" << WholeNumberText(m_channel.imageHeight, 0, INT_MAX);
        if (!ReplaceChannelRow("[image]", feed, insert, update, "[image]"))
        {
            return false;
        }
    }
    // The icon file is set once the favicon is in the icons folder (FetchFavicon).
    if (!m_channel.iconFile.IsEmpty())
    {
        CUtf8String insert = "INSERT INTO icon (feed, link, localfile ) VALUES(";
        insert << feed << ", " << Literal(m_channel.iconUrl) << ", " << Literal(m_channel.iconFile) << ")";
        CUtf8String update = "UPDATE icon SET link=";
        update << Literal(m_channel.iconUrl) << ", localfile=" << Literal(m_channel.iconFile);
        return ReplaceChannelRow("icon", feed, insert, update, "icon");
    }
    return true;
}

// Counts the feed's rows in the table: exactly one is updated, none gets an insert, and more than
// one are deleted and then inserted afresh. After a written row the channel's flag column is set
// true. A refused step skips the steps after it, flag included. Returns false only on a lock.
bool CFeedStore::ReplaceChannelRow(const char* table, const CUtf8String& feedLiteral,
                                   const CUtf8String& insertSql, const CUtf8String& updateSql,
                                   const char* flagColumn)
{
    // Counted and written inside the caller's transaction, so that two refreshes of one feed keep
    // one row. A statement refused for any reason but the lock fails alone.
    CUtf8String where = " WHERE feed = ";
    where << feedLiteral;
    CUtf8String count = "SELECT feed FROM ";
    count << table << where;
    const int rows = m_engine.executeCount(count.GetString());
    if (m_engine.getErrorCode() != DbErrNone)
    {
        // A lock gives false. Any other count error gives true with nothing written.
        return !NoteFailure();
    }
    Written written = Written::Done;
    if (rows == 1)
    {
        written = WriteStatement(updateSql + where);
    }
    else
    {
        // Rows left over from earlier refreshes give way to the one written now.
        if (rows > 1)
        {
            CUtf8String clear = "DELETE * FROM ";
            clear << table << where;
            written = WriteStatement(clear);
        }
        if (written == Written::Done)
        {
            written = WriteStatement(insertSql);
        }
    }
    if (written == Written::Done)
    {
        CUtf8String flag = "UPDATE channel set ";
        flag << flagColumn << "=true where feed=" << feedLiteral;
        written = WriteStatement(flag);
    }
    return written != Written::Locked;
}

// Resets the channel and items, then reads the channel row, the non-hidden items, their enclosures
// and the image and icon rows. Each query runs even after an earlier one failed, and the result is
// false if any failed. Without a channel row, only the link is set.
bool CFeedStore::LoadChannel(const CUtf8String& feed, const CUtf8String& dbFile)
{
    SetDatabaseFile(dbFile);
    m_channel.Clear();
    m_items.clear();
    m_partialDocumentError.Empty();
    m_channel.link = feed;
    if (!Connect(false))
    {
        return false;
    }
    const CUtf8String key = Literal(feed);
    bool hasImage = false;
    bool hasIcon = false;
    CUtf8String sql = "select description, title, copyright, generator, [language], lastbuilddate, ttl, "
                      "webmaster, attributes, [image], icon from channel where feed = ";
    sql << key;
    bool ok = ForEachRow(
        sql,
        [&] {
            m_channel.description = FieldText(0);
            m_channel.title = FieldText(1);
            m_channel.copyright = FieldText(2);
            m_channel.generator = FieldText(3);
            m_channel.language = FieldText(4);
            m_channel.lastBuildDate = FieldText(5);
            m_channel.ttl = FieldText(6);
            m_channel.webMaster = FieldText(7);
            m_channel.managingEditor = FieldText(8); // the attributes, as text
            // Any flag text but "0" means the image or icon row exists and is read below.
            hasImage = !FieldText(9).Equals("0");
            hasIcon = !FieldText(10).Equals("0");
        },
        /*showErrors=*/true);

    sql = "select title, link, description, pubdate, author, category, subject, attributes, enclosure, "
          "readstatus "
          "from item where attributes>=0 and feed = ";
    // Newest rows (highest id) come first.
    sql << key << " order by id desc, pubDate desc, readStatus asc, title asc";
    std::vector<std::size_t> withEnclosure;
    ok = ForEachRow(
             sql,
             [&] {
                 CFeedItem& item = m_items.emplace_back();
                 item.title = FieldText(0);
                 item.link = FieldText(1);
                 // Rows lacking a title or a link are dropped.
                 if (item.title.IsEmpty() || item.link.IsEmpty())
                 {
                     m_items.pop_back();
                     return;
                 }
                 item.description = FieldText(2);
                 item.pubDate = FieldText(3);
                 item.author = FieldText(4);
                 item.category = FieldText(5);
                 item.subject = FieldText(6);
                 item.status = FieldText(7);
                 // Bit 0 of the read status: 3 reads as read, 2 as unread.
                 item.read = (IntegerOf(FieldText(9)) & 1) != 0;
                 if (!FieldText(8).Equals("0"))
                 {
                     // Enclosures are filled after all rows are read, by one query in
                     // LoadItemEnclosures.
                     withEnclosure.push_back(m_items.size() - 1);
                 }
             },
             /*showErrors=*/true) &&
         ok;
    LoadItemEnclosures(withEnclosure);

    if (hasImage)
    {
        sql = "select link, title, description, url, width, height from [image] where feed = ";
        sql << key;
        ok = ForEachRow(
                 sql,
                 [&] {
                     m_channel.imageLink = FieldText(0);
                     m_channel.imageTitle = FieldText(1);
                     m_channel.imageDescription = FieldText(2);
                     m_channel.imageUrl = FieldText(3);
                     // Width and height are kept only when positive; otherwise they stay as
                     // cleared.
                     if (IntegerOf(FieldText(4)) > 0)
                     {
                         m_channel.imageWidth = FieldText(4);
                     }
                     if (IntegerOf(FieldText(5)) > 0)
                     {
                         m_channel.imageHeight = FieldText(5);
                     }
                 },
                 /*showErrors=*/true) &&
             ok;
    }
    if (hasIcon)
    {
        sql = "select link, localfile from icon where feed = ";
        sql << key;
        ok = ForEachRow(
                 sql,
                 [&] {
                     m_channel.iconUrl = FieldText(0);
                     m_channel.iconFile = FieldText(1);
                 },
                 /*showErrors=*/true) &&
             ok;
    }
    return ok;
}

// Fills the enclosure fields of the items at the given indexes from one joined query, keeping the
// first row per folded item link. An item whose link does not key or has no row in the map falls
// back to its own LoadEnclosure query. If the joined query fails, only what it read is used.
void CFeedStore::LoadItemEnclosures(const std::vector<std::size_t>& indexes)
{
    if (indexes.empty())
    {
        return;
    }
    // The feed's enclosure rows in one query instead of one per item: the first row under each
    // item link, as LoadEnclosure reads it.
    std::unordered_map<std::string, std::size_t> firstRow;
    std::vector<std::array<CUtf8String, 4>> rows;
    CUtf8String sql = "SELECT e.feed, e.link, e.length, e.type, e.localfile FROM enclosure AS e, item AS i "
                      "WHERE i.link=e.feed AND i.feed=";
    sql << Literal(m_channel.link);
    std::string key;
    ForEachRow(sql, [&] {
        // emplace's second is false for later rows under the same key, so only the first row is
        // kept, at its index in rows.
        if (FoldedLinkKey(FieldText(0), key) && firstRow.emplace(key, rows.size()).second)
        {
            rows.push_back({FieldText(1), FieldText(2), FieldText(3), FieldText(4)});
        }
    });
    for (const std::size_t index : indexes)
    {
        CFeedItem& item = m_items[index];
        const auto found = FoldedLinkKey(item.link, key) ? firstRow.find(key) : firstRow.end();
        if (found == firstRow.end())
        {
            LoadEnclosure(item);
            continue;
        }
        const std::array<CUtf8String, 4>& row = rows[found->second];
        item.enclosureUrl = row[0];
        item.enclosureLength = row[1];
        item.enclosureType = row[2];
        item.enclosureFile = row[3];
    }
}

// Fills two parallel lists in title order, appending the unread count to titles: "News (3)" for
// three unread, and the plain title for none. Both lists are cleared even when the connection
// fails.
bool CFeedStore::ListChannels(std::list<CUtf8String>& titles, std::list<CUtf8String>& feeds)
{
    titles.clear();
    feeds.clear();
    if (!Connect(false))
    {
        return false;
    }
    // The counts run on this store's connection: the engine keeps the channel rows meanwhile.
    return ForEachRow(
        "select distinct title, feed from channel order by title",
        [&] {
            CUtf8String title = FieldText(0);
            CUtf8String feed = FieldText(1);
            // One count query per channel. A count of zero or below adds nothing to the title.
            const int unread = CountUnreadItems(feed);
            if (unread > 0)
            {
                title << " (" << unread << ")";
            }
            titles.push_back(title);
            feeds.push_back(feed);
        },
        /*showErrors=*/true);
}

// Maps each feed's exact text, not folded, to its icon file. Empty files are skipped, and a later
// row for the same feed overwrites.
bool CFeedStore::ListChannelIcons(std::unordered_map<std::string, CUtf8String>& icons)
{
    icons.clear();
    if (!Connect(false))
    {
        return false;
    }
    return ForEachRow("select feed, localfile from icon", [&] {
        const CUtf8String feed = FieldText(0);
        CUtf8String file = FieldText(1);
        if (!file.IsEmpty())
        {
            icons[std::string(feed.GetString(), feed.GetLength())] = std::move(file);
        }
    });
}

// Fills the item's text fields from the first item row whose link matches, in any feed. Returns
// true only when a row was found; otherwise the fields are left as they were.
bool CFeedStore::LoadItemText(CFeedItem& item)
{
    if (!Connect(false))
    {
        return false;
    }
    CUtf8String sql =
        "select title, description, pubdate, author, category, subject, content from item where "
        "link = ";
    sql << Literal(item.link);
    bool found = false;
    const bool ran = ForEachRow(sql, [&] {
        if (found)
        {
            return;
        }
        found = true;
        item.title = FieldText(0);
        item.description = FieldText(1);
        item.pubDate = FieldText(2);
        item.author = FieldText(3);
        item.category = FieldText(4);
        item.subject = FieldText(5);
        item.content = FieldText(6);
    });
    return ran && found;
}

// The enclosure's feed column holds the item's link, as the joins above use it. The first matching
// row fills the item. Returns false when no row matched or the query failed, leaving the fields
// untouched.
bool CFeedStore::LoadEnclosure(CFeedItem& item)
{
    if (!Connect(false))
    {
        return false;
    }
    CUtf8String sql = "select link, length, type, localfile from enclosure where feed = ";
    sql << Literal(item.link);
    bool found = false;
    const bool ran = ForEachRow(sql, [&] {
        if (found)
        {
            return;
        }
        found = true;
        item.enclosureUrl = FieldText(0);
        item.enclosureLength = FieldText(1);
        item.enclosureType = FieldText(2);
        item.enclosureFile = FieldText(3);
    });
    return ran && found;
}
