#include "ui/core/preferences/IPreferencesSheetPort.h"

namespace
{

// Set and read on the UI thread only.
IPreferencesSheetPort* g_port = nullptr;

} // namespace

void SetPreferencesSheetPort(IPreferencesSheetPort* port)
{
    g_port = port;
}

IPreferencesSheetPort* GetPreferencesSheetPort()
{
    return g_port;
}
