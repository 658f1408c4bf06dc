#include "foundation/xml/XmlWriting.h"

#include "foundation/xml/CXmlString.h"

#include <xercesc/dom/DOMText.hpp>

xercesc::DOMElement* AppendTextElement(xercesc::DOMDocument* document, xercesc::DOMElement* parent,
                                       const char16_t* name, const CUtf8String& text)
{
    xercesc::DOMElement* element = document->createElement(name);
    const CXmlString value(text.GetString());
    element->appendChild(document->createTextNode(value.GetUnicode()));
    parent->appendChild(element);
    return element;
}

void SetTextAttribute(xercesc::DOMElement* element, const char16_t* name, const CUtf8String& value)
{
    const CXmlString text(value.GetString());
    element->setAttribute(name, text.GetUnicode());
}
