/*
 * Shows item rows in a virtual report list. The rows live in m_rows, and the control calls
 * OnGetItemText, OnGetItemImage and OnGetItemAttr only for the rows it draws, so every change to
 * m_rows must be followed by SetItemCount or a refresh. Mouse, key and menu events become calls on
 * m_events, which forwards them through the router as messages. Several of these calls are
 * deferred with CallAfter so they run after the list has moved its own selection. Columns are
 * sized to fit their headings, and the title column fills the remaining width until the user drags
 * a column edge.
 */
#include "ui/wx/items/CQuenlarkView.h"

#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/items/ItemListSelection.h"
#include "ui/core/items/ItemRows.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"

#include <algorithm>

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

namespace
{

// The "items" strip: one image per media kind slot, then the marks drawn over them.
constexpr int kKindImages = 6;
// The marks sit in the strip right after the kind images, which take positions 0 to 5.
constexpr int kHereMark = 6;
constexpr int kArchivedMark = 7;

// The row images in the order ItemRowImage counts them: each kind plain, with its attachment here,
// archived, and both. Without the strip the rows go without images.
wxImageList* CreateRowImages()
{
    auto* images = new wxImageList(16, 16, true, kItemImageCount);
    const wxBitmap here = LoadStripImage("items", kHereMark);
    const wxBitmap archived = LoadStripImage("items", kArchivedMark);
    // Without both marks the list stays empty, so row image indexes refer to nothing and rows are
    // drawn without images.
    if (!here.IsOk() || !archived.IsOk())
        return images;
    for (int kind = 0; kind < kKindImages; ++kind)
    {
        const wxBitmap base = LoadStripImage("items", kind);
        // The four states are two bits: bit 1 adds the here mark and bit 2 the archived mark. Add
        // appends in order, so a row's image is kind * 4 + state; for example, kind 2 archived is
        // 2 * 4 + 2 = 10.
        for (int state = 0; state < 4; ++state)
        {
            // A missing kind image becomes a blank 16x16 image, so later kinds keep their indexes.
            wxImage image = base.IsOk() ? base.ConvertToImage() : wxImage(16, 16);
            // The marks are pasted with alpha blending, which needs the base image to have an
            // alpha channel.
            if (!image.HasAlpha())
                image.InitAlpha();
            if ((state & 1) != 0)
                image.Paste(here.ConvertToImage(), 0, 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
            if ((state & 2) != 0)
                image.Paste(archived.ConvertToImage(), 0, 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
            images->Add(wxBitmap(image));
        }
    }
    return images;
}

} // namespace

CQuenlarkView::CQuenlarkView(wxWindow* parent, CFrameMessageRouter& router)
    : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      m_events([&router](unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
          return router.Send(message, wParam, lParam);
      })
{
    AssignImageList(CreateRowImages(), wxIMAGE_LIST_SMALL);
    wxFont bold = GetFont();
    bold.MakeBold();
    // m_unread is the bold attribute that OnGetItemAttr hands out for unread rows.
    m_unread.SetFont(bold);
    SetColumns(ItemListColumns());

    // The list passes its mouse events to the control first; skipped, they go on to the list.
    Bind(wxEVT_LEFT_DOWN, &CQuenlarkView::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CQuenlarkView::OnLeftDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CQuenlarkView::OnRightDown, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CQuenlarkView::OnActivated, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CQuenlarkView::OnKeyDown, this);
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
    Bind(wxEVT_MENU, &CQuenlarkView::OnMenu, this);
    // The row menus' commands are the view's own: left to the frame, which knows none of them,
    // they would be greyed.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
        if (CItemViewEvents::IsMenuCommand(FromWxId(event.GetId())))
            event.Enable(true);
        else
            event.Skip();
    });
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
        // Once the user drags a column edge, FitTitleColumn stops changing widths for the rest of
        // the view's life, including after SetColumns.
        m_columnsSizedByUser = true;
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitTitleColumn();
        event.Skip();
    });
}

void CQuenlarkView::FitTitleColumn()
{
    const int count = GetColumnCount();
    if (m_columnsSizedByUser || count < 2)
        return;
    int others = 0;
    for (int column = 1; column < count; ++column)
        others += GetColumnWidth(column);
    // The title column gets what the other columns leave: with a client width of 800 and others
    // totalling 370, it becomes 430. A leftover under 120 DIP still gives 120, so the list scrolls
    // sideways; no leftover at all leaves the width unchanged.
    const int room = GetClientSize().GetWidth() - others;
    if (room > 0)
        SetColumnWidth(0, std::max(room, FromDIP(120)));
}

CQuenlarkView::~CQuenlarkView() = default;

void CQuenlarkView::SetColumns(const std::vector<CListColumn>& columns)
{
    DeleteAllColumns();
    // The widths are pixels of a small dialog font; the desktop's font is often wider, and a column
    // never starts narrower than its heading or, for the last one (the date), an unread row's date.
    wxFont bold = GetFont();
    bold.MakeBold();
    const int padding = FromDIP(16);
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        // Each column takes the wider of its given width and its heading plus 16 DIP of padding;
        // given 60 and a heading 70 pixels wide, it gets 86.
        int width = std::max(columns[i].width, GetTextExtent(ToWx(columns[i].header)).GetWidth() + padding);
        if (i + 1 == columns.size())
        {
            int dateWidth = 0;
            int dateHeight = 0;
            // The date column is measured with a bold sample, because unread rows are drawn bold.
            GetTextExtent("0000-00-00 00:00:00", &dateWidth, &dateHeight, nullptr, nullptr, &bold);
            width = std::max(width, dateWidth + padding);
        }
        InsertColumn(static_cast<long>(i), ToWx(columns[i].header), wxLIST_FORMAT_LEFT, width);
    }
    FitTitleColumn();
}

void CQuenlarkView::ClearSelection()
{
    for (long selected = GetFirstSelected(); selected != -1; selected = GetNextSelected(selected))
        Select(selected, false);
}

void CQuenlarkView::SetRows(std::vector<CItemRow> rows)
{
    // The selection is cleared first, so an index selected in the old rows does not carry over to
    // the new ones.
    ClearSelection();
    m_rows = std::move(rows);
    // The virtual list learns the new count here and asks for the texts again on Refresh.
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
}

void CQuenlarkView::ClearRows()
{
    SetRows({});
}

int CQuenlarkView::GetRowCount() const
{
    return static_cast<int>(m_rows.size());
}

const CItemRow* CQuenlarkView::GetRow(int index) const
{
    return index >= 0 && index < GetRowCount() ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
}

bool CQuenlarkView::UpdateRow(int index, const CItemRow& row)
{
    if (GetRow(index) == nullptr)
        return false;
    m_rows[static_cast<std::size_t>(index)] = row;
    RefreshItem(index);
    return true;
}

bool CQuenlarkView::DeleteRow(int index)
{
    if (GetRow(index) == nullptr)
        return false;
    // The row to select is worked out from the selection before the erase shifts later rows up by
    // one; a negative answer leaves nothing selected.
    const int selected = SelectedRowAfterDelete(GetSelectedRow(), index);
    ClearSelection();
    m_rows.erase(m_rows.begin() + index);
    SetItemCount(static_cast<long>(m_rows.size()));
    if (selected >= 0)
        SelectRow(selected);
    Refresh();
    return true;
}

int CQuenlarkView::GetSelectedRow() const
{
    return static_cast<int>(GetFirstSelected());
}

bool CQuenlarkView::SelectRow(int index)
{
    if (GetRow(index) == nullptr)
        return false;
    Select(index, true);
    // Focus moves with the selection so that arrow keys continue from this row.
    Focus(index);
    return true;
}

int CQuenlarkView::GetTopRow() const
{
    // Returns -1 when the list is empty, since GetTopItem has no row to give.
    return GetRowCount() > 0 ? static_cast<int>(GetTopItem()) : -1;
}

void CQuenlarkView::ScrollToTopRow(int index)
{
    const int top = GetTopRow();
    wxRect row;
    if (GetRow(index) == nullptr || top < 0 || index == top || !GetItemRect(top, row))
        return;
    // Scrolls by pixels, the row difference times one row's height. From top 3 to index 10 with
    // 20-pixel rows it scrolls 140 pixels down; a smaller index scrolls up.
    ScrollList(0, (index - top) * row.GetHeight());
}

void CQuenlarkView::SortByColumn(int column)
{
    // The sort returns where the selected row ended up, so that row can be selected again and
    // scrolled into view.
    const int selected = SortRowsKeepingSelection(m_rows, GetSelectedRow(), column);
    ClearSelection();
    if (selected >= 0)
    {
        SelectRow(selected);
        EnsureVisible(selected);
    }
    Refresh();
}

wxString CQuenlarkView::OnGetItemText(long item, long column) const
{
    const CItemRow* row = GetRow(static_cast<int>(item));
    if (row == nullptr)
        return wxString();
    // Columns 0 to 2 are title, author and category, the date comes from kItemDateColumn, and any
    // other column is empty.
    switch (column)
    {
    case 0:
        return ToWx(row->title);
    case 1:
        return ToWx(row->author);
    case 2:
        return ToWx(row->category);
    case kItemDateColumn:
        return ToWx(row->date);
    default:
        return wxString();
    }
}

int CQuenlarkView::OnGetItemImage(long item) const
{
    const CItemRow* row = GetRow(static_cast<int>(item));
    return row != nullptr ? row->image : -1;
}

wxItemAttr* CQuenlarkView::OnGetItemAttr(long item) const
{
    const CItemRow* row = GetRow(static_cast<int>(item));
    // Read rows, and indexes outside m_rows, get nullptr and so keep the default look.
    return row != nullptr && !row->read ? &m_unread : nullptr;
}

void CQuenlarkView::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const long hit = HitTest(event.GetPosition(), flags);
    // Whether the press hit the row's image is decided now, from the press position, before the
    // list handles the event.
    const bool onIcon = hit != wxNOT_FOUND && (flags & wxLIST_HITTEST_ONITEMICON) != 0;
    // Every press clears the double-click flag, so only an activation that follows a double click
    // counts as one.
    m_doubleClicked = false;
    event.Skip();
    // After the list has moved its selection to the row clicked.
    CallAfter([this, onIcon]() { m_events.OnClick(onIcon); });
}

void CQuenlarkView::OnLeftDoubleClick(wxMouseEvent& event)
{
    m_doubleClicked = true;
    event.Skip();
}

void CQuenlarkView::OnActivated(wxListEvent&)
{
    // Activation comes both from a double click and from Enter. The flag set by OnLeftDoubleClick
    // tells them apart and is cleared afterwards.
    if (m_doubleClicked)
        m_events.OnDoubleClick();
    else
        m_events.OnReturn();
    m_doubleClicked = false;
}

void CQuenlarkView::OnKeyDown(wxListEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_UP:
        // Up and Down are reported at once, before the list moves its selection.
        m_events.OnKeyDown(ItemKeys::kUp);
        break;
    case WXK_DOWN:
        m_events.OnKeyDown(ItemKeys::kDown);
        break;
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
    {
        // The row these keys select depends on the page the list shows: it is shown once the
        // list has moved its selection, as a click shows it.
        const int before = GetSelectedRow();
        CallAfter([this, before]() {
            // A report is sent only when a row is selected and it differs from the one selected
            // before the key, so a key that does not move the selection sends nothing.
            if (GetSelectedRow() >= 0 && GetSelectedRow() != before)
                m_events.OnSelectedByKey();
        });
        break;
    }
    default:
        break;
    }
    // The event is skipped in every case, so the list still moves its own selection.
    event.Skip();
}

unsigned CQuenlarkView::PrepareRowMenu(int row)
{
    // As on the desktop, a right click selects the row it hits.
    if (GetRow(row) != nullptr && GetSelectedRow() != row)
    {
        ClearSelection();
        SelectRow(row);
    }
    const CItemRow* hit = GetRow(row);
    // A miss, where HitTest gives -1, reaches the events as row -1 with kind 0.
    return m_events.OnRightClick(hit != nullptr ? row : -1, hit != nullptr ? RowKind(*hit) : 0);
}

void CQuenlarkView::OnRightDown(wxMouseEvent& event)
{
    int flags = 0;
    const int row = static_cast<int>(HitTest(event.GetPosition(), flags));
    const unsigned menu = PrepareRowMenu(row);
    // The event is not skipped, so the list does not handle the right press itself; the menu opens
    // after this handler returns.
    if (menu != 0)
        CallAfter([this, menu]() { ShowRowMenu(menu); });
}

void CQuenlarkView::ShowRowMenu(unsigned menu)
{
    // A row menu is the first menu of the resource menu bar named "menu" plus the number, such as
    // "menu5" for 5. The bar is deleted once that menu is removed from it, and the menu is deleted
    // after PopupMenu returns, because PopupMenu waits until the menu closes.
    wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("menu%u", menu));
    if (bar == nullptr || bar->GetMenuCount() == 0)
    {
        delete bar;
        return;
    }
    wxMenu* popup = bar->Remove(0);
    delete bar;
    PopupMenu(popup);
    delete popup;
}

void CQuenlarkView::OnMenu(wxCommandEvent& event)
{
    const unsigned command = FromWxId(event.GetId());
    // Commands that the events do not handle, and ids that FromWxId maps to 0, are skipped on to
    // the parent windows.
    if (command == 0 || !m_events.OnMenuCommand(command))
        event.Skip();
}
