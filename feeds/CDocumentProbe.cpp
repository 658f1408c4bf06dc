/*
 * Classifies a downloaded file at construction, first as XML by the name of its document element,
 * and only when that sets no kind, as HTML by scanning the raw bytes for markers. m_kind stays 0
 * between the tests, so each test runs only when the one before it matched nothing, and a file
 * matching neither ends as unknown. A file that fails to load as XML simply reaches the text test.
 */
#include "feeds/CDocumentProbe.h"

#include "foundation/xml/CXmlDocument.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace
{

constexpr std::u16string_view kRss10Namespace = u"http://purl.org/rss/1.0/";

char16_t AsciiLower(char16_t c)
{
    // Only ASCII A-Z are folded; any other character, non-ASCII letters included, must match
    // exactly.
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool NameIsNoCase(std::u16string_view actual, std::u16string_view expected)
{
    // Lengths are compared first, so "RSS" matches "rss" but "rss2" does not.
    if (actual.size() != expected.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        if (AsciiLower(actual[i]) != AsciiLower(expected[i]))
        {
            return false;
        }
    }
    return true;
}

std::u16string_view View(const char16_t* text)
{
    // A null name or value from the parser becomes an empty view, so callers compare without their
    // own null checks.
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// The name without its prefix.
std::u16string_view LocalPart(const char16_t* name)
{
    const std::u16string_view full = View(name);
    const std::size_t colon = full.find(u':');
    // Only the first colon counts: "dc:title" gives "title", and a name without a colon comes back
    // whole.
    return colon == std::u16string_view::npos ? full : full.substr(colon + 1);
}

// An "rdf:RDF" document is a feed when it carries the RSS 1.0 vocabulary (declared on the root or
// used by a child) or an RSS channel; other RDF documents (FOAF, licences) are not.
bool IsRdfFeed(const DOMElement* root)
{
    const xercesc::DOMNamedNodeMap* attributes = root->getAttributes();
    const XMLSize_t attributeCount = attributes != nullptr ? attributes->getLength() : 0;
    // Any namespace declaration, default or prefixed, that binds the RSS 1.0 namespace makes the
    // document a feed, whatever the prefix.
    for (XMLSize_t i = 0; i < attributeCount; ++i)
    {
        const DOMNode* attribute = attributes->item(i);
        const std::u16string_view name = View(attribute->getNodeName());
        if ((name == u"xmlns" || name.substr(0, 6) == u"xmlns:") &&
            View(attribute->getNodeValue()) == kRss10Namespace)
        {
            return true;
        }
    }
    // Only direct element children are checked; "rss:channel" and "Channel" both count, because
    // the prefix is dropped and case ignored.
    for (const DOMNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
        {
            continue;
        }
        const std::u16string_view local = LocalPart(child->getNodeName());
        if (View(child->getNamespaceURI()) == kRss10Namespace || NameIsNoCase(local, u"channel"))
        {
            return true;
        }
    }
    return false;
}

// Streams the file in blocks, so that a huge download is never held whole, and stops as soon as
// every marker has been seen.
bool HasHtmlMarkers(const CUtf8String& path)
{
    static constexpr std::array<std::string_view, 6> kMarkers = {"<html",    "</html>", "<title>",
                                                                 "</title>", "<body",   "</body>"};
    // The length of "</title>", the longest marker; "</html>" and "</body>" are 7 bytes.
    static constexpr std::size_t kLongestMarker = 8;
    static constexpr unsigned kBlockSize = 64 * 1024;

    CDiskFile file(path.GetString(), CDiskFile::kModeRead);
    if (!file.Open())
    {
        return false;
    }
    std::array<bool, kMarkers.size()> seen = {};
    std::size_t seenCount = 0;
    // A marker may straddle two blocks: the window keeps the tail of the previous block in front.
    std::vector<char> window(kLongestMarker - 1 + kBlockSize);
    std::size_t carried = 0;
    while (seenCount < kMarkers.size())
    {
        unsigned count = kBlockSize;
        // A failed read, an empty read or end of file ends the scan; any marker still unseen then
        // makes the result false.
        if (!file.Read(window.data() + carried, &count) || count == 0 || count == CDiskFile::kEndOfFile)
        {
            break;
        }
        const std::size_t filled = carried + count;
        for (std::size_t i = carried; i < filled; ++i)
        {
            const char c = window[i];
            // Only the newly read bytes are lowered; the carried tail was lowered in the round
            // before. Since the markers are lower case, "<HTML" matches "<html".
            window[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        const std::string_view text(window.data(), filled);
        for (std::size_t m = 0; m < kMarkers.size(); ++m)
        {
            if (!seen[m] && text.find(kMarkers[m]) != std::string_view::npos)
            {
                seen[m] = true;
                ++seenCount;
            }
        }
        // Keeps min(filled, 7) bytes: an 8-byte marker split across two blocks has at most 7 bytes
        // in the first, so "</tit" at a block's end plus "le>" at the next block's start is found
        // whole. Each marker is counted once, so a carried marker is not counted twice.
        carried = filled < kLongestMarker - 1 ? filled : kLongestMarker - 1;
        std::memmove(window.data(), window.data() + filled - carried, carried);
    }
    file.Close();
    // All six markers must appear, in any order and anywhere in the file; a file with only "<html"
    // and "<body" is not HTML here.
    return seenCount == kMarkers.size();
}

} // namespace

// m_location starts as the source URL; only a recognised redirect note replaces it.
CDocumentProbe::CDocumentProbe(const CDiskFile& file, const CUtf8String& sourceUrl) : m_location(sourceUrl)
{
    const CUtf8String& path = file.GetPath();
    ClassifyXml(path);
    if (m_kind == 0)
    {
        ClassifyText(path);
    }
    if (m_kind == 0)
    {
        m_kind = kKindUnknown;
    }
}

void CDocumentProbe::ClassifyXml(const CUtf8String& path)
{
    // A path that IsFilePath rejects is not loaded, and the kind is left for the text test.
    if (!CDiskFile::IsFilePath(path.GetString()))
    {
        return;
    }
    CXmlDocument document;
    if (!document.LoadFile(path.GetString()))
    {
        return;
    }
    const DOMElement* root = document.GetDocumentElement();
    if (root == nullptr)
    {
        return;
    }
    const std::u16string_view name = View(root->getNodeName());
    // "rdf:RDF" is compared with its prefix, so an RDF root under another prefix is not taken for
    // a feed.
    if (NameIsNoCase(name, u"rss") || NameIsNoCase(name, u"feed") ||
        (NameIsNoCase(name, u"rdf:RDF") && IsRdfFeed(root)))
    {
        m_kind = kKindRss;
    }
    else if (NameIsNoCase(name, u"opml"))
    {
        m_kind = kKindOpml;
    }
    else if (NameIsNoCase(name, u"redirect"))
    {
        // Only the root's first child is examined, and it must itself be the newLocation element.
        const DOMNode* first = root->getFirstChild();
        if (first != nullptr && first->getNodeType() == DOMNode::ELEMENT_NODE &&
            NameIsNoCase(View(first->getNodeName()), u"newLocation"))
        {
            const char16_t* text = first->getTextContent();
            // A null text becomes empty; Trim then strips the whitespace around the address.
            CUtf8String location(text != nullptr ? text : u"");
            location.Trim();
            // A note without an address has nowhere to send the caller.
            if (!location.IsEmpty())
            {
                m_location = location;
                m_kind = kKindRedirect;
            }
        }
    }
}

void CDocumentProbe::ClassifyText(const CUtf8String& path)
{
    // Reached only when the XML test matched nothing: an XHTML page loads as XML with root "html",
    // sets no kind, and is classified here.
    if (HasHtmlMarkers(path))
    {
        m_kind = kKindHtml;
    }
}
