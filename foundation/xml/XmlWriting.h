#pragma once

// Small steps of building an XML document from UTF-8 texts, shared by the program's writers.

#include "foundation/text/CUtf8String.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

// Appends to `parent` an element holding `text` as its text child.
xercesc::DOMElement* AppendTextElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                       const char16_t* name, const CUtf8String& text);
void SetTextAttribute(xercesc::DOMElement* element, const char16_t* name, const CUtf8String& value);
