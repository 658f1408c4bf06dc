#pragma once

// The report list on the screen: a wxGrid over the cell records of a CXListCtrl. One renderer draws
// every cell from its record (colours, image, check box, progress bar); the column headings are
// drawn with CXHeaderCtrl's look; a changed cell is invalidated alone, so a timer tick that rewrites
// a few progress cells of a thousand rows repaints only those cells, in one paint. The grid suits
// this better than a list control: wxGTK's list control has no owner drawing of cells, while the
// grid's renderers draw each cell and its refresh takes a single cell.
//
// Clicks, the header click, the tool tips and the empty-list text are the model's; this class
// only forwards the toolkit's events and draws.

#include "ui/core/downloads/CXHeaderCtrl.h"
#include "ui/core/downloads/CXListCtrl.h"

#include <wx/grid.h>
#include <wx/imaglist.h>

#include <memory>

class CXComboListView;

class CXListCtrlView final : public wxGrid, public IXListView
{
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kHeaderHeight = 24;
    // The smallest a list is laid out (device-independent pixels): a header and a few rows.
    static constexpr int kMinListWidth = 200;
    static constexpr int kMinListHeight = 100;
    // Where the empty-list text starts below the header.
    static constexpr int kEmptyTextTop = 10;

    // The model must outlive the view.
    CXListCtrlView(wxWindow* parent, wxWindowID id, CXListCtrl& model);
    ~CXListCtrlView() override;

    // Row images and the header's images (0 none, 1 unchecked box, 2 checked box).
    void SetRowImages(std::unique_ptr<wxImageList> images);
    void SetHeaderImages(std::unique_ptr<wxImageList> images);
    // Cells drawn since the view was made (for the tests and the benchmark).
    long GetDrawnCellCount() const { return m_drawnCells; }
    // Paints of the rows' window since the view was made.
    long GetGridWindowPaintCount() const { return m_gridWindowPaints; }
    // The drop-down of a combo cell while it is open, else null.
    CXComboListView* GetOpenComboList() const { return m_comboList; }
    // The tip the grid shows for the cell under a point of the grid window.
    wxString ToolTipAt(const wxPoint& position) const;
    // The width that shows the column's heading whole.
    int HeadingWidth(int column) const;
    // How much wider the columns together are than the rows' window shows (0 when they fit).
    int GetColumnsOverflow() const;

    void OnXListColumnsChanged() override;
    void OnXListRowsChanged() override;
    void OnXListRowChanged(int row) override;
    void OnXListCellChanged(int row, int column) override;
    void OnXListHeaderChanged(int column) override;
    void OnXListSelectionChanged(int row) override;
    void OpenXListComboList(int row, int column) override;

private:
    class CTable;
    class CCellRenderer;
    class CHeaderRenderer;
    class CAttrProvider;

    // The grid's rows and columns follow the model's counts.
    void SyncShape();
    // Where the parts of the column's heading go in its rectangle.
    CXHeaderItemLayout LayOutHeading(int column, const CXHeaderRect& item) const;
    void OnPaintGridWindow(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void CloseComboList();

    CXListCtrl& m_model;
    CTable* m_table = nullptr; // owned by the grid
    std::unique_ptr<wxImageList> m_rowImages;
    std::unique_ptr<wxImageList> m_headerImages;
    CXComboListView* m_comboList = nullptr;
    bool m_syncing = false;
    int m_fittedColumns = 0; // the columns whose widths were fitted to their headings
    long m_drawnCells = 0;
    long m_gridWindowPaints = 0;
    wxString m_toolTip;
};
