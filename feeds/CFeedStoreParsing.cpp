// Feed parsing members of CFeedStore: RSS 0.9x/2.0, RSS 1.0 (RDF) and Atom documents into the
// channel record and the item vector.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "feeds/CChannelWalk.h"
#include "feeds/CFeedStore.h"
#include "feeds/CFeedStreamWalk.h"
#include "feeds/SqlText.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlStreamReader.h"
#include "foundation/xml/XmlNames.h"
#include "foundation/xml/XmlWriting.h"
#include "settings/StringTable.h"

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace
{

bool NameIs(const char16_t* name, std::u16string_view expected)
{
    return XmlNameIs(name, expected);
}

bool NameIsNoCase(const char16_t* name, std::u16string_view expected)
{
    return name != nullptr && XmlNameIsNoCase(name, expected);
}

CUtf8String ToUtf8(std::u16string_view text)
{
    return XmlWritableUtf8(text);
}

// The DOM text content of an element (all descendant text, comments and processing instructions
// left out), gathered without recursion and without the library's per-call allocations in the
// document heap.
std::u16string TextOf16(const DOMNode* element)
{
    const DOMNode* first = element->getFirstChild();
    if (first == nullptr)
    {
        return std::u16string();
    }
    const auto isText = [](const DOMNode* node) {
        const auto type = node->getNodeType();
        return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
    };
    // The common case: one text child.
    if (first->getNextSibling() == nullptr && isText(first))
    {
        return first->getNodeValue();
    }
    std::u16string text;
    std::vector<const DOMNode*> pending{first};
    while (!pending.empty())
    {
        const DOMNode* node = pending.back();
        if (node == nullptr)
        {
            pending.pop_back();
            continue;
        }
        pending.back() = node->getNextSibling();
        if (isText(node))
        {
            text += node->getNodeValue();
        }
        else if (node->getNodeType() == DOMNode::ELEMENT_NODE ||
                 node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
        {
            pending.push_back(node->getFirstChild());
        }
    }
    return text;
}

CUtf8String TextOf(const DOMNode* element)
{
    return ToUtf8(TextOf16(element));
}

CUtf8String AttributeOf(const DOMElement* element, const char16_t* name)
{
    return ToUtf8(element->getAttribute(name));
}

// Calls `action` for each direct child element of `parent`, in document order.
template <typename Action> void ForEachChildElement(const DOMNode* parent, Action action)
{
    for (const DOMNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
        {
            action(static_cast<const DOMElement*>(child));
        }
    }
}

struct ChannelField
{
    std::u16string_view name;
    CUtf8String CFeedChannel::*field;
};

// An element as the stream walk collects it: name, attributes and text; with `withChildren`, its
// direct child elements collected the same way instead of its own text.
CFeedStreamWalk::Element Collect(const DOMElement* element, bool withChildren)
{
    CFeedStreamWalk::Element collected;
    collected.name = element->getTagName();
    if (const xercesc::DOMNamedNodeMap* attributes = element->getAttributes())
    {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        {
            const DOMNode* attribute = attributes->item(i);
            collected.attributes.emplace_back(attribute->getNodeName(), attribute->getNodeValue());
        }
    }
    if (withChildren)
    {
        ForEachChildElement(element, [&collected](const DOMElement* child) {
            collected.children.push_back(Collect(child, /*withChildren=*/false));
        });
    }
    else
    {
        collected.text = TextOf16(element);
    }
    return collected;
}

// Removes every "<!DOCTYPE ... >" declaration (up to the first '>' after it).
std::string WithoutDocTypes(std::string text)
{
    static constexpr std::string_view kDocType = "<!DOCTYPE";
    size_t start = 0;
    while ((start = text.find(kDocType, start)) != std::string::npos)
    {
        const size_t end = text.find('>', start + kDocType.size());
        text.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
    }
    return text;
}

using Step = CChannelWalk::Step;

// Hands a complete element to an item or image parser through a wrapper that does not own the
// node, and tells the walk to go on with `then`; an element not complete yet is waited for.
template <typename Parser> Step TakeWhole(DOMElement* element, bool complete, Step then, Parser parser)
{
    if (!complete)
    {
        return Step::Wait;
    }
    CXmlNode wrapper(element);
    parser(&wrapper);
    wrapper.Detach();
    return then;
}

// A channel field from a complete element's text.
Step TakeText(const DOMElement* element, bool complete, Step then, CUtf8String& field)
{
    if (!complete)
    {
        return Step::Wait;
    }
    field = TextOf(element);
    return then;
}

void EmptyRdfChannelTexts(CFeedChannel& channel)
{
    channel.title.Empty();
    channel.link.Empty();
    channel.description.Empty();
}

} // namespace

bool CFeedStore::ParseFile(CDiskFile& file, bool showErrors)
{
    if (!file.Exists())
    {
        return false;
    }
    return ParseSource(file.GetPath().GetString(), {}, showErrors);
}

bool CFeedStore::ParseText(std::string_view document, bool showErrors)
{
    return ParseSource(nullptr, document, showErrors);
}

bool CFeedStore::ParseSource(const char* path, std::string_view text, bool showErrors)
{
    m_feedDocument = false;
    // What the store held before: an attempt that fails part way takes back what its walk added.
    const CFeedChannel channelBefore = m_channel;
    const std::size_t itemsBefore = m_items.size();
    const auto takeBack = [&] {
        m_channel = channelBefore;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(itemsBefore), m_items.end());
    };

    // The walk follows the parser's events, item by item: no tree is built.
    CXmlStreamReader reader;
    const auto load = [&](bool countEntityLevels, const std::function<bool(CFeedStreamWalk&)>& attempt) {
        CFeedStreamWalk walk(m_channel, m_items, countEntityLevels, &reader);
        const bool loaded = attempt(walk) && walk.GetRootSeen();
        m_feedDocument = loaded && walk.IsFeedDocument();
        if (loaded)
        {
            // After a fatal error, what the parser left open is not taken.
            walk.Finish(reader.GetSawFatalError());
        }
        else
        {
            takeBack();
        }
        return loaded;
    };

    bool loaded = false;
    for (const bool doNamespaces : {true, false})
    {
        loaded = load(/*countEntityLevels=*/true, [&](CFeedStreamWalk& walk) {
            return path != nullptr ? reader.ReadFile(path, walk, &walk, doNamespaces)
                                   : reader.ReadMemory(text, walk, &walk, doNamespaces);
        });
        // A document refused for what it holds (too deep, too many entity expansions, too much
        // memory) would be refused again by every other attempt.
        if (loaded || reader.GetRefused())
        {
            break;
        }
    }
    if (!loaded && !reader.GetRefused())
    {
        // Last resort for documents whose DOCTYPE itself is what breaks them. The file is read
        // whole here, so only up to what a load may use at all; a larger one stays failed.
        std::string content;
        const bool read = path != nullptr
                              ? CDiskFile::ReadRegularFile(path, CXmlDocument::kLoadMemoryBase, content)
                              : text.size() <= CXmlDocument::kLoadMemoryBase;
        if (read && path == nullptr)
        {
            content.assign(text);
        }
        if (read)
        {
            const std::string stripped = WithoutDocTypes(std::move(content));
            loaded = load(/*countEntityLevels=*/false, [&](CFeedStreamWalk& walk) {
                return reader.ReadMemory(std::string_view(stripped), walk, &walk, /*doNamespaces=*/true);
            });
        }
    }
    if (!loaded)
    {
        SetParseFailed(reader.GetErrorText());
        if (showErrors)
        {
            GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        }
        return false;
    }
    if (reader.GetSawFatalError())
    {
        SetParseFailed(reader.GetErrorText());
        m_partialDocumentError = m_errorText;
    }
    return true;
}

void CFeedStore::SetParseFailed(const CUtf8String& reason)
{
    m_status = kStatusParseFailed;
    m_errorText = LoadResourceString(kIdsParseFailed);
    if (!reason.IsEmpty())
    {
        m_errorText << " (" << reason << ")";
    }
}

CFeedStore::ChannelVisitor CFeedStore::StartDocument(const char16_t* rootName)
{
    if (NameIsNoCase(rootName, u"rdf:RDF"))
    {
        EmptyRdfChannelTexts(m_channel);
        return &CFeedStore::VisitRdfElement;
    }
    if (NameIsNoCase(rootName, u"rss"))
    {
        return &CFeedStore::VisitRssElement;
    }
    if (NameIsNoCase(rootName, u"feed"))
    {
        return &CFeedStore::VisitAtomElement;
    }
    return nullptr;
}

void CFeedStore::ParseDocument(CXmlNode* root)
{
    if (root == nullptr)
    {
        return;
    }
    m_feedDocument = false;
    if (const ChannelVisitor visit = StartDocument(root->GetNodeName()))
    {
        m_feedDocument = true;
        WalkChannel(root->GetNode(), visit);
    }
    root->Detach();
    root->Release();
}

void CFeedStore::WalkChannel(DOMNode* start, ChannelVisitor visit)
{
    CChannelWalk walk(
        start, m_parseDepth,
        [this, visit](DOMElement* element, bool complete) { return (this->*visit)(element, complete); },
        /*releaseWalked=*/false);
    walk.Advance(/*treeEnded=*/true);
}

void CFeedStore::ParseRssChannel(CXmlNode* node)
{
    WalkChannel(node != nullptr ? node->GetNode() : nullptr, &CFeedStore::VisitRssElement);
}

Step CFeedStore::VisitRssElement(DOMElement* element, bool complete)
{
    static constexpr ChannelField kFields[] = {
        {u"copyright", &CFeedChannel::copyright},
        {u"title", &CFeedChannel::title},
        {u"link", &CFeedChannel::link},
        {u"description", &CFeedChannel::description},
        {u"language", &CFeedChannel::language},
        {u"webMaster", &CFeedChannel::webMaster},
        {u"managingEditor", &CFeedChannel::managingEditor},
        {u"lastBuildDate", &CFeedChannel::lastBuildDate},
        {u"ttl", &CFeedChannel::ttl},
        {u"category", &CFeedChannel::category},
        {u"generator", &CFeedChannel::generator},
    };
    // Every row is for depth 3 only: nothing below it can match, so the walk passes it.
    if (m_parseDepth < 3)
    {
        return Step::Enter;
    }
    const char16_t* name = element->getTagName();
    if (m_parseDepth > 3 || NameIs(name, u"rss") || NameIs(name, u"channel"))
    {
        return Step::Pass;
    }
    for (const ChannelField& entry : kFields)
    {
        if (NameIs(name, entry.name))
        {
            return TakeText(element, complete, Step::Pass, m_channel.*entry.field);
        }
    }
    if (NameIs(name, u"image"))
    {
        return TakeWhole(element, complete, Step::Pass, [this](CXmlNode* image) { ParseImage(image); });
    }
    if (NameIs(name, u"item"))
    {
        return TakeWhole(element, complete, Step::Pass, [this](CXmlNode* item) { ParseRssItem(item); });
    }
    return Step::Pass;
}

void CFeedStore::ParseImage(CXmlNode* image)
{
    if (image != nullptr && image->GetNode() != nullptr &&
        image->GetNode()->getNodeType() == DOMNode::ELEMENT_NODE)
    {
        CFeedStreamWalk::FillImage(Collect(static_cast<const DOMElement*>(image->GetNode()), true),
                                   m_channel);
    }
}

void CFeedStore::ParseRssItem(CXmlNode* itemNode)
{
    if (itemNode != nullptr && itemNode->GetNode() != nullptr &&
        itemNode->GetNode()->getNodeType() == DOMNode::ELEMENT_NODE)
    {
        CFeedStreamWalk::FillRssItem(Collect(static_cast<const DOMElement*>(itemNode->GetNode()), true),
                                     m_items.emplace_back());
    }
}

void CFeedStore::ParseRdfDocument(CXmlNode* root)
{
    EmptyRdfChannelTexts(m_channel);
    ParseRdfChannel(root);
}

void CFeedStore::ParseRdfChannel(CXmlNode* node)
{
    WalkChannel(node != nullptr ? node->GetNode() : nullptr, &CFeedStore::VisitRdfElement);
}

Step CFeedStore::VisitRdfElement(DOMElement* element, bool complete)
{
    // Item titles sit at the same depth as the channel's own; the channel's come first and the
    // only-while-empty rule keeps them.
    static constexpr ChannelField kFirstOnly[] = {
        {u"title", &CFeedChannel::title},
        {u"link", &CFeedChannel::link},
        {u"description", &CFeedChannel::description},
    };
    static constexpr ChannelField kAnyDepth[] = {
        {u"language", &CFeedChannel::language},
        {u"dc:publisher", &CFeedChannel::webMaster},
        {u"dc:creator", &CFeedChannel::managingEditor},
        {u"dc:date", &CFeedChannel::lastBuildDate},
        {u"ttl", &CFeedChannel::ttl},
        {u"category", &CFeedChannel::category},
    };
    // Rows without a depth reach into everything: the walk enters every element.
    const char16_t* name = element->getTagName();
    if (NameIs(name, u"rdf:RDF") || NameIs(name, u"channel"))
    {
        return Step::Enter;
    }
    if (NameIs(name, u"dc:rights"))
    {
        return TakeText(element, complete, Step::Enter, m_channel.copyright);
    }
    for (const ChannelField& entry : kFirstOnly)
    {
        if (NameIs(name, entry.name))
        {
            if (m_parseDepth == 3 && (m_channel.*entry.field).IsEmpty())
            {
                return TakeText(element, complete, Step::Enter, m_channel.*entry.field);
            }
            return Step::Enter;
        }
    }
    for (const ChannelField& entry : kAnyDepth)
    {
        if (NameIs(name, entry.name))
        {
            return TakeText(element, complete, Step::Enter, m_channel.*entry.field);
        }
    }
    if (NameIs(name, u"image") && m_parseDepth == 2)
    {
        return TakeWhole(element, complete, Step::Enter, [this](CXmlNode* image) { ParseImage(image); });
    }
    if (NameIs(name, u"item"))
    {
        return TakeWhole(element, complete, Step::Enter, [this](CXmlNode* item) { ParseRdfItem(item); });
    }
    return Step::Enter;
}

void CFeedStore::ParseRdfItem(CXmlNode* itemNode)
{
    if (itemNode != nullptr && itemNode->GetNode() != nullptr &&
        itemNode->GetNode()->getNodeType() == DOMNode::ELEMENT_NODE)
    {
        CFeedStreamWalk::FillRdfItem(Collect(static_cast<const DOMElement*>(itemNode->GetNode()), true),
                                     m_items.emplace_back());
    }
}

void CFeedStore::ParseAtomFeed(CXmlNode* node)
{
    WalkChannel(node != nullptr ? node->GetNode() : nullptr, &CFeedStore::VisitAtomElement);
}

Step CFeedStore::VisitAtomElement(DOMElement* element, bool complete)
{
    // No depth limit on these, so entry-level elements of the same name reach the channel too and
    // the last one in document order wins. An entry's summary is its own: only the feed's subtitle
    // (or, in Atom 0.3, its tagline) describes the channel.
    static constexpr ChannelField kAnyDepth[] = {
        {u"rights", &CFeedChannel::copyright},      {u"tagline", &CFeedChannel::description},
        {u"author", &CFeedChannel::managingEditor}, {u"contributor", &CFeedChannel::managingEditor},
        {u"xml:lang", &CFeedChannel::language},     {u"updated", &CFeedChannel::lastBuildDate},
        {u"category", &CFeedChannel::category},     {u"generator", &CFeedChannel::generator},
        {u"logo", &CFeedChannel::imageLink},        {u"icon", &CFeedChannel::iconUrl},
    };
    // Rows without a depth reach into everything: the walk enters every element.
    const char16_t* name = element->getTagName();
    if (NameIs(name, u"feed"))
    {
        return Step::Enter;
    }
    if (NameIs(name, u"title") || NameIs(name, u"subtitle") || NameIs(name, u"link"))
    {
        if (m_parseDepth != 2 || (NameIs(name, u"link") && !m_channel.link.IsEmpty()))
        {
            return Step::Enter;
        }
        return TakeWhole(element, complete, Step::Enter, [this, name, element](CXmlNode*) {
            if (NameIs(name, u"title"))
            {
                m_channel.title = TextOf(element);
            }
            else if (NameIs(name, u"subtitle"))
            {
                m_channel.description = TextOf(element);
                m_channel.title.Append(" - ");
                m_channel.title.Append(m_channel.description);
            }
            else
            {
                m_channel.link = TextOf(element);
                if (m_channel.link.IsEmpty())
                {
                    m_channel.link = AttributeOf(element, u"href");
                }
            }
        });
    }
    for (const ChannelField& entry : kAnyDepth)
    {
        if (NameIs(name, entry.name))
        {
            return TakeText(element, complete, Step::Enter, m_channel.*entry.field);
        }
    }
    if (NameIs(name, u"entry"))
    {
        return TakeWhole(element, complete, Step::Enter, [this](CXmlNode* entry) { ParseAtomEntry(entry); });
    }
    return Step::Enter;
}

void CFeedStore::ParseAtomEntry(CXmlNode* entry)
{
    if (entry != nullptr && entry->GetNode() != nullptr &&
        entry->GetNode()->getNodeType() == DOMNode::ELEMENT_NODE)
    {
        CFeedStreamWalk::FillAtomEntry(Collect(static_cast<const DOMElement*>(entry->GetNode()), true),
                                       m_items.emplace_back());
    }
}
