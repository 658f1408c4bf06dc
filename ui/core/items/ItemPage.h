#pragma once

// The pages the frame writes into the browser pane for the item list: an item rendered from the
// template of its media kind (or the fallback page), and a channel's image.
//
// Every text comes from a feed and goes in safe: place-holders are replaced in one pass (a value is
// never searched for further place-holders), the title is escaped, links and the enclosure
// reference are kept only when harmless and escaped, and the description is rebuilt as inert
// markup (ItemHtml.h). The templates' own markup, "app:" links included, is left as written.

#include "foundation/text/CUtf8String.h"

class CFeedChannel;

// The raw texts of an item's page.
struct CItemPageFields
{
    CUtf8String title;
    CUtf8String description;
    CUtf8String enclosure; // the enclosure reference (ItemAttachments.h)
    CUtf8String link;
};

// "news.template", "audio.template", "video.template" (video and streams) or "cdrom.template"
// (files and torrents); null for any other kind.
const char* GetItemTemplateName(int kind);

// "##title##", "##description##", "##enclosure##" and "##link##", every occurrence, in one pass.
CUtf8String FillItemTemplate(const CUtf8String& templateText, const CItemPageFields& fields);
// The page without a template: the title and the description (with no item address, its relative
// links go).
CUtf8String MakeFallbackPage(const CUtf8String& title, const CUtf8String& description);
// The kind's template read from the folder and filled; the fallback page when the kind has none or
// the file cannot be read.
CUtf8String BuildItemPage(const CUtf8String& templateFolder, int kind, const CItemPageFields& fields);

// The channel's image, linked to the image's link, on a page titled with the channel; empty when
// the channel has no image URL or no image link.
CUtf8String MakeChannelImagePage(const CFeedChannel& channel);
