#pragma once

// The "Database Query Tool" dialog (CFeedSearchDlg) as the frame's search dialog port, over the
// window given.

#include "ui/core/search/ISearchDialogPort.h"

class wxWindow;

class CWxSearchDialog final : public ISearchDialogPort
{
public:
    explicit CWxSearchDialog(wxWindow* parent) : m_parent(parent) {}

    bool Run(const std::vector<CUtf8String>& labels, CItemQuery& query, int& list) override;

private:
    wxWindow* m_parent;
};
