// Housekeeping members of CFeedStore: the purge of items a feed no longer carries, and the
// compaction of a list file.

#include "feeds/CFeedStore.h"

#include "feeds/CDbConnectString.h"
#include "feeds/IEnclosureDownloadPort.h"
#include "feeds/SqlText.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/system/CSysSemaphore.h"
#include "settings/CConfig.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace
{

// Links compare as the item table's unique key does: ASCII letters without regard to case.
std::string LinkKey(const CUtf8String& link)
{
    std::string key(link.GetString(), link.GetLength());
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

CGeneralSettings GeneralSettings()
{
    const CConfig* config = GetConfig();
    return config ? config->GetGeneralSettings() : CGeneralSettings();
}

CUtf8String SubscriptionFolder()
{
    const CConfig* config = GetConfig();
    return config ? config->GetSubscriptionFolder().GetPath() : CUtf8String();
}

} // namespace

bool CFeedStore::PurgeOutdated(const CUtf8String& feed, const CUtf8String& listFile, bool showErrors,
                               AfterPurge after)
{
    SetDatabaseFile(listFile);
    if (!Connect(false))
    {
        return false;
    }
    // Items past the fault of a partial document are not gone from the feed: nothing is purged
    // on it, and the parse's error says why.
    if (IsPartialDocument())
    {
        m_status = kStatusParseFailed;
        m_errorText = m_partialDocumentError;
        if (showErrors)
        {
            GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        }
        return false;
    }
    // A feed that came back empty (or failed to download) purges nothing.
    if (m_items.empty())
    {
        return true;
    }
    const CUtf8String feedLiteral = SqlTextLiteral(feed);
    CUtf8String condition = "feed = ";
    condition << feedLiteral << " and attributes <> " << kItemKeep;
    const CGeneralSettings general = GeneralSettings();
    // An age limit of no days (a hand-edited file, an older version's check) limits nothing to
    // purge: dropping the age test would delete every item the feed left, downloaded files too.
    const bool ageAllowsNone = general.bPurgeItemOldThan && general.nPurgeDayToLive <= 0;
    if (general.bPurgeItemOldThan && general.nPurgeDayToLive > 0)
    {
        condition << " and DateDiff('d', createdate, Date())>" << static_cast<int>(general.nPurgeDayToLive);
    }
    bool ok = true;
    std::list<CUtf8String> candidates;
    if (!ageAllowsNone && !m_engine.selectTextList("item", "link", candidates, condition.GetString()))
    {
        SetStatementFailed(showErrors);
        ok = false;
    }

    std::unordered_set<std::string> carried;
    carried.reserve(m_items.size());
    for (const CFeedItem& item : m_items)
    {
        if (!item.link.IsEmpty())
        {
            carried.insert(LinkKey(item.link));
        }
    }
    std::list<CUtf8String> outdated;
    for (CUtf8String& link : candidates)
    {
        if (carried.count(LinkKey(link)) == 0)
        {
            outdated.push_back(std::move(link));
        }
    }

    // One transaction for the deletes; those done before a failure are kept. What the deleted rows
    // leave outside the list (transfers, torrents, downloaded files) goes once the deletes are
    // committed: after a failed commit the rows are back and still name their files. Stopping a
    // transfer waits for it, which must not hold the list's write lock either.
    std::vector<EnclosureLeftover> leftovers;
    bool committed = false;
    if (!outdated.empty() && BeginWriting())
    {
        for (const CUtf8String& link : outdated)
        {
            DeleteEnclosureRows(link, leftovers);
            CUtf8String sql = "DELETE FROM item WHERE feed = ";
            sql << feedLiteral << " and link = " << SqlTextLiteral(link) << " ";
            if (!m_engine.execute(sql.GetString()))
            {
                SetStatementFailed(showErrors);
                ok = false;
                break;
            }
        }
        committed = m_engine.commitTransaction();
        if (!committed)
        {
            SetStatementFailed(showErrors);
            m_engine.rollbackTransaction();
            ok = false;
        }
    }
    else if (!outdated.empty())
    {
        ok = false;
    }
    if (committed)
    {
        ReleaseEnclosures(leftovers);
    }

    if (after == AfterPurge::KeepParsed)
    {
        return ok;
    }
    // The store then holds the feed as stored; a failure stays readable after the reload.
    const std::uint16_t status = m_status;
    const CUtf8String errorText = m_errorText;
    Reset();
    LoadChannel(feed, listFile);
    if (!ok)
    {
        m_status = status;
        m_errorText = errorText;
    }
    return ok;
}

bool CFeedStore::CompactDatabase(const CUtf8String& listFile, const IEnclosureDownloadPort* downloadManager,
                                 CSysSemaphore* compactSemaphore)
{
    if (compactSemaphore && !compactSemaphore->TryWait())
    {
        return false;
    }
    bool compacted = false;
    // Not while the manager is starting downloads; a running download holds its list open, and the
    // lock-file test below keeps the compaction away from it.
    const CUtf8String folder = SubscriptionFolder();
    const bool downloadsStarting = downloadManager != nullptr && downloadManager->IsBusy();
    if (!downloadsStarting && !folder.IsEmpty())
    {
        const CDiskFile database(folder.GetString(), listFile.GetString());
        CUtf8String lockName = listFile;
        const int dot = lockName.ReverseFind('.');
        if (dot > 0)
        {
            lockName.Truncate(static_cast<unsigned>(dot));
        }
        lockName << ".ldb";
        const CDiskFile lockFile(folder.GetString(), lockName.GetString());
        if (database.IsFile() && !lockFile.Exists())
        {
            CUtf8String tempName;
            for (int number = 0;; ++number)
            {
                tempName.Format("temp%d.mdb", number);
                if (!CDiskFile(folder.GetString(), tempName.GetString()).Exists())
                {
                    break;
                }
            }
            const CDbConnectString source(listFile);
            const CDbConnectString destination(tempName);
            // The engine writes the copy beside the file, refuses while the lock file exists and
            // renames the copy over the file in one step: the list is never missing.
            uActiveXDataObjectExt engine;
            compacted = engine.compactDatabase(source.GetString(), destination.GetString());
            CDiskFile temp(folder.GetString(), tempName.GetString());
            if (temp.Exists())
            {
                temp.Delete();
                compacted = false;
            }
        }
    }
    if (compactSemaphore)
    {
        compactSemaphore->Release();
    }
    return compacted;
}
