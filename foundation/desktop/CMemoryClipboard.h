#pragma once

// An in-process clipboard: the default port until the window layer installs its own, and the one
// tests use. Like a desktop clipboard it can be held open by one user at a time.

#include "foundation/desktop/IClipboardPort.h"

#include <mutex>
#include <optional>

class CMemoryClipboard : public IClipboardPort
{
public:
    bool Open() override;
    void Close() override;
    bool IsFormatAvailable(TextFormat format) override;
    bool GetNarrowText(std::string& out) override;
    bool GetUnicodeText(std::u16string& out) override;
    bool Clear() override;
    bool SetUnicodeText(const std::u16string& text) override;

    // What another program puts on the clipboard in the narrow format.
    void SetNarrowText(const std::string& text);
    bool IsOpen() const;

private:
    mutable std::mutex m_mutex;
    bool m_open = false;
    std::optional<std::string> m_narrow;
    std::optional<std::u16string> m_unicode;
};
