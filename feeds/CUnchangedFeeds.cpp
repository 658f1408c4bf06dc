/*
 * Gathers feed names from any thread under a mutex and hands them all to CFeedStore::MarkRefreshed
 * in one call, on Flush or on destruction.
 */
#include "feeds/CUnchangedFeeds.h"

#include "feeds/CFeedStore.h"

#include <utility>

CUnchangedFeeds::CUnchangedFeeds(const CUtf8String& listFile) : m_listFile(listFile) {}

CUnchangedFeeds::~CUnchangedFeeds()
{
    Flush();
}

void CUnchangedFeeds::Add(const CUtf8String& feed)
{
    std::lock_guard lock(m_mutex);
    m_feeds.push_back(feed);
}

bool CUnchangedFeeds::Flush()
{
    std::vector<CUtf8String> feeds;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock, so Add never waits on the store write; if that write fails,
        // these names are not kept.
        feeds.swap(m_feeds);
    }
    if (feeds.empty())
        return true;
    CFeedStore store;
    return store.MarkRefreshed(m_listFile, feeds);
}
