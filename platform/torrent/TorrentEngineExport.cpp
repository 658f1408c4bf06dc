// The plug-in's only export.

#include "downloads/ITorrentEngine.h"
#include "platform/torrent/CTorrentEngine.h"

#include <memory>

extern "C" ITorrentEngine* Initialize(int listenPortFirst, int listenPortLast)
{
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
