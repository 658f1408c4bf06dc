/*
 * Shows a CXListCtrl model as a wxGrid laid out as a report list. The grid reads the model through
 * a table that reports the last synced counts and the texts, a single renderer that draws each
 * cell from its record, and an attribute provider that makes one header renderer per column. Model
 * changes come back through the OnXList callbacks, which resize the table and columns, move the
 * selection or invalidate single cells; m_syncing is set during these so the grid's own selection
 * events are not sent back to the model. Mouse, key and focus events go to the model's Handle
 * methods. A combo cell opens a CXComboListView, which gets the keys until it finishes.
 */
#include "ui/wx/downloads/CXListCtrlView.h"

#include "ui/core/downloads/CXHeaderCtrl.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/downloads/CXComboListView.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <vector>

namespace
{

// The inset of cell text, and the gap between an image or check box and its text.
constexpr int kTextMargin = 4;
// The inside of a progress bar.
constexpr unsigned char kProgressGrey = 224;

wxColour SystemColour(wxSystemColour which)
{
    return wxSystemSettings::GetColour(which);
}

// The two named kinds map to system colours, so they follow the theme. Any other kind reads rgb as
// 0xRRGGBB; for example 0x336699 gives red 0x33, green 0x66, blue 0x99.
wxColour CellColour(const CXListColour& colour)
{
    switch (colour.kind)
    {
    case CXListColour::WindowText:
        return SystemColour(wxSYS_COLOUR_WINDOWTEXT);
    case CXListColour::Window:
        return SystemColour(wxSYS_COLOUR_WINDOW);
    default:
        return wxColour((colour.rgb >> 16) & 0xFF, (colour.rgb >> 8) & 0xFF, colour.rgb & 0xFF);
    }
}

// A column with no alignment, or Left, is left-aligned. Every case is centred vertically.
int AlignmentOf(CXListAlign align)
{
    switch (align)
    {
    case CXListAlign::Centre:
        return wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;
    case CXListAlign::Right:
        return wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;
    default:
        return wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL;
    }
}

// A text within a rectangle, ellipsised when it does not fit.
void DrawFittedText(wxDC& dc, const wxString& text, const wxRect& rect, int alignment)
{
    // Nothing is drawn for an empty or non-positive width, or for empty text.
    if (rect.width <= 0 || text.empty())
        return;
    const wxString fitted = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, rect.width);
    dc.DrawLabel(fitted, rect, alignment);
}

} // namespace

// The grid's table: the model's shape and texts.
class CXListCtrlView::CTable final : public wxGridTableBase
{
public:
    // Holds a reference only, so the model must outlive the grid that owns this table.
    explicit CTable(CXListCtrl& model) : m_model(model) {}

    // These are the counts last synced, not the model's live ones. The grid is only told about
    // rows and columns through the messages that Sync sends.
    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return m_columns; }
    wxString GetValue(int row, int col) override { return ToWx(m_model.GetItemText(row, col)); }
    // Writes are dropped; the constructor also turns editing off.
    void SetValue(int, int, const wxString&) override {}
    bool IsEmptyCell(int row, int col) override { return m_model.GetItemText(row, col).IsEmpty(); }
    wxString GetColLabelValue(int col) override
    {
        const CXListColumn* column = m_model.GetColumn(col);
        return column != nullptr ? ToWx(column->heading) : wxString();
    }

    // The counts the grid knows, moved to the model's with the table messages the grid expects.
    void Sync()
    {
        SyncCount(m_rows, m_model.GetItemCount(), wxGRIDTABLE_NOTIFY_ROWS_APPENDED,
                  wxGRIDTABLE_NOTIFY_ROWS_DELETED);
        SyncCount(m_columns, m_model.GetColumnCount(), wxGRIDTABLE_NOTIFY_COLS_APPENDED,
                  wxGRIDTABLE_NOTIFY_COLS_DELETED);
    }

private:
    // Example: known 5 rows and the model has 8, so ROWS_APPENDED is sent with 3. If the model has
    // 2, ROWS_DELETED is sent at position 2 with a count of 3. The known count is updated even
    // when no grid is attached yet.
    void SyncCount(int& known, int wanted, int appended, int deleted)
    {
        if (wanted == known)
            return;
        const int before = known;
        known = wanted;
        if (GetView() == nullptr)
            return;
        if (wanted > before)
        {
            wxGridTableMessage message(this, appended, wanted - before);
            GetView()->ProcessTableMessage(message);
        }
        else
        {
            wxGridTableMessage message(this, deleted, wanted, before - wanted);
            GetView()->ProcessTableMessage(message);
        }
    }

    CXListCtrl& m_model;
    int m_rows = 0;
    int m_columns = 0;
};

// Every cell, from its record.
class CXListCtrlView::CCellRenderer final : public wxGridCellRenderer
{
public:
    explicit CCellRenderer(CXListCtrlView& view) : m_view(view) {}

    void Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        // Counts every draw request, including cells that turn out to have no record.
        ++m_view.m_drawnCells;
        const CXListCtrl& model = m_view.m_model;
        const CXListCell* cell = model.GetCell(row, col);
        // A cell with no record gets nothing drawn, not even its background.
        if (cell == nullptr)
            return;
        // A disabled row greys its text. A selected row's colours below replace both the text and
        // the background colour.
        const bool enabled = model.GetEnabled(row);
        wxColour text = enabled ? CellColour(cell->textColour) : SystemColour(wxSYS_COLOUR_GRAYTEXT);
        wxColour back = CellColour(cell->backColour);
        if (isSelected)
        {
            // A selected row shows the highlight while the list has the focus, else the face colour.
            const wxWindow* focus = wxWindow::FindFocus();
            // Focus on the grid or any child of it (the grid window, the header) counts as the
            // list having the focus.
            const bool focused =
                focus != nullptr && (focus == &grid || grid.IsDescendant(const_cast<wxWindow*>(focus)));
            back = SystemColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
            text = focused ? SystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : SystemColour(wxSYS_COLOUR_WINDOWTEXT);
        }
        dc.SetBrush(wxBrush(back));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetFont(grid.GetDefaultCellFont());
        dc.SetTextForeground(text);

        const CXListColumn* column = model.GetColumn(col);
        const int alignment = AlignmentOf(column != nullptr ? column->align : CXListAlign::Left);
        // The clipper keeps every kind of content inside the cell's rectangle.
        wxDCClipper clip(dc, rect);
        // The order matters: a progress cell ignores check and image. A check value of 0 or above
        // wins over image and text.
        if (cell->progress)
            DrawProgress(dc, rect, *cell, text);
        else if (cell->check >= 0)
            DrawCheckBox(grid, dc, rect, *cell, alignment);
        else
            DrawImageAndText(dc, rect, *cell, alignment);
    }

    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC& dc, int row, int col) override
    {
        dc.SetFont(grid.GetDefaultCellFont());
        const wxSize text = dc.GetTextExtent(ToWx(m_view.m_model.GetItemText(row, col)));
        // The best width is the text width plus both margins plus 20; the height is always
        // kRowHeight. For example, 30 pixels of text gives 58.
        return wxSize(text.x + 2 * kTextMargin + 20, kRowHeight);
    }

    wxGridCellRenderer* Clone() const override { return new CCellRenderer(m_view); }

private:
    void DrawProgress(wxDC& dc, const wxRect& rect, const CXListCell& cell, const wxColour& text) const
    {
        dc.SetPen(wxPen(SystemColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(wxBrush(wxColour(kProgressGrey, kProgressGrey, kProgressGrey)));
        dc.DrawRectangle(rect);
        // Example: a rect 102 wide at 50 percent gives filled 50, and the bar is drawn from x+2,
        // 48 wide, inset 2 pixels top and bottom. When filled is 2 or less, no bar is drawn.
        const int filled = (rect.width - 2) * cell.progressValue / 100;
        const wxRect bar(rect.x + 2, rect.y + 2, std::max(0, filled - 2), rect.height - 4);
        if (bar.width > 0)
        {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(SystemColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.DrawRectangle(bar);
        }
        if (!cell.showProgressText)
            return;
        // The text in the highlight-text colour over the bar and the cell's colour over the rest.
        const wxString label = ToWx(CXListCtrl::FormatProgressText(cell));
        // The label is drawn twice, each time clipped to one part but laid out on the whole rect,
        // so the two halves line up exactly.
        const wxRect over(rect.x, rect.y, 2 + filled, rect.height);
        const wxRect rest(rect.x + over.width, rect.y, rect.width - over.width, rect.height);
        for (const auto& [part, colour] :
             {std::pair{over, SystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT)}, std::pair{rest, text}})
        {
            if (part.width <= 0)
                continue;
            wxDCClipper clip(dc, part);
            dc.SetTextForeground(colour);
            dc.DrawLabel(label, rect, wxALIGN_CENTRE);
        }
    }

    void DrawCheckBox(wxGrid& grid, wxDC& dc, const wxRect& rect, const CXListCell& cell, int alignment) const
    {
        // The box takes the native check-box size. It is centred only when the cell has no text
        // and its column is centred; otherwise it sits kTextMargin in from the left. Only a check
        // value of 1 draws it checked.
        const wxSize box = wxRendererNative::Get().GetCheckBoxSize(&grid);
        const bool onlyBox = cell.text.IsEmpty();
        const int left = onlyBox && (alignment & wxALIGN_CENTRE_HORIZONTAL)
                             ? rect.x + (rect.width - box.x) / 2
                             : rect.x + kTextMargin;
        const wxRect boxRect(left, rect.y + (rect.height - box.y) / 2, box.x, box.y);
        wxRendererNative::Get().DrawCheckBox(&grid, dc, boxRect,
                                             cell.check == 1 ? static_cast<int>(wxCONTROL_CHECKED) : 0);
        // The text fills the rest of the cell, starting kTextMargin right of the box, and is
        // always left-aligned.
        if (!onlyBox)
            DrawFittedText(dc, ToWx(cell.text),
                           wxRect(boxRect.GetRight() + kTextMargin, rect.y,
                                  rect.GetRight() - boxRect.GetRight() - kTextMargin, rect.height),
                           wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    }

    void DrawImageAndText(wxDC& dc, const wxRect& rect, const CXListCell& cell, int alignment) const
    {
        wxRect textRect = rect.Deflate(kTextMargin, 0);
        wxImageList* images = m_view.m_rowImages.get();
        // The image is drawn only when its index is valid in the row image list. Example: a
        // 16-pixel image moves the text's start from 4 to 24 pixels in.
        if (cell.image >= 0 && images != nullptr && cell.image < images->GetImageCount())
        {
            int width = 0;
            int height = 0;
            images->GetSize(cell.image, width, height);
            images->Draw(cell.image, dc, textRect.x, rect.y + (rect.height - height) / 2,
                         wxIMAGELIST_DRAW_TRANSPARENT);
            textRect.x += width + kTextMargin;
            textRect.width -= width + kTextMargin;
        }
        DrawFittedText(dc, ToWx(cell.text), textRect, alignment);
    }

    CXListCtrlView& m_view;
};

// A column heading: face colour, the header image at the left, the caption centred and ellipsised.
// No 3-D dividers and no printing path: on GTK the divider is one line in the shadow colour, and
// nothing prints the list.
class CXListCtrlView::CHeaderRenderer final : public wxGridColumnHeaderRenderer
{
public:
    CHeaderRenderer(CXListCtrlView& view, int column) : m_view(view), m_column(column) {}

    // The divider stops 2 pixels short of the top and bottom, and a full line runs along the
    // bottom. Deflating the rect keeps the label from painting over them.
    void DrawBorder(const wxGrid&, wxDC& dc, wxRect& rect) const override
    {
        dc.SetPen(wxPen(SystemColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawLine(rect.GetRight(), rect.GetTop() + 2, rect.GetRight(), rect.GetBottom() - 2);
        dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
        rect.Deflate(1);
    }

    void DrawLabel(const wxGrid& grid, wxDC& dc, const wxString& value, const wxRect& rect, int, int,
                   int) const override
    {
        dc.SetBrush(wxBrush(SystemColour(wxSYS_COLOUR_BTNFACE)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        wxImageList* images = m_view.m_headerImages.get();
        // LayOutHeading reports an image only when the list exists and the index is in range, and
        // that is what guards the Draw call below.
        const int image = m_view.m_model.GetHeaderImage(m_column);
        const CXHeaderItemLayout layout = m_view.LayOutHeading(
            m_column, CXHeaderRect{rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1});
        if (layout.hasImage)
        {
            // Clipped to the item, so a narrow column cuts its image instead of covering the next one.
            wxDCClipper clip(
                dc, wxRect(layout.image.left, layout.image.top, layout.image.Width(), layout.image.Height()));
            images->Draw(image, dc, layout.image.left, layout.image.top, wxIMAGELIST_DRAW_TRANSPARENT);
        }
        dc.SetFont(grid.GetLabelFont());
        dc.SetTextForeground(SystemColour(wxSYS_COLOUR_BTNTEXT));
        DrawFittedText(dc, value,
                       wxRect(layout.text.left, layout.text.top, layout.text.Width(), layout.text.Height()),
                       wxALIGN_CENTRE);
    }

private:
    CXListCtrlView& m_view;
    int m_column;
};

class CXListCtrlView::CAttrProvider final : public wxGridCellAttrProvider
{
public:
    explicit CAttrProvider(CXListCtrlView& view) : m_view(view) {}

    // Renderers are made on demand, up to the column asked for, each created with its own index.
    // The unique_ptrs keep each renderer at a stable address while the vector grows, so references
    // already handed back stay valid.
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override
    {
        while (static_cast<int>(m_headers.size()) <= col)
            m_headers.push_back(
                std::make_unique<CHeaderRenderer>(m_view, static_cast<int>(m_headers.size())));
        return *m_headers[static_cast<std::size_t>(std::max(0, col))];
    }

private:
    CXListCtrlView& m_view;
    std::vector<std::unique_ptr<CHeaderRenderer>> m_headers;
};

CXListCtrlView::CXListCtrlView(wxWindow* parent, wxWindowID id, CXListCtrl& model)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SUNKEN), m_model(model)
{
    // The grid takes ownership of the table; the attribute provider is attached to the table.
    // Selection works by whole rows.
    m_table = new CTable(model);
    m_table->SetAttrProvider(new CAttrProvider(*this));
    SetTable(m_table, /*takeOwnership=*/true, wxGridSelectRows);
    // A single renderer draws every cell, so all drawing goes through the cell records.
    SetDefaultRenderer(new CCellRenderer(*this));
    EnableEditing(false);
    EnableGridLines(false);
    HideRowLabels();
    SetColLabelSize(kHeaderHeight);
    SetDefaultRowSize(kRowHeight, /*resizeExistingRows=*/true);
    DisableDragRowSize();
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetMargins(0, 0);
    SetDefaultCellBackgroundColour(SystemColour(wxSYS_COLOUR_WINDOW));
    // Texts are ellipsised within their cells: no cell draws into its neighbours, so none is drawn
    // again for a neighbour's change.
    SetDefaultCellOverflow(false);
    // A report list scrolls its rows: its size in a window's layout never follows their number (a
    // grid's best size holds every row, and its window grew to the screen's height with them).
    SetMinSize(FromDIP(wxSize(kMinListWidth, kMinListHeight)));

    // A click ends any open drop-down, pulls the focus to the list and leaves the rest to the
    // model.
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& event) {
        CloseComboList();
        SetFocus();
        m_model.HandleLeftClick(event.GetRow(), event.GetCol());
    });
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK,
         [this](wxGridEvent& event) { m_model.HandleDoubleClick(event.GetRow()); });
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& event) {
        CloseComboList();
        m_model.HandleRightClick(event.GetRow());
    });
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this](wxGridEvent& event) {
        CloseComboList();
        // Only a real column's label is passed on; a click outside the column labels carries a
        // negative column.
        if (event.GetCol() >= 0)
            m_model.HandleHeaderClick(event.GetCol());
    });
    // Selections the grid makes itself (by keys or dragging) are the model's too.
    Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
        // Selections made by OnXListSelectionChanged, which runs with m_syncing set, and
        // deselections are not passed back to the model.
        if (!m_syncing && event.Selecting())
            m_model.SetSelectedItem(event.GetRow());
        event.Skip();
    });
    // A width the user drags goes to the model, with m_syncing set so that no selection events
    // raised meanwhile go back to it.
    Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& event) {
        m_syncing = true;
        m_model.SetColumnWidth(event.GetRowOrCol(), GetColSize(event.GetRowOrCol()));
        m_syncing = false;
        event.Skip();
    });
    // Bound here and on the grid window, so keys are seen whichever of the two has the focus.
    Bind(wxEVT_KEY_DOWN, &CXListCtrlView::OnKeyDown, this);
    // Losing the focus ends the drop-down as if Escape had been pressed, with no choice made.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        CloseComboList();
        event.Skip();
    });
    GetGridWindow()->Bind(wxEVT_PAINT, &CXListCtrlView::OnPaintGridWindow, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &CXListCtrlView::OnMotion, this);
    GetGridWindow()->Bind(wxEVT_KEY_DOWN, &CXListCtrlView::OnKeyDown, this);

    // The columns are synced before the rows, so headings are fitted and widths set before the
    // first rows arrive.
    m_model.SetView(this);
    OnXListColumnsChanged();
    OnXListRowsChanged();
}

CXListCtrlView::~CXListCtrlView()
{
    // Unregistering stops the model from calling back into a destroyed view.
    m_model.SetView(nullptr);
}

void CXListCtrlView::SetRowImages(std::unique_ptr<wxImageList> images)
{
    m_rowImages = std::move(images);
    // The new row images are shown on the next paint.
    GetGridWindow()->Refresh();
}

void CXListCtrlView::SetHeaderImages(std::unique_ptr<wxImageList> images)
{
    m_headerImages = std::move(images);
    // The header is repainted with the new images.
    GetGridColLabelWindow()->Refresh();
}

void CXListCtrlView::SyncShape()
{
    // Table messages can move the grid's selection; m_syncing keeps those moves from being sent
    // back to the model.
    m_syncing = true;
    m_table->Sync();
    m_syncing = false;
}

// The layout uses a fresh CXHeaderCtrl, sized from image 0 of the header list. An image is laid
// out only when the list exists and the column's index is in range.
CXHeaderItemLayout CXListCtrlView::LayOutHeading(int column, const CXHeaderRect& item) const
{
    wxImageList* images = m_headerImages.get();
    const int image = m_model.GetHeaderImage(column);
    CXHeaderCtrl header;
    if (images != nullptr)
    {
        int width = 0;
        int height = 0;
        images->GetSize(0, width, height);
        header.SetImageSize(width, height);
    }
    return header.LayOutItem(item, images != nullptr && image >= 0 && image < images->GetImageCount(),
                             /*hasBitmap=*/false);
}

int CXListCtrlView::HeadingWidth(int column) const
{
    const CXListColumn* entry = m_model.GetColumn(column);
    if (entry == nullptr || entry->heading.IsEmpty())
        return 0;
    // What the header's layout leaves of a wide item beside the text: its spacing and image.
    constexpr int kWide = 1000;
    // Example: if the 1000-wide layout leaves 970 for text and the heading measures 60, the column
    // needs 60 + 1000 - 970 + 2 = 92.
    const CXHeaderItemLayout layout = LayOutHeading(column, CXHeaderRect{0, 0, kWide, kHeaderHeight});
    // The heading is measured on the label window with the label font, the same way DrawLabel
    // draws it.
    wxClientDC dc(const_cast<CXListCtrlView*>(this)->GetGridColLabelWindow());
    dc.SetFont(GetLabelFont());
    return dc.GetTextExtent(ToWx(entry->heading)).x + kWide - layout.text.Width() + 2;
}

// How far the columns reach past the visible grid window, or 0 when they fit. Example: columns of
// 300 and 250 in a 500-wide window give 50.
int CXListCtrlView::GetColumnsOverflow() const
{
    int total = 0;
    for (int column = 0; column < GetNumberCols(); ++column)
        total += GetColSize(column);
    return std::max(0, total - GetGridWindow()->GetClientSize().x);
}

void CXListCtrlView::OnXListColumnsChanged()
{
    // A column comes narrower than its heading when the heading is translated: it is widened once,
    // when it comes, and the user may still narrow it.
    if (m_model.GetColumnCount() != m_fittedColumns)
    {
        m_fittedColumns = m_model.GetColumnCount();
        for (int column = 0; column < m_model.GetColumnCount(); ++column)
        {
            const int heading = HeadingWidth(column);
            if (m_model.GetColumn(column)->width < heading)
                m_model.SetColumnWidth(column, heading);
        }
    }
    // The grid must know about the columns before their sizes can be set.
    SyncShape();
    m_syncing = true;
    for (int column = 0; column < m_model.GetColumnCount(); ++column)
    {
        // Only widths that differ are set, and m_syncing stays set while they are pushed.
        if (GetColSize(column) != m_model.GetColumn(column)->width)
            SetColSize(column, m_model.GetColumn(column)->width);
    }
    m_syncing = false;
    GetGridColLabelWindow()->Refresh();
    GetGridWindow()->Refresh();
}

void CXListCtrlView::OnXListRowsChanged()
{
    SyncShape();
    // The model's selection is applied again, since the grid's selection may point at rows that
    // have changed or gone.
    OnXListSelectionChanged(m_model.GetSelectedItem());
    GetGridWindow()->Refresh();
}

void CXListCtrlView::OnXListRowChanged(int row)
{
    // Rows out of range, or a grid with no columns, are ignored.
    if (row >= 0 && row < GetNumberRows() && GetNumberCols() > 0)
        RefreshBlock(row, 0, row, GetNumberCols() - 1);
}

void CXListCtrlView::OnXListCellChanged(int row, int column)
{
    // Only this cell is invalidated; the paint that follows draws what all changes of a tick
    // invalidated, once.
    if (row < 0 || row >= GetNumberRows() || column < 0 || column >= GetNumberCols())
        return;
    // The cell's own rectangle: the grid's block refresh takes a pixel more on every side, which
    // draws the neighbours of every changed cell again.
    wxRect rect = CellToRect(row, column);
    // CellToRect gives unscrolled coordinates, and RefreshRect wants them in the grid window's
    // scrolled client coordinates. The cell is not erased first, because the renderer fills its
    // whole rectangle.
    rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
    GetGridWindow()->RefreshRect(rect, /*eraseBackground=*/false);
}

void CXListCtrlView::OnXListHeaderChanged(int)
{
    GetGridColLabelWindow()->Refresh();
}

void CXListCtrlView::OnXListSelectionChanged(int row)
{
    m_syncing = true;
    if (row >= 0 && row < GetNumberRows())
    {
        // The row is selected again only when it is not already the single selected row, which
        // saves redundant selection events. The cursor moves to column 0 either way.
        if (!IsInSelection(row, 0) || GetSelectedRows().size() != 1)
        {
            ClearSelection();
            SelectRow(row);
        }
        SetGridCursor(row, 0);
    }
    else
    {
        // A negative or out-of-range row clears the selection.
        ClearSelection();
    }
    m_syncing = false;
}

void CXListCtrlView::OnPaintGridWindow(wxPaintEvent& event)
{
    ++m_gridWindowPaints;
    // With rows present, the grid paints as usual; only an empty list paints the empty text in
    // their place.
    if (m_model.GetItemCount() > 0)
    {
        event.Skip();
        return;
    }
    wxWindow* window = GetGridWindow();
    wxPaintDC dc(window);
    const wxSize size = window->GetClientSize();
    dc.SetBackground(wxBrush(SystemColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetDefaultCellFont());
    dc.SetTextForeground(SystemColour(wxSYS_COLOUR_WINDOWTEXT));
    // The text area is inset by the margin on both sides and runs from kEmptyTextTop to the
    // bottom; a tiny window clamps it to zero.
    const wxRect area(kTextMargin, kEmptyTextTop, std::max(0, size.x - 2 * kTextMargin),
                      std::max(0, size.y - kEmptyTextTop));
    const wxString text = ToWx(CXListCtrl::GetEmptyText());
    // Word-wrapped by hand: a window narrower than the text gets it on several lines.
    wxString lines;
    wxString line;
    // Words are split on spaces. A line breaks before a word that would overflow it, so a single
    // word wider than the area still gets a line to itself, unbroken.
    for (const wxString& word : wxSplit(text, ' '))
    {
        const wxString candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && dc.GetTextExtent(candidate).x > area.width)
        {
            lines += line + "\n";
            line = word;
        }
        else
        {
            line = candidate;
        }
    }
    lines += line;
    dc.DrawLabel(lines, area, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
}

wxString CXListCtrlView::ToolTipAt(const wxPoint& position) const
{
    // The position is in grid-window coordinates. A point outside every cell gives an empty tip.
    const wxPoint unscrolled = CalcUnscrolledPosition(position);
    const wxGridCellCoords cell = XYToCell(unscrolled);
    if (!cell)
        return wxString();
    return ToWx(m_model.GetToolTip(cell.GetRow(), cell.GetCol()));
}

void CXListCtrlView::OnMotion(wxMouseEvent& event)
{
    const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(event.GetPosition()));
    // The row under the pointer goes to the model on every move, and is negative when the pointer
    // is off the cells.
    m_model.HandleHover(cell.GetRow());
    const wxString tip = ToolTipAt(event.GetPosition());
    // The tooltip is replaced only when its text changes.
    if (tip != m_toolTip)
    {
        m_toolTip = tip;
        if (tip.empty())
            GetGridWindow()->UnsetToolTip();
        else
            GetGridWindow()->SetToolTip(tip);
    }
    event.Skip();
}

void CXListCtrlView::OnKeyDown(wxKeyEvent& event)
{
    // An open drop-down takes a key first; any key it uses does not also move the list.
    if (m_comboList != nullptr && m_comboList->HandleKey(event))
        return;
    const int selected = m_model.GetSelectedItem();
    int next = -1;
    // Up and Down move the selection one row, stopping at the ends. Example: on row 0, Up leaves
    // next at -1, so the grid gets the key through Skip.
    if (event.GetKeyCode() == WXK_UP && selected > 0)
        next = selected - 1;
    else if (event.GetKeyCode() == WXK_DOWN && selected + 1 < m_model.GetItemCount())
        next = selected + 1;
    if (next < 0)
    {
        event.Skip();
        return;
    }
    // The model's selection is set here rather than the grid's, and the grid then scrolls the row
    // into view.
    m_model.SetSelectedItem(next);
    MakeCellVisible(next, 0);
}

void CXListCtrlView::OpenXListComboList(int row, int column)
{
    // Only one drop-down is open at a time: the previous one finishes as if Escape had been
    // pressed.
    CloseComboList();
    const CXListCell* cell = m_model.GetCell(row, column);
    // A missing cell, or one with no choices, opens nothing.
    if (cell == nullptr || cell->choices.empty())
        return;
    const wxRect cellRect = CellToRect(row, column);
    const wxPoint scrolled = CalcScrolledPosition(cellRect.GetPosition());
    // The cell's rectangle is taken to screen coordinates, because the pop-up is placed on the
    // screen.
    const wxRect screen(GetGridWindow()->ClientToScreen(scrolled), cellRect.GetSize());
    // The callback clears m_comboList before anything else, so a later CloseComboList finds
    // nothing to close. A negative choice (Escape) leaves the model untouched.
    m_comboList = new CXComboListView(this, cell->choices, cell->selectedChoice, cell->dropDownHeight,
                                      [this, row, column](int choice) {
                                          // The pop-up goes once its event has been handled.
                                          CXComboListView* list = m_comboList;
                                          m_comboList = nullptr;
                                          if (list != nullptr)
                                              CallAfter([list]() { list->Destroy(); });
                                          if (choice >= 0)
                                              m_model.HandleComboChoice(row, column, choice);
                                      });
    m_comboList->ShowBelow(screen);
}

void CXListCtrlView::CloseComboList()
{
    if (m_comboList != nullptr)
    {
        // A synthesised Escape finishes the drop-down through its usual path, so the callback
        // clears m_comboList and queues the destruction.
        wxKeyEvent escape(wxEVT_KEY_DOWN);
        escape.m_keyCode = WXK_ESCAPE;
        m_comboList->HandleKey(escape);
    }
}
