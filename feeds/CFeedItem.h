#pragma once

// One news item: filled by the feed parsers or from a list database row, and held in the feed
// store's item vector and in the main window's lists.

#include "foundation/text/CUtf8String.h"

class CFeedItem
{
public:
    CFeedItem();
    CFeedItem(const CFeedItem& other);
    CFeedItem& operator=(const CFeedItem& other);
    // Moves keep a growing item vector from copying every text of every item.
    CFeedItem(CFeedItem&& other) noexcept;
    CFeedItem& operator=(CFeedItem&& other) noexcept;
    virtual ~CFeedItem();

    // Copies every field of another item; copying and assignment go through it.
    virtual void Assign(const CFeedItem& other);

    CUtf8String author;
    CUtf8String category;
    CUtf8String description;
    CUtf8String link;
    CUtf8String pubDate;
    CUtf8String subject;
    CUtf8String title;
    CUtf8String content;
    CUtf8String status; // the row's attributes column as text; never set by the parsers
    CUtf8String enclosureUrl;
    CUtf8String enclosureLength;
    CUtf8String enclosureType;
    CUtf8String enclosureFile;
    CUtf8String guid;
    CUtf8String listFile; // list database the row came from (search results)
    bool read = false;
};
