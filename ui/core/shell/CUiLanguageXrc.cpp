/*
 * Walks XRC documents for the properties a user reads and either collects their texts or replaces
 * them from a catalogue that maps English to translated text. ForEachText drives both uses: it
 * descends the element tree and hands each translatable leaf property to a visitor without
 * descending into it. LoadCatalogue must run before Translate, which then writes the altered
 * document to a new path.
 */
#include "ui/core/shell/CUiLanguageXrc.h"

#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

// The XRC properties that hold words.
constexpr std::u16string_view kTextProperties[] = {u"label", u"title", u"tooltip", u"help",    u"longhelp",
                                                   u"value", u"hint",  u"item",    u"message", u"caption"};

std::string Utf8(const char16_t* text)
{
    const CXmlString value(text);
    return value.GetUtf8() != nullptr ? value.GetUtf8() : "";
}

// A property with element children is not itself a text, so ForEachText searches its children
// instead.
bool HasElementChild(const DOMElement* element)
{
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            return true;
    }
    return false;
}

// Digits, marks and menu-bar positions ("0", "%s", "+") need no words; UTF-8 bytes above 0x7F count
// as letters.
bool HasWords(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // The cast keeps isalpha defined for bytes above 0x7F; "%s" and "0" have no letters, while
        // "&File" has one.
        return std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80;
    });
}

bool IsTranslatable(const DOMElement* element, std::string& text)
{
    const std::u16string_view name(element->getTagName());
    if (std::find(std::begin(kTextProperties), std::end(kTextProperties), name) ==
            std::end(kTextProperties) ||
        HasElementChild(element) || std::u16string_view(element->getAttribute(u"translate")) == u"0")
        return false;
    text = Utf8(element->getTextContent());
    return HasWords(text);
}

void ForEachText(DOMElement* element, const std::function<void(DOMElement*, const std::string&)>& visit)
{
    std::string text;
    // A matched element is not descended into; its whole content counts as a single text.
    if (IsTranslatable(element, text))
    {
        visit(element, text);
        return;
    }
    for (DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            ForEachText(static_cast<DOMElement*>(child), visit);
    }
}

bool LoadXrc(CXmlDocument& document, const CUtf8String& path)
{
    return document.LoadFile(path.GetString()) && !document.GetSawErrors() &&
           document.GetDocumentElement() != nullptr;
}

} // namespace

bool CUiLanguageXrc::LoadCatalogue(const CUtf8String& path)
{
    m_catalogue.clear();
    CXmlDocument document;
    if (!LoadXrc(document, path))
        return false;
    const DOMElement* root = document.GetDocumentElement();
    for (const DOMNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling())
    {
        if (node->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        const auto* element = static_cast<const DOMElement*>(node);
        // Only root children named text that have an en attribute count; a repeated en keeps the
        // last translation.
        if (std::u16string_view(element->getTagName()) == u"text" && element->hasAttribute(u"en"))
            m_catalogue[Utf8(element->getAttribute(u"en"))] = Utf8(element->getTextContent());
    }
    return true;
}

bool CUiLanguageXrc::CollectTexts(const CUtf8String& xrcPath, std::vector<std::string>& out)
{
    out.clear();
    CXmlDocument document;
    if (!LoadXrc(document, xrcPath))
        return false;
    ForEachText(document.GetDocumentElement(), [&out](DOMElement*, const std::string& text) {
        // The linear search keeps each text at the position of its first occurrence and drops
        // later duplicates.
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.push_back(text);
    });
    return true;
}

bool CUiLanguageXrc::Translate(const CUtf8String& xrcPath, const CUtf8String& outputPath,
                               std::set<std::string>& missing) const
{
    CXmlDocument document;
    if (!LoadXrc(document, xrcPath))
        return false;
    // The lookup uses the exact text content with no trimming, so whitespace must match the
    // catalogue's en attribute.
    ForEachText(document.GetDocumentElement(),
                [this, &missing](DOMElement* element, const std::string& text) {
                    const auto found = m_catalogue.find(text);
                    if (found == m_catalogue.end())
                    {
                        // missing is never cleared here, so it gathers the gaps of several files
                        // across calls.
                        missing.insert(text);
                        return;
                    }
                    const CXmlString translation(found->second.c_str());
                    // setTextContent replaces the property's whole content with the translation.
                    element->setTextContent(translation.GetUnicode());
                });
    // The document is saved whenever it loaded, whether or not texts were missing.
    return document.SaveFile(outputPath.GetString());
}
