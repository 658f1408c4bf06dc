#pragma once

// The named character references the markup scanner knows (the HTML 4 set plus "apos").

#include <cstddef>
#include <span>

struct HtmlEntity
{
    const char* name; // case as written in markup ("Eacute" and "eacute" are different characters)
    char16_t code;
};

std::span<const HtmlEntity> GetHtmlEntities();
