/*
 * Gives the configuration a check that calls the player usable when its media library opens.
 */
#include "feeds/LibraryPlayerCheck.h"

#include "feeds/CConfig.h"
#include "feeds/CMpdMediaLibrary.h"

bool IsLibraryPlayerAvailable()
{
    CMpdMediaLibrary library;
    return library.Open();
}

void InstallLibraryPlayerCheck()
{
    CConfig::SetLibraryPlayerCheck(&IsLibraryPlayerAvailable);
}
