#pragma once

// The "Forward to ..." dialog (CForwardMailDlg) as the frame's forward-mail dialog port, over the
// window given.

#include "ui/core/browser/IForwardMailDialogPort.h"

class wxWindow;

class CWxForwardMailDialog final : public IForwardMailDialogPort
{
public:
    explicit CWxForwardMailDialog(wxWindow* parent) : m_parent(parent) {}

    bool Run(CUtf8String& recipient, bool& attach) override;

private:
    wxWindow* m_parent;
};
