#pragma once

// The user's own folders: the home folder and the XDG documents folder.

#include "foundation/text/CUtf8String.h"

// The user's Documents folder, without creating it: $QUENLARK_DOCUMENTS_DIR when set (tests), else
// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs by default), else
// $HOME/Documents. Empty when there is no home folder to go by.
CUtf8String GetUserDocumentsFolder();

// The user's home folder: $HOME, else the password database's entry; empty when neither is known.
CUtf8String GetUserHomeFolder();
