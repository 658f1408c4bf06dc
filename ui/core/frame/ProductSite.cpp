/*
 * Uses QUENLARK_UPDATE_HOST when it is set and not empty, else the built-in host, and strips every
 * trailing slash.
 */
#include "ui/core/frame/ProductSite.h"

#include <cstdlib>

namespace
{
constexpr const char* kProductHost = "http://quenlark.example.org";
}

CUtf8String GetProductHost()
{
    const char* host = std::getenv("QUENLARK_UPDATE_HOST");
    CUtf8String out(host != nullptr && *host != '\0' ? host : kProductHost);
    while (out.EndsWith("/"))
        out.Truncate(out.GetLength() - 1);
    return out;
}
