/*
 * Converts text between wxString and UTF-8 explicitly in both directions, passing lengths where
 * they are known instead of relying on terminators.
 */
#include "ui/wx/common/WxText.h"

#include "settings/StringTable.h"

wxString ToWx(const CUtf8String& text)
{
    return wxString::FromUTF8(text.GetString(), text.GetLength());
}

wxString ToWx(const char* utf8)
{
    // A null pointer yields an empty wxString without reaching FromUTF8.
    return utf8 != nullptr ? wxString::FromUTF8(utf8) : wxString();
}

wxString ToWx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

CUtf8String ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return CUtf8String(bytes.data(), 0, static_cast<unsigned>(bytes.length()));
}

std::string ToStdUtf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

wxString LoadWxString(unsigned id)
{
    return ToWx(LoadResourceString(id));
}
