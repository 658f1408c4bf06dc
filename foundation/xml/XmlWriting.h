#pragma once

// Small steps of building an XML document from UTF-8 texts, shared by the program's writers.
//
// Every text a writer puts into a document goes through XmlWritableText, and CXmlDocument cleans
// the whole document the same way before it writes it: XML 1.0 cannot hold the C0 control
// characters other than tab, line feed and carriage return, nor U+FFFE and U+FFFF, and the
// serializer refuses the whole document for one of them. Such a character can reach us in a feed
// declared as XML 1.1, or typed or pasted by the user; it is dropped.

#include "foundation/text/CUtf8String.h"

#include <string>
#include <string_view>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

// Whether XML 1.0 can hold the code point.
bool IsXmlCharacter(char32_t c);
// The text without the characters XML 1.0 cannot hold; an ill-formed UTF-8 sequence or an unpaired
// surrogate becomes U+FFFD (the text was damaged, and the mark shows where).
CUtf8String XmlWritableText(const CUtf8String& text);
std::u16string XmlWritableText(std::u16string_view text);
// The same as UTF-8; a text with nothing to drop (the common case) is converted without a copy.
CUtf8String XmlWritableUtf8(std::u16string_view text);
// The same for every attribute, text, CDATA section and comment of the document.
void MakeDocumentWritable(xercesc::DOMDocument* document);

// Appends to `parent` an element holding `text` as its text child.
xercesc::DOMElement* AppendTextElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                       const char16_t* name, const CUtf8String& text);
void SetTextAttribute(xercesc::DOMElement* element, const char16_t* name, const CUtf8String& value);
