/*
 * Keeps one process-wide port pointer, null until SetDownloadWindowsPort stores one.
 */
#include "ui/core/downloads/IDownloadWindowsPort.h"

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
