#pragma once

// The product's web host: the update script, the download page and the web site command live
// there. QUENLARK_UPDATE_HOST replaces it (tests point it at a loopback server), so that nothing
// the program asks of its own host ever leaves a test machine.

#include "foundation/text/CUtf8String.h"

// "scheme://host[:port]" without a trailing "/".
CUtf8String GetProductHost();
