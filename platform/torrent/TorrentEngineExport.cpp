// The plug-in's only export.

#include "foundation/text/Utf8Locale.h"
#include "platform/torrent/CTorrentEngine.h"
#include "platform/torrent/ITorrentEngine.h"

#include <memory>

extern "C" ITorrentEngine* Initialize(int listenPortFirst, int listenPortLast)
{
    // libtorrent passes every path through the C library's locale unless LANG ends in ".UTF-8",
    // on its own threads too: with the "C" locale of a host that set none, the program's UTF-8
    // names would not be found or would land on disk as dots. A host that made LC_CTYPE UTF-8
    // already sees no change.
    UseUtf8CharacterType();
    try
    {
        auto engine = std::make_unique<CTorrentEngine>(listenPortFirst, listenPortLast);
        return engine->IsReady() ? engine.release() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}
