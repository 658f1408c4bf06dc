/*
 * Copies and moves of a news item: the copy constructor and copy assignment both go through
 * Assign, which copies each field, while the moves take each text over and copy the read flag.
 * Each of these three member lists names every field, so a field added to the class must be added
 * to all of them, or copies and moves leave it behind.
 */
#include "feeds/CFeedItem.h"

#include <utility>

CFeedItem::CFeedItem() = default;

// The members are default-constructed first and then overwritten by Assign; called from a
// constructor, Assign runs this class's own version even if a derived class overrides it.
CFeedItem::CFeedItem(const CFeedItem& other)
{
    Assign(other);
}

CFeedItem& CFeedItem::operator=(const CFeedItem& other)
{
    // The self check here and the one in Assign both make assigning an item to itself do nothing.
    if (this != &other)
    {
        Assign(other);
    }
    return *this;
}

// read is a plain bool and is copied, so the moved-from item keeps its flag while its texts are
// left as CUtf8String's move leaves them.
CFeedItem::CFeedItem(CFeedItem&& other) noexcept
    : author(std::move(other.author)), category(std::move(other.category)),
      description(std::move(other.description)), link(std::move(other.link)),
      pubDate(std::move(other.pubDate)), subject(std::move(other.subject)), title(std::move(other.title)),
      content(std::move(other.content)), status(std::move(other.status)),
      enclosureUrl(std::move(other.enclosureUrl)), enclosureLength(std::move(other.enclosureLength)),
      enclosureType(std::move(other.enclosureType)), enclosureFile(std::move(other.enclosureFile)),
      guid(std::move(other.guid)), listFile(std::move(other.listFile)), read(other.read)
{
}

CFeedItem& CFeedItem::operator=(CFeedItem&& other) noexcept
{
    if (this != &other)
    {
        author = std::move(other.author);
        category = std::move(other.category);
        description = std::move(other.description);
        link = std::move(other.link);
        pubDate = std::move(other.pubDate);
        subject = std::move(other.subject);
        title = std::move(other.title);
        content = std::move(other.content);
        status = std::move(other.status);
        enclosureUrl = std::move(other.enclosureUrl);
        enclosureLength = std::move(other.enclosureLength);
        enclosureType = std::move(other.enclosureType);
        enclosureFile = std::move(other.enclosureFile);
        guid = std::move(other.guid);
        listFile = std::move(other.listFile);
        read = other.read;
    }
    return *this;
}

CFeedItem::~CFeedItem() = default;

void CFeedItem::Assign(const CFeedItem& other)
{
    // A direct call of Assign with the item itself returns at once, without touching any field.
    if (this == &other)
    {
        return;
    }
    author = other.author;
    category = other.category;
    description = other.description;
    link = other.link;
    pubDate = other.pubDate;
    subject = other.subject;
    title = other.title;
    content = other.content;
    status = other.status;
    enclosureUrl = other.enclosureUrl;
    enclosureLength = other.enclosureLength;
    enclosureType = other.enclosureType;
    enclosureFile = other.enclosureFile;
    guid = other.guid;
    listFile = other.listFile;
    read = other.read;
}
