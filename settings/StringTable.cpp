#include "settings/StringTable.h"

namespace
{

struct StringTableEntry
{
    unsigned id;
    const char* text;
};

constexpr StringTableEntry kStringTable[] = {
    {kIdsParseFailed, "Failed to load/parse XML Document"},
    {kIdsDownloadFailed, "Failed to download %s"},
    {kIdsFeedAlreadySubscribed, "The specified newsfeed URL is already in subcription collection. "},
};

} // namespace

CUtf8String LoadResourceString(unsigned id)
{
    for (const StringTableEntry& entry : kStringTable)
    {
        if (entry.id == id)
        {
            return CUtf8String(entry.text);
        }
    }
    return CUtf8String();
}
