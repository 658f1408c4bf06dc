#pragma once

// Message boxes and the clipboard of the engine and the frame's decisions, shown and kept by the
// toolkit.

#include "foundation/desktop/IClipboardPort.h"
#include "foundation/desktop/IMessageBoxPort.h"

#include <wx/window.h>

class CWxMessageBoxPort final : public IMessageBoxPort
{
public:
    // Boxes are centred over the parent while it is shown.
    void SetParent(wxWindow* parent) { m_parent = parent; }
    int Show(const char* text, const char* caption, unsigned style) override;

private:
    wxWindow* m_parent = nullptr;
};

class CWxClipboardPort final : public IClipboardPort
{
public:
    bool Open() override;
    void Close() override;
    bool IsFormatAvailable(TextFormat format) override;
    bool GetNarrowText(std::string& out) override;
    bool GetUnicodeText(std::u16string& out) override;
    bool Clear() override;
    bool SetUnicodeText(const std::u16string& text) override;
};
