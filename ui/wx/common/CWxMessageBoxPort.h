#pragma once

// Message boxes of the engine and the frame's decisions, shown by the toolkit.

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
