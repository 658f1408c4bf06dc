#pragma once

// The channel record of a feed: filled by the feed parsers (all but iconFile) or loaded from the
// channel, image and icon rows of a list database.

#include "foundation/text/CUtf8String.h"

class CFeedChannel
{
public:
    CFeedChannel();
    CFeedChannel(const CFeedChannel& other);
    CFeedChannel& operator=(const CFeedChannel& other);
    virtual ~CFeedChannel();

    // Empties all fields.
    void Clear();

    CUtf8String copyright;
    CUtf8String description;
    CUtf8String generator;
    CUtf8String category;
    CUtf8String language;
    CUtf8String lastBuildDate;
    CUtf8String link;
    CUtf8String title;
    CUtf8String ttl;
    CUtf8String webMaster;
    CUtf8String managingEditor;
    CUtf8String imageLink;
    CUtf8String imageDescription;
    CUtf8String imageHeight;
    CUtf8String imageWidth;
    CUtf8String imageTitle;
    CUtf8String imageUrl;
    CUtf8String iconUrl;
    CUtf8String iconFile; // set when the favicon is stored, never by the parsers
};
