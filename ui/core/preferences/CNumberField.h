#pragma once

// A number field of the Preferences sheet: its control, the name the user knows it by (a
// string-table number) and the whole numbers it takes. A text that is no whole number, or a number
// outside the range, is refused with a message that names the field and the range, so that the user
// learns what to type instead of seeing a value silently changed or a wrong one taken.

#include "foundation/text/CUtf8String.h"

class CNumberField
{
public:
    constexpr CNumberField(unsigned control, unsigned name, int minimum, int maximum)
        : m_control(control), m_name(name), m_minimum(minimum), m_maximum(maximum)
    {
    }

    unsigned GetControl() const { return m_control; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

    // Whether the text (blanks around it allowed) is a whole number within the range; the number in
    // `value` then.
    bool Read(const CUtf8String& text, int& value) const;
    bool Accepts(const CUtf8String& text) const;
    // "<name>: please enter a whole number from <minimum> to <maximum>." in the interface language.
    CUtf8String DescribeRange() const;

private:
    unsigned m_control;
    unsigned m_name;
    int m_minimum;
    int m_maximum;
};
