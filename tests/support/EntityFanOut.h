#pragma once

#include <string>

namespace quenlark::test
{

// A DOCTYPE for `root` whose entities fan out: e0 is `innermost`, and each entity up to
// e<levels> names the one below it ten times, so that "&e<levels>;" stands for 10^levels copies.
inline std::string EntityFanOutDoctype(const std::string& root, const std::string& innermost, int levels)
{
    std::string text = "<!DOCTYPE " + root + " [<!ENTITY e0 \"" + innermost + "\">";
    for (int level = 1; level <= levels; ++level)
    {
        text += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
        {
            text += "&e" + std::to_string(level - 1) + ";";
        }
        text += "\">";
    }
    return text + "]>";
}

} // namespace quenlark::test
