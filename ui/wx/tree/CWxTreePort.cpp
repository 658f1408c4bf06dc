/*
 * Adapts a wxTreeCtrl to ITreePort, handing out TreeItem handles that are the toolkit item ids
 * cast to integers. Every call first turns the handle back into an id through ToId, which refuses
 * any handle not in m_live. InsertItem adds a handle to m_live and the control's delete event
 * removes it, so a handle goes stale once its item is deleted. An item's CTreeItemData rides in a
 * CRecordHolder attached to the toolkit item, so the control frees it with the item unless
 * TakeItemData pulls it out first. Channel icons are converted once into the control's image list
 * and cached by path.
 */
#include "ui/wx/tree/CWxTreePort.h"

#include "ui/wx/common/WxText.h"

#include <wx/image.h>
#include <wx/imaglist.h>

#include <cstdlib>
#include <cstring>

namespace
{

// The record travels with the toolkit item and is freed with it.
class CRecordHolder final : public wxTreeItemData
{
public:
    explicit CRecordHolder(std::unique_ptr<CTreeItemData> record) : m_record(std::move(record)) {}
    CTreeItemData* Get() const { return m_record.get(); }
    // Leaves the holder empty; TakeItemData then detaches and deletes the holder itself.
    std::unique_ptr<CTreeItemData> Take() { return std::move(m_record); }

private:
    std::unique_ptr<CTreeItemData> m_record;
};

TreeItem Handle(const wxTreeItemId& id)
{
    // The handle is the toolkit's id pointer as an integer; ToId casts it back.
    return reinterpret_cast<TreeItem>(id.GetID());
}

} // namespace

CWxTreePort::CWxTreePort(wxTreeCtrl* control) : m_tree(control)
{
    m_root = m_tree->AddRoot(wxString());
    m_tree->Bind(wxEVT_TREE_DELETE_ITEM, &CWxTreePort::OnItemDeleted, this);
}

CWxTreePort::~CWxTreePort()
{
    m_tree->Unbind(wxEVT_TREE_DELETE_ITEM, &CWxTreePort::OnItemDeleted, this);
}

void CWxTreePort::OnItemDeleted(wxTreeEvent& event)
{
    // A deleted item's handle leaves m_live here, so later calls with it fail instead of reaching
    // a freed toolkit item; Skip lets other handlers see the event.
    m_live.erase(Handle(event.GetItem()));
    event.Skip();
}

TreeItem CWxTreePort::ToHandle(const wxTreeItemId& id) const
{
    // The hidden root maps to no item, so a top-level item's parent reads as none.
    if (!id.IsOk() || id == m_root)
        return kNoTreeItem;
    const TreeItem item = Handle(id);
    return m_live.count(item) != 0 ? item : kNoTreeItem;
}

wxTreeItemId CWxTreePort::ToId(TreeItem item) const
{
    // m_live is checked before the cast, so a deleted item's pointer is never turned back into an
    // id.
    if (item == kNoTreeItem || m_live.count(item) == 0)
        return wxTreeItemId();
    return wxTreeItemId(reinterpret_cast<void*>(item));
}

TreeItem CWxTreePort::InsertItem(TreeItem parent, TreeItem after, const CUtf8String& label, int image,
                                 int selectedImage, std::unique_ptr<CTreeItemData> data)
{
    // No parent means the top level, under the hidden root; an unknown parent fails the insert.
    const wxTreeItemId parentId = parent == kNoTreeItem ? m_root : ToId(parent);
    if (!parentId.IsOk())
        return kNoTreeItem;
    wxTreeItemData* holder = data ? new CRecordHolder(std::move(data)) : nullptr;
    wxTreeItemId id;
    // No `after` appends at the end, kInsertFirst puts the item first, and any other handle must
    // be a child of the same parent to insert after it.
    if (after == kNoTreeItem)
    {
        id = m_tree->AppendItem(parentId, ToWx(label), image, selectedImage, holder);
    }
    else if (after == kInsertFirst)
    {
        id = m_tree->PrependItem(parentId, ToWx(label), image, selectedImage, holder);
    }
    else
    {
        const wxTreeItemId previous = ToId(after);
        if (!previous.IsOk() || m_tree->GetItemParent(previous) != parentId)
        {
            // The holder was not handed to the control, so it and its record are freed here.
            delete holder;
            return kNoTreeItem;
        }
        id = m_tree->InsertItem(parentId, previous, ToWx(label), image, selectedImage, holder);
    }
    if (!id.IsOk())
        return kNoTreeItem;
    m_live.insert(Handle(id));
    return Handle(id);
}

bool CWxTreePort::DeleteItem(TreeItem item)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    // The control's delete event, not this method, removes the handle from m_live.
    m_tree->Delete(id);
    return true;
}

void CWxTreePort::DeleteAllItems()
{
    m_tree->DeleteChildren(m_root);
    // The set is cleared as well, so no handle survives the clearing.
    m_live.clear();
}

TreeItem CWxTreePort::GetRootItem() const
{
    wxTreeItemIdValue cookie;
    // The first top-level item, or none for an empty tree.
    return ToHandle(m_tree->GetFirstChild(m_root, cookie));
}

TreeItem CWxTreePort::GetParentItem(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    return id.IsOk() ? ToHandle(m_tree->GetItemParent(id)) : kNoTreeItem;
}

TreeItem CWxTreePort::GetChildItem(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return kNoTreeItem;
    wxTreeItemIdValue cookie;
    return ToHandle(m_tree->GetFirstChild(id, cookie));
}

TreeItem CWxTreePort::GetNextSiblingItem(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    return id.IsOk() ? ToHandle(m_tree->GetNextSibling(id)) : kNoTreeItem;
}

TreeItem CWxTreePort::GetPrevSiblingItem(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    return id.IsOk() ? ToHandle(m_tree->GetPrevSibling(id)) : kNoTreeItem;
}

bool CWxTreePort::ItemHasChildren(TreeItem item) const
{
    return GetChildItem(item) != kNoTreeItem;
}

CUtf8String CWxTreePort::GetItemText(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    return id.IsOk() ? ToUtf8(m_tree->GetItemText(id)) : CUtf8String();
}

bool CWxTreePort::SetItemText(TreeItem item, const CUtf8String& label)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    m_tree->SetItemText(id, ToWx(label));
    return true;
}

bool CWxTreePort::GetItemImage(TreeItem item, int& image, int& selectedImage) const
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    image = m_tree->GetItemImage(id, wxTreeItemIcon_Normal);
    selectedImage = m_tree->GetItemImage(id, wxTreeItemIcon_Selected);
    return true;
}

bool CWxTreePort::SetItemImage(TreeItem item, int image, int selectedImage)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    m_tree->SetItemImage(id, image, wxTreeItemIcon_Normal);
    m_tree->SetItemImage(id, selectedImage, wxTreeItemIcon_Selected);
    return true;
}

CTreeItemData* CWxTreePort::GetItemData(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return nullptr;
    const auto* holder = static_cast<CRecordHolder*>(m_tree->GetItemData(id));
    return holder != nullptr ? holder->Get() : nullptr;
}

bool CWxTreePort::SetItemData(TreeItem item, std::unique_ptr<CTreeItemData> data)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    // The old holder and its record are freed before the new one is attached.
    delete m_tree->GetItemData(id);
    m_tree->SetItemData(id, data ? new CRecordHolder(std::move(data)) : nullptr);
    return true;
}

std::unique_ptr<CTreeItemData> CWxTreePort::TakeItemData(TreeItem item)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return nullptr;
    auto* holder = static_cast<CRecordHolder*>(m_tree->GetItemData(id));
    if (holder == nullptr)
        return nullptr;
    std::unique_ptr<CTreeItemData> record = holder->Take();
    // Detached before the delete so the control keeps no pointer to the freed holder.
    m_tree->SetItemData(id, nullptr);
    delete holder;
    return record;
}

bool CWxTreePort::Expand(TreeItem item, TreeExpand action)
{
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    // A node without children is left as it is and still counts as done; IsExpanded reports it as
    // not expanded.
    if (!m_tree->ItemHasChildren(id))
        return true;
    // Toggle flips the state: an expanded node collapses, a collapsed one expands.
    const bool expand =
        action == TreeExpand::Expand || (action == TreeExpand::Toggle && !m_tree->IsExpanded(id));
    if (expand)
        m_tree->Expand(id);
    else
        m_tree->Collapse(id);
    return true;
}

bool CWxTreePort::IsExpanded(TreeItem item) const
{
    const wxTreeItemId id = ToId(item);
    return id.IsOk() && m_tree->ItemHasChildren(id) && m_tree->IsExpanded(id);
}

TreeItem CWxTreePort::GetSelectedItem() const
{
    return ToHandle(m_tree->GetSelection());
}

bool CWxTreePort::SelectItem(TreeItem item)
{
    // No item clears the selection instead of failing.
    if (item == kNoTreeItem)
    {
        m_tree->Unselect();
        return true;
    }
    const wxTreeItemId id = ToId(item);
    if (!id.IsOk())
        return false;
    m_tree->SelectItem(id);
    return true;
}

int CWxTreePort::GetIconImage(const CUtf8String& path)
{
    // The cache is keyed by the path's bytes; a hit returns the earlier index without reading the
    // icon again.
    const std::string key(path.GetString(), path.GetLength());
    const auto found = m_icons.find(key);
    if (found != m_icons.end())
        return found->second;
    wxImageList* images = m_tree->GetImageList();
    const std::unique_ptr<CIconBitmap> icon = ReadChannelIcon(path);
    // A failure is not cached, so the next call with the same path tries again.
    if (images == nullptr || !icon)
        return -1;
    // wxImage takes malloc'd planes: colour as RGB, transparency as a separate alpha plane.
    const std::size_t pixels = static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height);
    // For a 16×16 icon: 256 pixels, 768 colour bytes and 256 alpha bytes.
    auto* rgb = static_cast<unsigned char*>(std::malloc(pixels * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(pixels));
    if (rgb == nullptr || alpha == nullptr)
    {
        std::free(rgb);
        std::free(alpha);
        return -1;
    }
    for (std::size_t n = 0; n < pixels; ++n)
    {
        // Each source pixel is 4 bytes; the first three go to the colour plane, the fourth to
        // alpha.
        std::memcpy(rgb + n * 3, &icon->rgba[n * 4], 3);
        alpha[n] = icon->rgba[n * 4 + 3];
    }
    // The wxImage owns both planes from here and frees them.
    const wxImage image(icon->width, icon->height, rgb, alpha);
    const int index = images->Add(wxBitmap(image));
    if (index < 0)
        return -1;
    m_icons.emplace(key, index);
    return index;
}
