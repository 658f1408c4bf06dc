/*
 * Stores the arguments as given; text2 comes first in the parameter list but fills m_text2, not
 * m_text1.
 */
#include "downloads/CListItemData.h"

CListItemData::CListItemData(const CUtf8String& text2, const CUtf8String& text1, const CUtf8String& text3,
                             const CUtf8String& text4, std::int16_t value1, std::int16_t value2)
    : m_value1(value1), m_value2(value2), m_text1(text1), m_text2(text2), m_text3(text3), m_text4(text4)
{
}
