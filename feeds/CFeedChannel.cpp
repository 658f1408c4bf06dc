/*
 * Keeps a feed's channel fields as texts; copies are made field by field, and Clear empties every
 * field, iconFile included.
 */
#include "feeds/CFeedChannel.h"

CFeedChannel::CFeedChannel() = default;
CFeedChannel::CFeedChannel(const CFeedChannel& other) = default;
CFeedChannel& CFeedChannel::operator=(const CFeedChannel& other) = default;
CFeedChannel::~CFeedChannel() = default;

void CFeedChannel::Clear()
{
    // Any field added to the class must also be listed here, or Clear leaves it filled.
    for (CUtf8String* field :
         {&copyright, &description, &generator, &category, &language, &lastBuildDate, &link, &title, &ttl,
          &webMaster, &managingEditor, &imageLink, &imageDescription, &imageHeight, &imageWidth, &imageTitle,
          &imageUrl, &iconUrl, &iconFile})
    {
        field->Empty();
    }
}
