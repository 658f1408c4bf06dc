#include "settings/PrivateXmlFile.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace
{

bool IsXmlCharacter(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

void DropUnstorableCharacters(xercesc::DOMNode* node)
{
    const XMLCh* value = node->getNodeValue();
    if (value == nullptr)
    {
        return;
    }
    std::u16string kept;
    bool dropped = false;
    for (const XMLCh* p = value; *p != 0; ++p)
    {
        if (IsXmlCharacter(*p))
        {
            kept += *p;
        }
        else
        {
            dropped = true;
        }
    }
    if (dropped)
    {
        node->setNodeValue(kept.c_str());
    }
}

// Every attribute and text below the root; iterative, the depth of a document is not ours to pick.
void CleanDocument(xercesc::DOMDocument* document)
{
    std::vector<xercesc::DOMNode*> pending;
    if (document->getDocumentElement() != nullptr)
    {
        pending.push_back(document->getDocumentElement());
    }
    while (!pending.empty())
    {
        xercesc::DOMNode* node = pending.back();
        pending.pop_back();
        if (xercesc::DOMNamedNodeMap* attributes = node->getAttributes())
        {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
            {
                DropUnstorableCharacters(attributes->item(i));
            }
        }
        const auto type = node->getNodeType();
        if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE ||
            type == xercesc::DOMNode::COMMENT_NODE)
        {
            DropUnstorableCharacters(node);
        }
        for (xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
        {
            pending.push_back(child);
        }
    }
}

} // namespace

bool SavePrivateXmlFile(CXmlDocument& document, const char* path, CUtf8String* error)
{
    auto fail = [&](const char* what, int code) {
        if (error != nullptr)
        {
            error->Format("Cannot write \"%s\": %s%s%s", path != nullptr ? path : "", what,
                          code != 0 ? ": " : "", code != 0 ? std::strerror(code) : "");
        }
        return false;
    };
    if (path == nullptr || *path == '\0')
    {
        return fail("no file name", 0);
    }
    // A bare name would land in whatever the current folder happens to be.
    CUtf8String folder;
    if (!CDiskFile(path).GetDirectory(folder))
    {
        return fail("not a file inside a folder", 0);
    }
    if (document.GetDocument() == nullptr)
    {
        return fail("no document", 0);
    }
    CleanDocument(document.GetDocument());
    // The save writes a temporary file that is owner-only from the start and renames it into place.
    if (!document.SaveFile(path, S_IRUSR | S_IWUSR))
    {
        return fail("the document could not be written", 0);
    }
    return true;
}
