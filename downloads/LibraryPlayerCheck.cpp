/*
 * Tells the preferences whether an MPD server answers, by opening a library with the default
 * address and time-out.
 */
#include "downloads/LibraryPlayerCheck.h"

#include "downloads/CMpdMediaLibrary.h"
#include "settings/CConfig.h"

bool IsLibraryPlayerAvailable()
{
    CMpdMediaLibrary library;
    return library.Open();
}

void InstallLibraryPlayerCheck()
{
    CConfig::SetLibraryPlayerCheck(&IsLibraryPlayerAvailable);
}
