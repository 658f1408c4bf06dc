#pragma once

// A property sheet whose pages are chosen in a tree left of them instead of a row of tabs. Page
// captions name the page's place in the tree ("Network::Proxy"), so several pages can share a
// parent node; a node without a page of its own shows a message. Ctrl+Tab and Ctrl+Shift+Tab walk
// the pages in the tree's order; a page that holds a value it cannot take keeps its place in front,
// both when another page is chosen and at OK. In tab mode it is a plain property sheet.
//
// The sheet's windows are made when it is shown (or by CreateSheet), each page's own when it first
// comes to the front; mode, tree width and default images are taken only before.

#include "ui/core/preferences/CPropertySheetValidation.h"
#include "ui/core/preferences/PropertyPageTree.h"
#include "ui/wx/preferences/CTreePropPage.h"

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/propdlg.h>

#include <vector>

class CPropPageFrameTab;
class wxTreeCtrl;

class CTreePropSheet : public wxPropertySheetDialog
{
public:
    static constexpr int kDefaultTreeWidth = 150;
    static constexpr int kImageSize = 16;

    explicit CTreePropSheet(const wxString& caption);
    ~CTreePropSheet() override;

    // Only before the windows exist (false afterwards); the two flags count only in tree mode.
    bool EnableTreeMode(bool treeMode, bool pageCaption = false, bool treeImages = false);
    bool SetTreeWidth(int width);
    // Shown for a node without a page; "%s" stands for the node's text.
    void SetEmptyPageText(const wxString& text) { m_emptyPageText = text; }
    // Exactly two images: for nodes without a page, and for pages without an icon of their own.
    // False (and nothing changed) otherwise, or once the windows exist.
    bool SetDefaultTreeImages(const wxImageList& images);

    // Pages in order; the sheet does not own them, and they must outlive it.
    void AddPage(CTreePropPage* page);
    void AssignPageIcon(CTreePropPage* page, const wxImageList& images, int index);

    // The page in front, by its index; before the windows exist, the page they open on.
    bool SetActivePage(int page);
    // The index of the page in front; -1 while a node without a page is chosen.
    int GetActivePage() const;

    // Makes the windows without showing them; false when they exist already.
    bool CreateSheet(wxWindow* parent);
    int DoModal(wxWindow* parent);

    // The page tree (null in tab mode or before the windows exist).
    wxTreeCtrl* GetPageTreeControl() const;
    const std::vector<CPageTreeNode>& GetNodes() const { return m_nodes; }
    CPropPageFrameTab* GetNodeFrame(int node) const;
    // Chooses a node as the user would: the page in front may refuse to be left.
    void SelectNode(int node);
    // The node in front (before the windows exist, the one they open on).
    int GetCurrentNode() const;
    // Ctrl+Tab (forward) and Ctrl+Shift+Tab.
    void ActivateNextPage(bool backwards);
    // The OK button: ends the sheet with OK once every page may be left (CPropertySheetValidation).
    bool TryOk();

private:
    struct PageEntry
    {
        CTreePropPage* page = nullptr;
        wxBitmap icon;
    };

    void FillBook();
    // Every page's frame keeps the room its page will need, measured without making the page, so
    // the sheet opens at a size that holds the widest page and keeps it from page to page.
    void MeasurePages();
    // A page's window is made when its node first comes to the front, as a property sheet makes
    // its pages; a page never shown keeps the values it was given.
    void CreatePageWindow(int node);
    int NodeOfPage(int page) const;
    // The page a node shows; -1 for a node without a page, or no node.
    int PageOfNode(int node) const;
    void OnPageChanging(class wxBookCtrlEvent& event);
    void OnCharHook(class wxKeyEvent& event);

    wxString m_caption;
    bool m_treeMode = true;
    bool m_pageCaption = false;
    bool m_treeImages = false;
    int m_treeWidth = kDefaultTreeWidth;
    wxString m_emptyPageText;
    std::vector<wxBitmap> m_defaultImages; // none, or the two
    std::vector<PageEntry> m_pages;
    CPropertySheetValidation m_validation;
    std::vector<CPageTreeNode> m_nodes;
    std::vector<CPropPageFrameTab*> m_frames; // one per node, in the book's order
    int m_startPage = 0;
    bool m_created = false;
    bool m_laidOut = false;
};
