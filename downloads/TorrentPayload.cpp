/*
 * Turns an engine-given payload name into one plain entry of the torrent folder, and deletes that
 * entry.
 */
#include "downloads/TorrentPayload.h"

#include <sys/stat.h>

bool GetTorrentPayloadPath(const CDiskFile& torrentFolder, const char* name, CDiskFile& out)
{
    int components = 0;
    // Exactly one contained component is allowed, so "a/b" is refused as well as "..".
    if (torrentFolder.GetPath().IsEmpty() || !CDiskFile::IsContainedRelativePath(name, &components) ||
        components != 1)
        return false;
    out = CDiskFile(torrentFolder.GetPath().GetString(), name);
    return true;
}

bool DeleteTorrentPayload(const CDiskFile& torrentFolder, const char* name)
{
    CDiskFile payload;
    if (!GetTorrentPayloadPath(torrentFolder, name, payload))
        return false;
    struct stat info
    {
    };
    // lstat does not follow a link, so a link is seen as itself and not as its target.
    if (lstat(payload.GetPath().GetString(), &info) != 0)
        return true; // nothing there
    if (S_ISLNK(info.st_mode))
        return false;
    return S_ISDIR(info.st_mode) ? payload.DeleteTree() : payload.Delete();
}
