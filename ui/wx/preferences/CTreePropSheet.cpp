/*
 * Builds and runs the tree property sheet. CreateSheet turns the pages' captions into nodes and
 * gives each node a CPropPageFrameTab in a treebook or notebook. It records each page's measured
 * room and makes only the start page's window. Later pages get their windows from the
 * page-changing handler, which first asks CPropertySheetValidation whether the old page may be
 * left and vetoes the change otherwise. OK goes through TryOk. Settings are locked once m_created
 * is set.
 */
#include "ui/wx/preferences/CTreePropSheet.h"

#include "settings/StringTable.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CPropPageFrameTab.h"

#include <wx/bookctrl.h>
#include <wx/notebook.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <utility>

namespace
{

constexpr int kNodeImage = 0; // a node without a page
constexpr int kPageImage = 1; // a page without an icon of its own

} // namespace

CTreePropSheet::CTreePropSheet(const wxString& caption) : m_caption(caption)
{
    m_emptyPageText = LoadWxString(kIdsSelectChildPage);
}

CTreePropSheet::~CTreePropSheet() = default;

bool CTreePropSheet::EnableTreeMode(bool treeMode, bool pageCaption, bool treeImages)
{
    if (m_created)
        return false;
    m_treeMode = treeMode;
    // The caption and image flags are dropped outside tree mode, so tab mode has neither.
    m_pageCaption = treeMode && pageCaption;
    m_treeImages = treeMode && treeImages;
    return true;
}

bool CTreePropSheet::SetTreeWidth(int width)
{
    if (m_created)
        return false;
    m_treeWidth = width;
    return true;
}

bool CTreePropSheet::SetDefaultTreeImages(const wxImageList& images)
{
    // Both indices kNodeImage and kPageImage are read from the list, so anything but exactly two
    // images is refused.
    if (m_created || images.GetImageCount() != 2)
        return false;
    m_defaultImages = {images.GetBitmap(kNodeImage), images.GetBitmap(kPageImage)};
    return true;
}

void CTreePropSheet::AddPage(CTreePropPage* page)
{
    m_pages.push_back(PageEntry{page, wxBitmap()});
    m_validation.AddPage(page);
}

void CTreePropSheet::AssignPageIcon(CTreePropPage* page, const wxImageList& images, int index)
{
    for (PageEntry& entry : m_pages)
    {
        // An out-of-range index leaves the icon unchanged; a page added twice gets the icon on
        // each of its entries.
        if (entry.page == page && index >= 0 && index < images.GetImageCount())
            entry.icon = images.GetBitmap(index);
    }
}

bool CTreePropSheet::CreateSheet(wxWindow* parent)
{
    if (m_created)
        return false;
    // The style must be set before Create, which builds the book control of that kind.
    SetSheetStyle(m_treeMode ? wxPROPSHEET_TREEBOOK : wxPROPSHEET_NOTEBOOK);
    if (!Create(parent, wxID_ANY, m_caption, wxDefaultPosition, wxDefaultSize,
                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    // Set before FillBook; from here on, setting calls are refused and GetCurrentNode reads the
    // book's selection.
    m_created = true;
    FillBook();
    MeasurePages();
    // A start page without a node falls back to node 0; with no nodes at all, CreatePageWindow
    // finds no frame and does nothing.
    const int start = std::max(NodeOfPage(m_startPage), 0);
    CreatePageWindow(start);
    CreateButtons(wxOK | wxCANCEL);
    // The toolkit's stock labels follow the process locale, not the interface language.
    for (const auto& [id, text] : {std::pair{wxID_OK, kIdsOk}, std::pair{wxID_CANCEL, kIdsCancel}})
    {
        if (wxWindow* button = FindWindow(id))
            button->SetLabel(LoadWxString(text));
    }
    // m_laidOut stays false through the first layout, so the start page made above does not resize
    // the sheet by itself; after this, a newly made page can enlarge it.
    LayoutDialog();
    m_laidOut = true;

    GetBookCtrl()->Bind(m_treeMode ? wxEVT_TREEBOOK_PAGE_CHANGING : wxEVT_NOTEBOOK_PAGE_CHANGING,
                        &CTreePropSheet::OnPageChanging, this);
    Bind(wxEVT_CHAR_HOOK, &CTreePropSheet::OnCharHook, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);

    // ChangeSelection sends no changing event, so the start node is chosen without asking the
    // validation.
    GetBookCtrl()->ChangeSelection(static_cast<std::size_t>(start));
    return true;
}

void CTreePropSheet::CreatePageWindow(int node)
{
    CPropPageFrameTab* frame = GetNodeFrame(node);
    const int page = PageOfNode(node);
    // Nothing is done for no frame, a node without a page, or a window already made, so each page
    // is built at most once.
    if (frame == nullptr || page < 0 || frame->GetPage() != nullptr)
        return;
    frame->SetPage(m_pages[static_cast<std::size_t>(page)].page->CreatePage(frame));
    if (!m_laidOut)
        return;
    // A page larger than the room it was given widens the sheet.
    frame->InvalidateBestSize();
    GetBookCtrl()->InvalidateBestSize();
    // The sheet only grows: each dimension takes the larger of current and best, so 700x500
    // current with 760x480 best gives 760x500.
    wxSize size = GetSize();
    size.IncTo(GetBestSize());
    if (size != GetSize())
        SetSize(size);
}

void CTreePropSheet::MeasurePages()
{
    for (std::size_t node = 0; node < m_nodes.size(); ++node)
    {
        const int page = m_nodes[node].page;
        if (page >= 0)
            m_frames[node]->SetPageRoom(
                m_pages[static_cast<std::size_t>(page)].page->MeasurePage(m_frames[node]));
    }
}

void CTreePropSheet::FillBook()
{
    std::vector<CUtf8String> captions;
    for (const PageEntry& entry : m_pages)
        captions.push_back(ToUtf8(entry.page->GetCaption()));
    if (m_treeMode)
    {
        m_nodes = BuildPageTree(captions);
    }
    else
    {
        // Tabs: one flat entry per page, its caption as it stands.
        m_nodes.clear();
        for (std::size_t page = 0; page < captions.size(); ++page)
            m_nodes.push_back(CPageTreeNode{captions[page], -1, 0, static_cast<int>(page)});
    }

    wxBookCtrlBase* book = GetBookCtrl();
    // Tree images: the two defaults first (when given), then the pages' own icons.
    const bool defaults = m_treeImages && !m_defaultImages.empty();
    // Each page starts with the default page image, or NO_IMAGE without defaults; below, a page
    // with its own icon gets that icon's index instead.
    std::vector<int> pageImages(m_pages.size(), defaults ? kPageImage : wxWithImages::NO_IMAGE);
    if (m_treeImages)
    {
        auto* images = new wxImageList(kImageSize, kImageSize, true);
        for (const wxBitmap& image : m_defaultImages)
            images->Add(image);
        for (std::size_t page = 0; page < m_pages.size(); ++page)
        {
            if (m_pages[page].icon.IsOk())
                pageImages[page] = images->Add(m_pages[page].icon);
        }
        book->AssignImageList(images);
    }

    auto* treebook = dynamic_cast<wxTreebook*>(book);
    if (treebook != nullptr)
        treebook->GetTreeCtrl()->SetMinSize(wxSize(FromDIP(m_treeWidth), -1));
    m_frames.clear();
    for (const CPageTreeNode& node : m_nodes)
    {
        auto* frame = new CPropPageFrameTab(book);
        m_frames.push_back(frame);
        const wxString text = ToWx(node.text);
        int image = defaults ? kNodeImage : wxWithImages::NO_IMAGE;
        if (node.page >= 0)
        {
            const PageEntry& entry = m_pages[static_cast<std::size_t>(node.page)];
            frame->GetFrame().ShowCaption(m_pageCaption);
            frame->GetFrame().SetCaption(node.text);
            if (m_treeImages)
                frame->SetCaptionIcon(entry.icon);
            image = pageImages[static_cast<std::size_t>(node.page)];
        }
        else
        {
            wxString message = m_emptyPageText;
            // Every "%s" in the empty-page text is replaced by the node's text.
            message.Replace("%s", text);
            frame->GetFrame().SetMessageText(ToUtf8(message));
        }
        // A node with a parent becomes a sub-page of the book page at the parent's index; in tab
        // mode every node is a top-level tab.
        if (treebook != nullptr && node.parent >= 0)
            treebook->InsertSubPage(static_cast<std::size_t>(node.parent), frame, text, false, image);
        else
            book->AddPage(frame, text, false, image);
    }
    if (treebook != nullptr)
    {
        for (std::size_t node = 0; node < m_nodes.size(); ++node)
            treebook->ExpandNode(node, true);
    }
}

int CTreePropSheet::NodeOfPage(int page) const
{
    for (std::size_t node = 0; node < m_nodes.size(); ++node)
    {
        if (m_nodes[node].page == page)
            return static_cast<int>(node);
    }
    return -1;
}

int CTreePropSheet::GetCurrentNode() const
{
    return m_created ? GetBookCtrl()->GetSelection() : NodeOfPage(m_startPage);
}

bool CTreePropSheet::SetActivePage(int page)
{
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return false;
    if (!m_created)
    {
        // Before creation only the start page is recorded; CreateSheet brings it to the front.
        m_startPage = page;
        return true;
    }
    // SelectNode sends the changing event, so the current page may refuse; the result says whether
    // the requested page actually came to the front.
    SelectNode(NodeOfPage(page));
    return GetActivePage() == page;
}

int CTreePropSheet::GetActivePage() const
{
    return PageOfNode(GetCurrentNode());
}

int CTreePropSheet::PageOfNode(int node) const
{
    return node >= 0 && node < static_cast<int>(m_nodes.size()) ? m_nodes[static_cast<std::size_t>(node)].page
                                                                : -1;
}

int CTreePropSheet::DoModal(wxWindow* parent)
{
    // The windows are created on the first call only; a failed creation returns Cancel without
    // showing anything.
    if (!m_created && !CreateSheet(parent))
        return wxID_CANCEL;
    return ShowModal();
}

wxTreeCtrl* CTreePropSheet::GetPageTreeControl() const
{
    auto* treebook = m_created ? dynamic_cast<wxTreebook*>(GetBookCtrl()) : nullptr;
    return treebook != nullptr ? treebook->GetTreeCtrl() : nullptr;
}

CPropPageFrameTab* CTreePropSheet::GetNodeFrame(int node) const
{
    return node >= 0 && node < static_cast<int>(m_frames.size()) ? m_frames[static_cast<std::size_t>(node)]
                                                                 : nullptr;
}

void CTreePropSheet::SelectNode(int node)
{
    if (m_created && node >= 0 && node < static_cast<int>(m_nodes.size()))
        GetBookCtrl()->SetSelection(static_cast<std::size_t>(node)); // sends the changing event
}

void CTreePropSheet::ActivateNextPage(bool backwards)
{
    const int current = GetCurrentNode();
    if (!m_treeMode)
    {
        const int count = static_cast<int>(m_nodes.size());
        // Tab mode wraps around: with 4 tabs, going backwards from node 0 gives (0+3)%4 = 3, and
        // going forwards from 3 gives 0.
        if (count > 0)
            SelectNode((current + (backwards ? count - 1 : 1)) % count);
        return;
    }
    auto* treebook = dynamic_cast<wxTreebook*>(GetBookCtrl());
    // Without a treebook, every node counts as expanded.
    const auto isExpanded = [treebook](int node) {
        return treebook == nullptr || treebook->IsNodeExpanded(static_cast<std::size_t>(node));
    };
    SelectNode(backwards ? PreviousPageNode(m_nodes, current, isExpanded) : NextPageNode(m_nodes, current));
}

bool CTreePropSheet::TryOk()
{
    // The callback brings a page that refuses OK to the front with ChangeSelection, which skips
    // the changing event and its leave check.
    if (!m_validation.TryOk(
            [this](int page) { GetBookCtrl()->ChangeSelection(static_cast<std::size_t>(NodeOfPage(page))); }))
        return false;
    if (IsModal())
    {
        EndModal(wxID_OK);
    }
    else
    {
        // A modeless sheet records OK and hides instead of ending a modal loop.
        SetReturnCode(wxID_OK);
        Hide();
    }
    return true;
}

void CTreePropSheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // The old node is passed as its page index, which is -1 for a node without a page.
    if (!m_validation.MayLeave(PageOfNode(event.GetOldSelection())))
    {
        event.Veto();
        return;
    }
    // The target page is made only once the change is allowed, so a vetoed change never builds it.
    CreatePageWindow(event.GetSelection());
}

void CTreePropSheet::OnCharHook(wxKeyEvent& event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab are consumed here; every other key goes on to the usual
    // handling.
    if (event.GetKeyCode() == WXK_TAB && event.ControlDown())
    {
        ActivateNextPage(event.ShiftDown());
        return;
    }
    event.Skip();
}
