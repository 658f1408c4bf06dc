#pragma once

// The feeds of one list that a refresh pass found unchanged (the server answered 304). Each one's
// next refresh moves on as after a fetch, but in one statement for all of them when the list's
// last job lets go of this, instead of a write transaction per feed while the others wait for the
// list's write lock.

#include "foundation/text/CUtf8String.h"

#include <mutex>
#include <vector>

class CUnchangedFeeds
{
public:
    explicit CUnchangedFeeds(const CUtf8String& listFile);
    // Writes what is left.
    ~CUnchangedFeeds();
    CUnchangedFeeds(const CUnchangedFeeds&) = delete;
    CUnchangedFeeds& operator=(const CUnchangedFeeds&) = delete;

    // Any thread.
    void Add(const CUtf8String& feed);
    // Marks every feed added so far refreshed now; false when the list could not be written (the
    // feeds are then simply due again at the next pass).
    bool Flush();

private:
    CUtf8String m_listFile;
    std::mutex m_mutex;
    std::vector<CUtf8String> m_feeds;
};
