/*
 * Reads a pack's strings.xml into a map of checked texts. Each string element's id must be a whole
 * decimal number that the built-in table knows. Its text must carry the same printf specifiers, in
 * the same order, as the built-in text; otherwise the id goes to m_rejected. GetFormatSpecifiers
 * does that comparison, and GetText falls back to the built-in text for ids the pack lacks.
 */
#include "ui/core/shell/CUiLanguagePack.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"
#include "settings/StringTable.h"

#include <xercesc/dom/DOMElement.hpp>

#include <charconv>
#include <cstring>
#include <string_view>

namespace
{

using xercesc::DOMElement;
using xercesc::DOMNode;

std::string Utf8(const char16_t* text)
{
    const CXmlString value(text);
    return value.GetUtf8() != nullptr ? value.GetUtf8() : "";
}

// A whole decimal number that fits `T`.
template <typename T> bool ReadNumber(const std::string& text, T& out)
{
    // from_chars takes no '+' or leading spaces and reports overflow as an error; requiring ptr ==
    // end also rejects trailing text such as "12a".
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

bool CUiLanguagePack::Load(const CUtf8String& folder)
{
    *this = CUiLanguagePack();
    // The state was reset just before this, so any false return leaves an empty pack.
    const CDiskFile path(folder.GetString(), kStringsFile);
    if (!CDiskFile::IsFilePath(path.GetPath().GetString()))
        return false;
    CXmlDocument document;
    if (!document.LoadFile(path.GetPath().GetString()) || document.GetSawErrors())
        return false;
    const DOMElement* root = document.GetDocumentElement();
    if (root == nullptr || std::u16string_view(root->getTagName()) != u"strings")
        return false;

    m_folder = folder;
    if (!ReadNumber(Utf8(root->getAttribute(u"language")), m_language))
        m_language = 0;
    // Only direct children of the root are read; elements with other names or an unreadable id are
    // skipped without being recorded as rejected.
    for (const DOMNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling())
    {
        if (node->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        const auto* element = static_cast<const DOMElement*>(node);
        unsigned id = 0;
        if (std::u16string_view(element->getTagName()) != u"string" ||
            !ReadNumber(Utf8(element->getAttribute(u"id")), id))
            continue;
        const std::string text = Utf8(element->getTextContent());
        const CUtf8String builtIn = LoadBuiltInResourceString(id);
        if (builtIn.IsEmpty() ||
            GetFormatSpecifiers(text.c_str()) != GetFormatSpecifiers(builtIn.GetString()))
        {
            m_rejected.push_back(id);
            continue;
        }
        // A repeated id replaces the earlier accepted text; a repeated id that fails the check
        // goes to m_rejected while the earlier text stays.
        m_texts[id] = text;
    }
    return true;
}

CUtf8String CUiLanguagePack::GetText(unsigned id) const
{
    const auto found = m_texts.find(id);
    return found != m_texts.end() ? CUtf8String(found->second.c_str()) : LoadBuiltInResourceString(id);
}

std::vector<std::string> CUiLanguagePack::GetFormatSpecifiers(const char* text)
{
    std::vector<std::string> specifiers;
    for (const char* at = std::strchr(text, '%'); at != nullptr; at = std::strchr(at, '%'))
    {
        if (at[1] == '%')
        {
            at += 2;
            continue;
        }
        // flags, width, precision, length, conversion
        std::size_t length = 1 + std::strspn(at + 1, "-+ #0'");
        // For example, "%-08.3lx" gives flags "-0" (length 3), width "8" (4), ".3" (6), length
        // modifier "l" (7) and conversion 'x' (8); a lone '%' at the end is kept as "%".
        length += std::strspn(at + length, "0123456789*");
        if (at[length] == '.')
            length += 1 + std::strspn(at + length + 1, "0123456789*");
        length += std::strspn(at + length, "hlLqjzt");
        if (at[length] != '\0')
            ++length;
        specifiers.emplace_back(at, length);
        at += length;
    }
    return specifiers;
}
