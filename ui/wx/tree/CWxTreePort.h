#pragma once

// The subscription tree port over the toolkit's tree control (the tree pane's control, or any
// other). The control's root is hidden and stands for the top level; every other item carries its
// CTreeItemData (none for a placeholder). Handles given out are checked against the items that
// exist, so a stale handle is refused as the in-memory tree refuses it.

#include "ui/core/frame/ITreePort.h"

#include <wx/treectrl.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

class CWxTreePort final : public ITreePort
{
public:
    // The control needs the style wxTR_HIDE_ROOT and no items; it must outlive the port.
    explicit CWxTreePort(wxTreeCtrl* control);
    ~CWxTreePort() override;

    wxTreeCtrl* GetControl() const { return m_tree; }

    TreeItem InsertItem(TreeItem parent, TreeItem after, const CUtf8String& label, int image,
                        int selectedImage, std::unique_ptr<CTreeItemData> data) override;
    bool DeleteItem(TreeItem item) override;
    void DeleteAllItems() override;

    TreeItem GetRootItem() const override;
    TreeItem GetParentItem(TreeItem item) const override;
    TreeItem GetChildItem(TreeItem item) const override;
    TreeItem GetNextSiblingItem(TreeItem item) const override;
    TreeItem GetPrevSiblingItem(TreeItem item) const override;
    bool ItemHasChildren(TreeItem item) const override;

    CUtf8String GetItemText(TreeItem item) const override;
    bool SetItemText(TreeItem item, const CUtf8String& label) override;
    bool GetItemImage(TreeItem item, int& image, int& selectedImage) const override;
    bool SetItemImage(TreeItem item, int image, int selectedImage) override;

    CTreeItemData* GetItemData(TreeItem item) const override;
    bool SetItemData(TreeItem item, std::unique_ptr<CTreeItemData> data) override;
    std::unique_ptr<CTreeItemData> TakeItemData(TreeItem item) override;

    bool Expand(TreeItem item, TreeExpand action) override;
    bool IsExpanded(TreeItem item) const override;

    TreeItem GetSelectedItem() const override;
    bool SelectItem(TreeItem item) override;

    // Added to the control's image list (none without one).
    int GetIconImage(const CUtf8String& path) override;

    // The handle of a toolkit item and back (an invalid id for an unknown handle).
    TreeItem ToHandle(const wxTreeItemId& id) const;
    wxTreeItemId ToId(TreeItem item) const;

private:
    void OnItemDeleted(wxTreeEvent& event);

    wxTreeCtrl* m_tree;
    wxTreeItemId m_root;
    std::unordered_set<TreeItem> m_live;
    std::unordered_map<std::string, int> m_icons;
};
