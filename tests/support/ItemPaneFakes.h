#pragma once

// Recording stand-ins for the browser pane and the desktop's "open", for tests of what the frame
// shows for the item list: the pages written, the addresses navigated to, the files opened.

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
        return true;
    }
    void SetAddressText(const CUtf8String& text) override { address = text.GetString(); }
    CUtf8String GetAddressText() const override { return address.c_str(); }
    CUtf8String GetCurrentUrl() const override { return navigated.empty() ? "" : navigated.back().c_str(); }
    CUtf8String GetPageTitle() const override { return CUtf8String(); }
    bool GetPageSource(CUtf8String& out) const override
    {
        out = pages.empty() ? "" : pages.back().c_str();
        return !pages.empty();
    }
    bool IsBusy() const override { return false; }
    bool CanCut() const override { return false; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}

    std::string LastPage() const { return pages.empty() ? std::string() : pages.back(); }

    std::vector<std::string> pages;
    std::vector<std::string> navigated;
    std::string address;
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
