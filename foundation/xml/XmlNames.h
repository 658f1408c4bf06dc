#pragma once

// Element names compared as feeds and outlines spell them: exactly (stopping at the first differing
// character, since a name is compared against many table rows), or ignoring the case of ASCII
// letters.

#include <cstddef>
#include <string_view>

inline bool XmlNameIs(const char16_t* name, std::u16string_view expected)
{
    if (name == nullptr)
        return false;
    for (const char16_t c : expected)
    {
        if (*name != c)
            return false;
        ++name;
    }
    return *name == 0;
}

inline bool XmlNameIsNoCase(std::u16string_view actual, std::u16string_view expected)
{
    const auto lower = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        if (lower(actual[i]) != lower(expected[i]))
            return false;
    }
    return true;
}
