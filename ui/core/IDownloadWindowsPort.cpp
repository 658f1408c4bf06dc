/*
 * Keeps one global port pointer that SetDownloadWindowsPort replaces and GetDownloadWindowsPort
 * returns; nothing here deletes it.
 */
#include "ui/core/IDownloadWindowsPort.h"

namespace
{

IDownloadWindowsPort* g_port = nullptr;

} // namespace

void SetDownloadWindowsPort(IDownloadWindowsPort* port)
{
    g_port = port;
}

IDownloadWindowsPort* GetDownloadWindowsPort()
{
    return g_port;
}
