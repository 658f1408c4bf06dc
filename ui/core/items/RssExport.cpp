#include "ui/core/items/RssExport.h"

#include "feeds/CFeedStore.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/XmlWriting.h"
#include "ui/core/frame/ProductSite.h"

#include <map>
#include <memory>
#include <string>

namespace
{

using xercesc::DOMDocument;
using xercesc::DOMElement;

// The item's fields appear only when they are set.
void AppendField(DOMDocument* document, DOMElement* parent, const char16_t* name, const CUtf8String& text)
{
    if (!text.IsEmpty())
        AppendTextElement(document, parent, name, text);
}

void SetField(DOMElement* element, const char16_t* name, const CUtf8String& value)
{
    if (!value.IsEmpty())
        SetTextAttribute(element, name, value);
}

DOMElement* ItemElement(DOMDocument* document, const CFeedItem& item)
{
    DOMElement* element = document->createElement(u"item");
    AppendField(document, element, u"title", item.title);
    AppendField(document, element, u"link", item.link);
    AppendField(document, element, u"author", item.author);
    // An item without a description (an Atom entry's body is its content) keeps its body.
    AppendField(document, element, u"description",
                !item.description.IsEmpty() ? item.description : item.content);
    AppendField(document, element, u"pubDate", item.pubDate);
    if (!item.enclosureUrl.IsEmpty())
    {
        DOMElement* enclosure = document->createElement(u"enclosure");
        SetField(enclosure, u"url", item.enclosureUrl);
        SetField(enclosure, u"length", item.enclosureLength);
        SetField(enclosure, u"type", item.enclosureType);
        element->appendChild(enclosure);
    }
    return element;
}

} // namespace

bool ExportRss(const IItemListPort& items, const char* path)
{
    CXmlDocument document("rss");
    DOMDocument* dom = document.GetDocument();
    if (dom == nullptr)
        return false;
    const CUtf8String site = GetProductHost() + "/";
    DOMElement* channel = dom->createElement(u"channel");
    AppendTextElement(dom, channel, u"title", "Quenlark Subscription");
    AppendTextElement(dom, channel, u"link", site);
    AppendTextElement(dom, channel, u"description", "Quenlark News Feed Export");
    AppendTextElement(dom, channel, u"copyright", site);
    AppendTextElement(dom, channel, u"generator", "Quenlark RSS reader/Podcast client");

    // Rows of a search result come from several lists: one store per list.
    std::map<std::string, std::unique_ptr<CFeedStore>> stores;
    for (int index = 0; index < items.GetRowCount(); ++index)
    {
        const CItemRow* row = items.GetRow(index);
        if (row == nullptr || row->link.empty() || !row->listFile || row->listFile->empty())
            continue;
        std::unique_ptr<CFeedStore>& store = stores[*row->listFile];
        if (!store)
        {
            store = std::make_unique<CFeedStore>();
            store->SetDatabaseFile(CUtf8String(row->listFile->c_str()));
        }
        CFeedItem item;
        item.link = CUtf8String(row->link.c_str());
        // A row whose item is no longer stored is left out.
        if (!store->LoadItemText(item))
            continue;
        store->LoadEnclosure(item);
        channel->appendChild(ItemElement(dom, item));
    }
    document.GetDocumentElement()->appendChild(channel);
    return document.SaveFile(path);
}
