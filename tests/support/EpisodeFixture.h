#pragma once

// An episode in a list database: a channel ("Show") with one item ("Episode") whose enclosure a
// download fetches. The defaults point nowhere (port 1); a test that downloads it sets the
// enclosure (and the links) to its loopback server.

#include "feeds/CFeedStore.h"

#include <string>

class IEnclosureDownloadPort;

namespace quenlark::test
{

struct EpisodeFixture
{
    static constexpr const char* kFeed = "http://127.0.0.1:1/f/rss";
    static constexpr const char* kLink = "http://127.0.0.1:1/f/item1";
    static constexpr const char* kEnclosure = "http://127.0.0.1:1/h/e1.mp3";

    std::string feed = kFeed;
    std::string channelTitle = "Show";
    std::string title = "Episode";
    std::string link = kLink;
    std::string pubDate = "2006-01-02 15:04:05";
    std::string enclosure = kEnclosure;
    std::string type = "audio/mpeg";
    std::string length = "10";

    // Stores the channel and its item in `list` of the subscription folder. Given a download
    // manager, the channel downloads its enclosures, so the store queues this one there.
    bool Store(IEnclosureDownloadPort* manager = nullptr, const char* list = "default.mdb") const
    {
        CFeedStore store;
        store.SetDownloadManager(manager);
        store.GetChannel().link = feed.c_str();
        store.GetChannel().title = channelTitle.c_str();
        CFeedItem item;
        item.title = title.c_str();
        item.link = link.c_str();
        item.pubDate = pubDate.c_str();
        item.enclosureUrl = enclosure.c_str();
        item.enclosureType = type.c_str();
        item.enclosureLength = length.c_str();
        store.AddItem(item);
        return store.StoreChannel(list, /*showErrors=*/false, /*checkExisting=*/true, /*autoArchive=*/false,
                                  /*autoDownload=*/manager != nullptr);
    }
};

} // namespace quenlark::test
