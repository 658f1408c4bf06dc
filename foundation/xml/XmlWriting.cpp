/*
 * Turns texts into ones XML 1.0 can hold and puts them into a Xerces DOM tree. The two
 * XmlWritableText overloads decode UTF-8 or UTF-16 one character at a time, keep what
 * IsXmlCharacter accepts and re-encode it. XmlWritableUtf8 scans first and skips that copy when
 * nothing needs dropping. MakeDocumentWritable cleans a built document in place, and
 * AppendTextElement and SetTextAttribute clean each value on its way in.
 */
#include "foundation/xml/XmlWriting.h"

#include "foundation/text/UtfConversion.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <vector>

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as one to four UTF-8 bytes chosen by its range, with no checks of its
// own; its caller passes only characters IsXmlCharacter accepts. For example U+00E9 gives 0xC0 |
// (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

bool IsXmlCharacter(char32_t c)
{
    // The ranges leave out the surrogates, U+FFFE and U+FFFF, so a lone surrogate is never
    // accepted.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

CUtf8String XmlWritableText(const CUtf8String& text)
{
    const char* p = text.GetString();
    const char* const end = p + text.GetLength();
    std::string out;
    out.reserve(text.GetLength());
    // The loop relies on ReadUtf8Replacing moving p forward past each sequence; a character
    // outside XML 1.0 is skipped, not replaced.
    while (p < end)
    {
        const char32_t c = ReadUtf8Replacing(&p, end);
        if (IsXmlCharacter(c))
            AppendUtf8(out, c);
    }
    return CUtf8String(out.c_str());
}

std::u16string XmlWritableText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        // A well-formed pair is copied as is, since every supplementary code point is an XML
        // character. A surrogate without its partner becomes U+FFFD, and any other unit is kept
        // only if XML 1.0 allows it, so U+0001 or U+FFFF vanishes.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            out += c;
            out += text[++i];
        }
        else if (IsHighSurrogate(c) || IsLowSurrogate(c))
            out += static_cast<char16_t>(kReplacement);
        else if (IsXmlCharacter(c))
            out += c;
    }
    return out;
}

CUtf8String XmlWritableUtf8(std::u16string_view text)
{
    CUtf8String result;
    if (text.empty())
        return result;
    // Follows the same walk as XmlWritableText without building output, and gives false at the
    // first unit that would be dropped or replaced.
    const auto writable = [&text] {
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
                ++i;
            else if (IsHighSurrogate(c) || IsLowSurrogate(c) || !IsXmlCharacter(c))
                return false;
        }
        return true;
    };
    if (writable())
    {
        result.AssignWide(text.data(), 0, static_cast<unsigned>(text.size()));
        return result;
    }
    const std::u16string clean = XmlWritableText(text);
    result.AssignWide(clean.data(), 0, static_cast<unsigned>(clean.size()));
    return result;
}

namespace
{

void CleanNodeValue(xercesc::DOMNode* node)
{
    const XMLCh* value = node->getNodeValue();
    if (value == nullptr)
        return;
    const std::u16string_view text(value);
    // Writes back only when cleaning changed the value, so an already clean node is left
    // untouched.
    const std::u16string clean = XmlWritableText(text);
    if (clean != text)
        node->setNodeValue(clean.c_str());
}

} // namespace

void MakeDocumentWritable(xercesc::DOMDocument* document)
{
    // Iterative: the depth of a document is not ours to pick.
    std::vector<xercesc::DOMNode*> pending;
    // Only the document element's subtree is walked. Children are pushed first to last and so are
    // popped in reverse, which does not matter because each node is cleaned on its own.
    if (document != nullptr && document->getDocumentElement() != nullptr)
        pending.push_back(document->getDocumentElement());
    while (!pending.empty())
    {
        xercesc::DOMNode* node = pending.back();
        pending.pop_back();
        if (xercesc::DOMNamedNodeMap* attributes = node->getAttributes())
        {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
                CleanNodeValue(attributes->item(i));
        }
        const auto type = node->getNodeType();
        if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE ||
            type == xercesc::DOMNode::COMMENT_NODE)
            CleanNodeValue(node);
        for (xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
            pending.push_back(child);
    }
}

xercesc::DOMElement* AppendTextElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                       const char16_t* name, const CUtf8String& text)
{
    xercesc::DOMElement* element = document->createElement(name);
    const std::u16string value = XmlWritableText(Utf8ToUtf16Replacing(text.GetString()));
    element->appendChild(document->createTextNode(value.c_str()));
    parent->appendChild(element);
    return element;
}

void SetTextAttribute(xercesc::DOMElement* element, const char16_t* name, const CUtf8String& value)
{
    const std::u16string text = XmlWritableText(Utf8ToUtf16Replacing(value.GetString()));
    element->setAttribute(name, text.c_str());
}
