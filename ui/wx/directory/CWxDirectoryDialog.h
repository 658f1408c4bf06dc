#pragma once

// The "News Feeds Directory Service" dialog (CFeedBrowserDlg) as the frame's directory dialog
// port, over the window given.

#include "ui/core/directory/IDirectoryDialogPort.h"

class wxWindow;

class CWxDirectoryDialog final : public IDirectoryDialogPort
{
public:
    explicit CWxDirectoryDialog(wxWindow* parent) : m_parent(parent) {}

    void Run(CFrameMessageRouter& frame) override;

private:
    wxWindow* m_parent;
};
