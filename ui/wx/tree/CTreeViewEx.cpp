#include "ui/wx/tree/CTreeViewEx.h"

#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

class CTreeViewEx::CHost final : public ITreeViewHost
{
public:
    explicit CHost(CTreeViewEx& view) : m_view(view) {}

    bool StartLabelEdit(TreeItem item) override
    {
        const wxTreeItemId id = m_view.m_port->ToId(item);
        if (!id.IsOk())
            return false;
        m_view.SetFocus();
        return m_view.EditLabel(id) != nullptr;
    }

    bool IsActivePane() const override { return wxWindow::FindFocus() == &m_view; }

private:
    CTreeViewEx& m_view;
};

CTreeViewEx::CTreeViewEx(wxWindow* parent, CFrameMessageRouter& frame)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_EDIT_LABELS)
{
    m_port = std::make_unique<CWxTreePort>(this);
    m_host = std::make_unique<CHost>(*this);
    m_core = std::make_unique<CTreeViewCore>(*m_port, frame, m_host.get());

    Bind(wxEVT_TREE_SEL_CHANGED, &CTreeViewEx::OnSelectionChanged, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CTreeViewEx::OnActivated, this);
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CTreeViewEx::OnExpanding, this);
    Bind(wxEVT_TREE_ITEM_MENU, &CTreeViewEx::OnItemMenu, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &CTreeViewEx::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, &CTreeViewEx::OnEndDrag, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CTreeViewEx::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CTreeViewEx::OnEndLabelEdit, this);
    Bind(wxEVT_KEY_DOWN, &CTreeViewEx::OnKeyDown, this);
}

CTreeViewEx::~CTreeViewEx()
{
    // The items go before the port and the decisions that know them; selection events on the way
    // are not passed on.
    Unbind(wxEVT_TREE_SEL_CHANGED, &CTreeViewEx::OnSelectionChanged, this);
    m_port->DeleteAllItems();
}

ITreeViewHost& CTreeViewEx::GetHost()
{
    return *m_host;
}

void CTreeViewEx::OnSelectionChanged(wxTreeEvent& event)
{
    m_core->OnSelectionChanged(Handle(event.GetItem()));
    event.Skip();
}

void CTreeViewEx::OnActivated(wxTreeEvent& event)
{
    m_core->OnDoubleClick(Handle(event.GetItem()));
    // The control then opens or closes the node, as a double click does.
    event.Skip();
}

void CTreeViewEx::OnExpanding(wxTreeEvent& event)
{
    m_core->OnItemExpanding(Handle(event.GetItem()));
    event.Skip();
}

void CTreeViewEx::OnItemMenu(wxTreeEvent& event)
{
    ShowContextMenu(Handle(event.GetItem()));
}

bool CTreeViewEx::ShowContextMenu(TreeItem item)
{
    const CTreeMenuChoice choice = m_core->OnContextMenu(item);
    if (choice.menu == 0)
        return false;
    std::unique_ptr<wxMenuBar> menus(
        wxXmlResource::Get()->LoadMenuBar(wxString::Format("menu%u", choice.menu)));
    if (!menus || choice.subMenu >= static_cast<int>(menus->GetMenuCount()))
        return false;
    // A pop-up menu must belong to no menu bar.
    std::unique_ptr<wxMenu> menu(menus->Remove(static_cast<size_t>(choice.subMenu)));
    wxRect label;
    const wxTreeItemId id = m_port->ToId(item);
    GetBoundingRect(id, label, /*textOnly=*/true);
    const int chosen = GetPopupMenuSelectionFromUser(*menu, label.GetLeft(), label.GetBottom());
    if (chosen != wxID_NONE)
        m_core->OnCommand(FromWxId(chosen));
    return true;
}

void CTreeViewEx::OnBeginDrag(wxTreeEvent& event)
{
    // A drag the control gave up without a drop (the pointer taken away) leaves nothing behind.
    m_core->OnDragCancelled();
    if (m_core->OnBeginDrag(Handle(event.GetItem())))
        event.Allow();
}

void CTreeViewEx::OnEndDrag(wxTreeEvent& event)
{
    // Ctrl alone copies; with Shift as well the node moves.
    const wxMouseState keys = wxGetMouseState();
    m_core->OnDrop(Handle(event.GetItem()), keys.ControlDown() && !keys.ShiftDown());
}

void CTreeViewEx::OnBeginLabelEdit(wxTreeEvent& event)
{
    if (!m_core->CanEditLabel(Handle(event.GetItem())))
        event.Veto();
}

void CTreeViewEx::OnEndLabelEdit(wxTreeEvent& event)
{
    if (event.IsEditCancelled())
        return;
    m_core->OnEndLabelEdit(Handle(event.GetItem()), ToUtf8(event.GetLabel()));
    // An accepted label was set already (and may carry a count the frame put back); the control
    // must not put the typed text over it.
    event.Veto();
}

void CTreeViewEx::OnKeyDown(wxKeyEvent& event)
{
    const TreeItem selected = m_port->GetSelectedItem();
    if (event.GetKeyCode() == WXK_F2 && event.GetModifiers() == wxMOD_NONE)
    {
        if (m_core->CanEditLabel(selected))
            EditLabel(m_port->ToId(selected));
        return;
    }
    if ((event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE) &&
        event.GetModifiers() == wxMOD_NONE)
    {
        // The frame's Delete command, which acts on the pane that has the focus: this one.
        wxCommandEvent command(wxEVT_MENU, ToWxId(FrameCommandIds::kDelete));
        command.SetEventObject(this);
        ProcessWindowEvent(command);
        return;
    }
    if (event.GetKeyCode() == WXK_MENU ||
        (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT))
    {
        ShowContextMenu(selected);
        return;
    }
    event.Skip();
}
