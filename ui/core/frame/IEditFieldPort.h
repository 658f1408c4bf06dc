#pragma once

// A one-line edit field (the search box's) as the edit commands see it. Positions are in characters.

#include "foundation/text/CUtf8String.h"

class IEditFieldPort
{
public:
    virtual ~IEditFieldPort() = default;

    // Whether the keyboard focus is in the field.
    virtual bool HasFocus() const = 0;
    virtual CUtf8String GetText() const = 0;
    virtual void SetText(const CUtf8String& text) = 0;
    // False when the selection cannot be read; start == end when nothing is selected.
    virtual bool GetSelection(long& start, long& end) const = 0;
    virtual void SetInsertionPoint(long position) = 0;
};
