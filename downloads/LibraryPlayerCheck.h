#pragma once

// Whether the music-library player can be used: an MPD server answers at the default address
// (MPD_HOST and MPD_PORT, else localhost:6600) within a short time-out.

// True when the server answered.
bool IsLibraryPlayerAvailable();
// Installs IsLibraryPlayerAvailable as the preferences' check of the library player; called at
// start-up before the preferences are first loaded.
void InstallLibraryPlayerCheck();
