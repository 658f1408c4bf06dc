#pragma once

// The small record list windows attach to their rows: two 16-bit values and four texts whose
// meaning each window fixes.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

class CListItemData
{
public:
    CListItemData() = default;
    // The argument order (text 2 first) is the one the list windows build rows with.
    CListItemData(const CUtf8String& text2, const CUtf8String& text1, const CUtf8String& text3,
                  const CUtf8String& text4, std::int16_t value1, std::int16_t value2);

    std::int16_t GetValue1() const { return m_value1; }
    std::int16_t GetValue2() const { return m_value2; }
    const CUtf8String& GetText1() const { return m_text1; }
    const CUtf8String& GetText2() const { return m_text2; }
    const CUtf8String& GetText3() const { return m_text3; }
    const CUtf8String& GetText4() const { return m_text4; }
    void SetValue1(std::int16_t value) { m_value1 = value; }
    void SetValue2(std::int16_t value) { m_value2 = value; }
    void SetText1(const CUtf8String& text) { m_text1 = text; }
    void SetText2(const CUtf8String& text) { m_text2 = text; }
    void SetText3(const CUtf8String& text) { m_text3 = text; }
    void SetText4(const CUtf8String& text) { m_text4 = text; }

private:
    std::int16_t m_value1 = 0;
    std::int16_t m_value2 = 0;
    CUtf8String m_text1;
    CUtf8String m_text2;
    CUtf8String m_text3;
    CUtf8String m_text4;
};
