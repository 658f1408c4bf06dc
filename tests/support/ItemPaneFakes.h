#pragma once

// Recording stand-ins for the browser pane and the desktop's "open", for tests of what the frame
// shows: the pages written, the addresses navigated to, the files opened; and the page, title and
// announced feeds a test puts in the pane.

#include "ui/core/frame/IBrowserPanePort.h"
#include "web/IShellOpenPort.h"

#include <string>
#include <vector>

namespace quenlark::test
{

class FakeBrowser final : public IBrowserPanePort
{
public:
    void Navigate(const CUtf8String& url) override
    {
        navigated.emplace_back(url.GetString());
        address = url.GetString();
    }
    bool WriteHtml(const CUtf8String& html) override
    {
        pages.emplace_back(html.GetString());
        source = html.GetString();
        return true;
    }
    void SetAddressText(const CUtf8String& text) override { address = text.GetString(); }
    CUtf8String GetAddressText() const override { return address.c_str(); }
    CUtf8String GetCurrentUrl() const override { return navigated.empty() ? "" : navigated.back().c_str(); }
    CUtf8String GetPageTitle() const override { return title.c_str(); }
    bool GetPageSource(CUtf8String& out) const override
    {
        out = source.c_str();
        return !source.empty();
    }
    bool IsBusy() const override { return false; }
    bool CanCut() const override { return false; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    std::vector<CPageFeed> GetPageFeeds() const override { return feeds; }

    std::string LastPage() const { return pages.empty() ? std::string() : pages.back(); }

    std::vector<std::string> pages;
    std::vector<std::string> navigated;
    std::string address;
    // What the pane shows: the last page written, or what a test puts there as a page navigated to
    // (empty: no page).
    std::string source;
    std::string title;
    // The feeds the shown page's head announces.
    std::vector<CPageFeed> feeds;
};

// Installed for the test's lifetime.
class RecordingShell final : public IShellOpenPort
{
public:
    RecordingShell() { SetShellOpenPort(this); }
    ~RecordingShell() override { SetShellOpenPort(nullptr); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool Open(const CUtf8String& target) override
    {
        opened.emplace_back(target.GetString());
        return true;
    }

    std::vector<std::string> opened;
};

} // namespace quenlark::test
