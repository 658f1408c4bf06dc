#pragma once

// The subscription tree pane: the toolkit's tree control with a hidden root standing for the top
// level, label editing, context menus by node kind, and dragging with the mouse (Ctrl copies). It
// forwards the control's events to the toolkit-free CTreeViewCore, which decides and sends the
// frame its messages; the frame's decisions reach the nodes through the tree port over this
// control. Keys: F2 renames the selected node, the menu key (or Shift+F10) opens its context menu,
// Enter acts as a double click, Delete runs the frame's Delete (which acts on the focused pane). The
// frame gives it its images.

#include "ui/core/tree/CTreeViewCore.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/treectrl.h>

#include <memory>

class CTreeViewEx final : public wxTreeCtrl
{
public:
    CTreeViewEx(wxWindow* parent, CFrameMessageRouter& frame);
    ~CTreeViewEx() override;

    CWxTreePort& GetPort() { return *m_port; }
    CTreeViewCore& GetCore() { return *m_core; }
    ITreeViewHost& GetHost();

    // Shows the node's context menu at its label and runs the command chosen (as a right click on
    // it does); false when the node has no menu.
    bool ShowContextMenu(TreeItem item);

private:
    class CHost;

    TreeItem Handle(const wxTreeItemId& id) const { return m_port->ToHandle(id); }
    void OnSelectionChanged(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnExpanding(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    std::unique_ptr<CWxTreePort> m_port;
    std::unique_ptr<ITreeViewHost> m_host;
    std::unique_ptr<CTreeViewCore> m_core;
};
