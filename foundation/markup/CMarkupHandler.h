#pragma once

// Receiver of the markup scanner's events. Every callback does nothing here; a subclass overrides
// the ones it needs. A callback that sets *cancel to true ends the scan; OnEndDocument still follows.

#include "foundation/text/CUtf8String.h"

class CMarkupParser;

class CMarkupHandler
{
public:
    virtual ~CMarkupHandler() = default;

    virtual void OnBeginDocument(CMarkupParser* parser, bool* cancel) {}
    // The attributes of the tag are read through parser->GetAttributes().
    virtual void OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) {}
    virtual void OnEndTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) {}
    // Never empty and never with surrounding white space.
    virtual void OnText(const CUtf8String& text, CMarkupParser* parser, bool* cancel) {}
    virtual void OnComment(const CUtf8String& comment, CMarkupParser* parser, bool* cancel) {}
    virtual void OnEndDocument(CMarkupParser* parser, bool cancelled) {}
};
