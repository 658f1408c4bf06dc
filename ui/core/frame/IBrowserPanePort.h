#pragma once

// The browser pane as the frame's decisions see it: navigation, HTML written straight into the
// page, the address text, the page's source and title, the feeds the page announces, the browser
// bar, and the edit commands.

#include "feeds/CHeadLinkSink.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

class IBrowserPanePort
{
public:
    virtual ~IBrowserPanePort() = default;

    virtual void Navigate(const CUtf8String& url) = 0;
    // Shows `html` as the page; false when the view cannot take it.
    virtual bool WriteHtml(const CUtf8String& html) = 0;
    virtual void SetAddressText(const CUtf8String& text) = 0;
    virtual CUtf8String GetAddressText() const = 0;
    // The address of the page shown.
    virtual CUtf8String GetCurrentUrl() const = 0;
    virtual CUtf8String GetPageTitle() const = 0;
    // False when the page's source cannot be had (out emptied).
    virtual bool GetPageSource(CUtf8String& out) const = 0;
    // While a page is loading.
    virtual bool IsBusy() const = 0;

    virtual bool CanCut() const = 0;
    virtual bool CanCopy() const = 0;
    virtual bool CanPaste() const = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;

    // The browser's own navigation; each does nothing while the view cannot.
    virtual void GoBack() {}
    virtual void GoForward() {}
    virtual bool CanGoBack() const { return false; }
    virtual bool CanGoForward() const { return false; }
    virtual void Stop() {}
    virtual void Reload() {}
    // The feeds the shown page announces in its head (found after it loaded).
    virtual std::vector<CPageFeed> GetPageFeeds() const { return {}; }
    // The tool bar and the address bar, shown or hidden together.
    virtual void ToggleBrowserBar() {}
    virtual bool IsBrowserBarShown() const { return false; }
};
