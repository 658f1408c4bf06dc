#include "downloads/LibraryPlayerCheck.h"

#include "settings/CConfig.h"
#include "downloads/CMpdMediaLibrary.h"

bool IsLibraryPlayerAvailable()
{
    CMpdMediaLibrary library;
    return library.Open();
}

void InstallLibraryPlayerCheck()
{
    CConfig::SetLibraryPlayerCheck(&IsLibraryPlayerAvailable);
}
