#pragma once

// Feeds and channel rows for the tests of the subscription tree and the refresh pass: an RSS
// document of numbered items, and a channel row with unread items of the same links.

#include "tests/support/ListDatabaseFixture.h"

#include <string>

namespace quenlark::test
{

// An RSS 2.0 feed titled `title` with `items` items "<title> <n>", linked to
// "http://127.0.0.1:1/<title>/<n>".
inline std::string RssFeedText(const std::string& title, int items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                      "</title><link>http://127.0.0.1:1/</link><description>d</description>";
    for (int n = 0; n < items; ++n)
        xml += "<item><title>" + title + " " + std::to_string(n) + "</title><link>http://127.0.0.1:1/" +
               title + "/" + std::to_string(n) + "</link><description>text</description></item>";
    return xml + "</channel></rss>";
}

// A channel row in the list file, with `unread` unread items carrying the feed's first links.
inline bool AddChannelRow(const char* list, const std::string& feed, const std::string& title, int unread = 0)
{
    ListFile file(list);
    bool ok =
        file.Run("INSERT INTO channel (feed, title) VALUES (" + Quoted(feed) + ", " + Quoted(title) + ")");
    for (int n = 0; ok && n < unread; ++n)
        ok = file.Run("INSERT INTO item (title, link, feed, readstatus) VALUES ('t', " +
                      Quoted("http://127.0.0.1:1/" + title + "/" + std::to_string(n)) + ", " + Quoted(feed) +
                      ", 0)");
    return ok;
}

} // namespace quenlark::test
