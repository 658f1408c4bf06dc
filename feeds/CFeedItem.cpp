#include "feeds/CFeedItem.h"

CFeedItem::CFeedItem() = default;

CFeedItem::CFeedItem(const CFeedItem& other)
{
    Assign(other);
}

CFeedItem& CFeedItem::operator=(const CFeedItem& other)
{
    if (this != &other)
    {
        Assign(other);
    }
    return *this;
}

CFeedItem::~CFeedItem() = default;

void CFeedItem::Assign(const CFeedItem& other)
{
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
