#pragma once

// The browser pane's side of the main frame: what other concerns may ask of it, and the pages it
// makes itself.

#include "foundation/text/CUtf8String.h"

class CMainFrameCore;

// The page a fetched text is shown as when it must not be read as HTML: every "&", "<" and ">" as
// an entity, inside a preformatted block, so the browser displays the text exactly as it is.
CUtf8String MakeSourcePage(const CUtf8String& text);

// OnOpenURL's navigation: the browser pane goes to `url` (nothing without a pane).
void NavigateBrowser(CMainFrameCore& frame, const CUtf8String& url);

// How many addresses one subscription follows from a document that names a feed's new location
// before it gives up.
constexpr int kMaxSubscribeRedirects = 5;
