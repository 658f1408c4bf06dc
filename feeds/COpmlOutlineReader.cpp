#include "feeds/COpmlOutlineReader.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"

#include <xercesc/dom/DOMNode.hpp>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

CUtf8String Utf8(const char16_t* text)
{
    const CXmlString value(text);
    return CUtf8String(value.GetUtf8());
}

bool NameIs(const DOMElement* element, const char* name)
{
    return Utf8(element->getTagName()).EqualsNoCase(name);
}

COpmlOutline MakeOutline(const DOMElement* element)
{
    COpmlOutline outline;
    outline.text = Utf8(element->getAttribute(u"text"));
    outline.title = Utf8(element->getAttribute(u"title"));
    outline.description = Utf8(element->getAttribute(u"description"));
    outline.type = Utf8(element->getAttribute(u"type"));
    outline.url = Utf8(element->getAttribute(u"url"));
    outline.xmlUrl = Utf8(element->getAttribute(u"xmlUrl"));
    outline.htmlUrl = Utf8(element->getAttribute(u"htmlUrl"));
    return outline;
}

// Namespaces off: a stranger's stray prefix must not make the whole document unreadable. Entity
// references come as text.
bool Load(CXmlDocument& document, bool fromFile, std::string_view source)
{
    if (fromFile)
        return document.LoadFile(std::string(source).c_str(), /*doNamespaces=*/false, /*doSchema=*/false,
                                 /*fullChecking=*/false, /*createEntityReferenceNodes=*/false);
    return document.LoadMemory(source, /*doNamespaces=*/false, /*doSchema=*/false, /*fullChecking=*/false,
                               /*createEntityReferenceNodes=*/false);
}

} // namespace

bool COpmlOutlineReader::ReadFile(const char* path)
{
    Clear();
    if (path == nullptr || !CDiskFile::IsFilePath(path))
        return false;
    CXmlDocument document;
    // A document the parser found broken is not read in part.
    if (!Load(document, /*fromFile=*/true, path) || document.GetSawErrors() ||
        document.GetDocumentElement() == nullptr)
        return false;
    Read(document.GetDocumentElement());
    return m_result == OpmlReadResult::Ok;
}

bool COpmlOutlineReader::ReadMemory(std::string_view text)
{
    Clear();
    CXmlDocument document;
    if (!Load(document, /*fromFile=*/false, text) || document.GetSawErrors() ||
        document.GetDocumentElement() == nullptr)
        return false;
    Read(document.GetDocumentElement());
    return m_result == OpmlReadResult::Ok;
}

void COpmlOutlineReader::Clear()
{
    m_result = OpmlReadResult::NotParsed;
    m_title = CUtf8String();
    m_outlines.clear();
    m_count = 0;
    m_truncated = false;
}

void COpmlOutlineReader::Read(const DOMElement* root)
{
    if (!NameIs(root, "opml"))
    {
        m_result = OpmlReadResult::NotOpml;
        return;
    }
    m_result = OpmlReadResult::Ok;

    // Depth first without recursion (the XML layer lets documents nest 2000 levels). Each level
    // holds the next node to visit and the list its outlines go to; an outline's list is the child
    // list of the last outline of the level above, which nothing appends to while it is walked.
    struct Level
    {
        const DOMNode* next;
        std::vector<COpmlOutline>* outlines;
        std::size_t depth; // outlines above this level
    };
    std::vector<Level> levels{{root->getFirstChild(), &m_outlines, 0}};
    bool titleFound = false;
    while (!levels.empty())
    {
        const DOMNode* node = levels.back().next;
        if (node == nullptr)
        {
            levels.pop_back();
            continue;
        }
        levels.back().next = node->getNextSibling();
        if (node->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        const auto* element = static_cast<const DOMElement*>(node);
        std::vector<COpmlOutline>* outlines = levels.back().outlines;
        const std::size_t depth = levels.back().depth;

        if (NameIs(element, "outline"))
        {
            if (m_count >= kMaxOutlines)
            {
                m_truncated = true;
                return;
            }
            if (depth >= kMaxDepth)
            {
                m_truncated = true;
                continue;
            }
            outlines->push_back(MakeOutline(element));
            ++m_count;
            levels.push_back({element->getFirstChild(), &outlines->back().children, depth + 1});
            continue;
        }
        if (!titleFound && NameIs(element, "title"))
        {
            titleFound = true;
            m_title = Utf8(element->getTextContent());
            m_title.Trim();
            continue;
        }
        levels.push_back({element->getFirstChild(), outlines, depth});
    }
}

bool IsWebUrl(const CUtf8String& url)
{
    const int separator = url.Find("://");
    if (separator <= 0 || static_cast<unsigned>(separator) + 3 >= url.GetLength())
        return false;
    const CUtf8String name(url.GetString(), 0, static_cast<unsigned>(separator));
    return name.EqualsNoCase("http") || name.EqualsNoCase("https") || name.EqualsNoCase("ftp");
}
