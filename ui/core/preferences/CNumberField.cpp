#include "ui/core/preferences/CNumberField.h"

#include "settings/SettingValues.h"
#include "settings/StringTable.h"

#include <string>

namespace
{

// Replaces the first `marker` at or after `from` by `value`; the position after it, or `from` when
// the text has no such marker. A translated text is never used as a printf format.
int ReplaceMarker(CUtf8String& text, int from, const char* marker, const CUtf8String& value)
{
    const std::string whole(text.GetString(), text.GetLength());
    const std::size_t at = whole.find(marker, static_cast<std::size_t>(from));
    if (at == std::string::npos)
        return from;
    const std::string replaced = whole.substr(0, at) + value.GetString() + whole.substr(at + 2);
    text = replaced.c_str();
    return static_cast<int>(at + value.GetLength());
}

CUtf8String NumberText(int value)
{
    CUtf8String text;
    text.Format("%d", value);
    return text;
}

} // namespace

bool CNumberField::Read(const CUtf8String& text, int& value) const
{
    int number = 0;
    if (!ParseWholeNumber(text.GetString(), number) || number < m_minimum || number > m_maximum)
        return false;
    value = number;
    return true;
}

bool CNumberField::Accepts(const CUtf8String& text) const
{
    int value = 0;
    return Read(text, value);
}

CUtf8String CNumberField::DescribeRange() const
{
    CUtf8String text = LoadResourceString(kIdsNumberOutOfRange);
    int at = ReplaceMarker(text, 0, "%s", LoadResourceString(m_name));
    at = ReplaceMarker(text, at, "%d", NumberText(m_minimum));
    ReplaceMarker(text, at, "%d", NumberText(m_maximum));
    return text;
}
