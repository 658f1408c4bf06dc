#pragma once

// The report list of the Download Manager and BitTorrent windows, without a toolkit: rows of cell
// records (text, colours, image, check box, progress bar, drop-down choice, tool tip), the header
// images that show whether every box of a check-box column is set, and what clicks do. A view
// (ui/wx/downloads/CXListCtrlView) draws the records and is told which cells changed, so a timer tick that
// touches a few cells repaints only those; the parent window hears of clicks through IXListNotify.
//
// Out-of-range rows and columns make every operation do nothing and return false, -1 or an empty
// text.

#include "downloads/CListItemData.h"
#include "foundation/text/CUtf8String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A cell colour: one of the system's two list colours (read when the cell is drawn, so a theme
// change shows at once) or a fixed value.
struct CXListColour
{
    enum Kind : std::uint8_t
    {
        WindowText,
        Window,
        Rgb,
    };
    Kind kind = WindowText;
    std::uint32_t rgb = 0; // 0xRRGGBB when kind is Rgb

    static CXListColour FromRgb(std::uint32_t value) { return CXListColour{Rgb, value}; }
    bool operator==(const CXListColour&) const = default;
};

struct CXListCell
{
    CUtf8String text;
    bool enabled = true; // only cell 0's counts: false greys the row and swallows clicks on it
    bool bold = false;   // reserved
    int image = -1;      // index into the list's row images; -1 none
    CUtf8String toolTip;
    bool combo = false; // the cell offers a drop-down choice
    std::vector<CUtf8String> choices;
    int dropDownHeight = 10; // visible entries of the drop-down
    int selectedChoice = 0;
    CXListColour textColour{CXListColour::WindowText};
    CXListColour backColour{CXListColour::Window};
    bool progress = false; // drawn as a progress bar
    int progressValue = 0; // 0 to 100
    // The bar's text with the value as its one number ("%d"); empty means "%d%%".
    CUtf8String progressText;
    bool showProgressText = true;
    int check = -1; // -1 no check box, 0 clear, 1 set
};

enum class CXListAlign
{
    Left,
    Centre,
    Right,
};

struct CXListColumn
{
    CUtf8String heading;
    int width = 0;
    CXListAlign align = CXListAlign::Left;
    int headerImage = -1; // kHeaderImage*, or -1 for none
};

// What the view is told. Calls that come while updates are locked are folded into one
// OnXListRowsChanged when the lock ends.
class IXListView
{
public:
    virtual ~IXListView() = default;
    virtual void OnXListColumnsChanged() = 0;
    // Rows were inserted, deleted or reordered: everything may have moved.
    virtual void OnXListRowsChanged() = 0;
    virtual void OnXListRowChanged(int row) = 0;
    virtual void OnXListCellChanged(int row, int column) = 0;
    virtual void OnXListHeaderChanged(int column) = 0;
    virtual void OnXListSelectionChanged(int row) = 0;
    // A click on a drop-down cell: the view opens the choices under it.
    virtual void OpenXListComboList(int row, int column) = 0;
};

// What the parent window hears (the list notifications and the registered check-box message).
class IXListNotify
{
public:
    virtual ~IXListNotify() = default;
    // A click toggled the check box of the cell.
    virtual void OnXListCheckBoxClicked(int row, int column) {}
    // A drop-down cell took a new choice.
    virtual void OnXListComboSelection(int row, int column) {}
    virtual void OnXListColumnClick(int column) {}
    virtual void OnXListClick(int row) {}
    virtual void OnXListDoubleClick(int row) {}
    virtual void OnXListRightClick(int row) {}
    virtual void OnXListItemChanged(int row) {}
};

class CXListCtrl
{
public:
    // The header images (one strip of three 16 x 16 images).
    static constexpr int kHeaderImageNone = 0;
    static constexpr int kHeaderImageUnchecked = 1;
    static constexpr int kHeaderImageChecked = 2;
    static constexpr unsigned kMaxToolTipCharacters = 80;
    // What the view shows in place of the rows of an empty list.
    static CUtf8String GetEmptyText();

    CXListCtrl() = default;
    CXListCtrl(const CXListCtrl&) = delete;
    CXListCtrl& operator=(const CXListCtrl&) = delete;

    // Neither is owned; either may be null.
    void SetView(IXListView* view) { m_view = view; }
    void SetNotify(IXListNotify* notify) { m_notify = notify; }

    // Columns.
    int InsertColumn(int column, const CUtf8String& heading, CXListAlign align, int width);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CXListColumn* GetColumn(int column) const;
    bool SetColumnWidth(int column, int width);
    // -1 when out of range or none.
    int GetHeaderImage(int column) const;
    bool SetHeaderImage(int column, int image);
    bool IsCheckBoxColumn(int column) const;

    // Rows: the index of the new row, or -1. A row index past the end appends.
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    int InsertItem(int row, const CUtf8String& text);
    // The colours and no image for cell 0; the other cells keep the defaults.
    int InsertItemColored(int row, const CUtf8String& text, const CXListColour& textColour,
                          const CXListColour& backColour);
    bool DeleteItem(int row);
    void DeleteAllItems();

    // Cells.
    const CXListCell* GetCell(int row, int column) const;
    CUtf8String GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const CUtf8String& text);
    bool SetItemText(int row, int column, const CUtf8String& text, const CXListColour& textColour,
                     const CXListColour& backColour);
    int GetItemImage(int row, int column) const;
    bool SetItemImage(int row, int column, int image);
    // A check-box column's header shows the checked image once every row's box is set.
    bool SetCheck(int row, int column, int state);
    int GetCheck(int row, int column) const;
    int CountChecked(int column) const;
    bool GetEnabled(int row) const;
    bool SetEnabled(int row, bool enabled);
    // The row's own data, owned by the row.
    CListItemData* GetItemDataAt(int row) const;
    bool SetItemDataAt(int row, std::unique_ptr<CListItemData> data);
    bool SetProgress(int row, int column, bool showText, const CUtf8String& text = CUtf8String());
    // Clamped to 0..100.
    bool UpdateProgress(int row, int column, int value);
    bool DeleteProgress(int row, int column);
    // Enabling stores the choices, the drop-down height and the selection (an index outside the
    // choices becomes 0); the cell then shows the selected choice.
    bool SetComboBox(int row, int column, bool enable, const std::vector<CUtf8String>& choices,
                     int dropDownHeight, int selected);
    bool SetToolTip(int row, int column, const CUtf8String& text);
    // The cell's tip in lines of at most kMaxToolTipCharacters (a failure's whole reason, never cut
    // short); empty for none.
    CUtf8String GetToolTip(int row, int column) const;
    void DeleteAllToolTips();
    // The bar's text for the cell's value.
    static CUtf8String FormatProgressText(const CXListCell& cell);

    // Selection (one row; -1 none). With track-select the row under the mouse becomes the
    // selection.
    void SetTrackSelect(bool track) { m_trackSelect = track; }
    bool IsTrackSelect() const { return m_trackSelect; }
    int GetSelectedItem() const { return m_selected; }
    bool SetSelectedItem(int row);
    // Moves the selection one row up.
    bool SelectPreviousItem();

    // Reorders the rows (stable); `before` compares two rows by index. Row data and the selection
    // move with their rows.
    void SortItems(const std::function<bool(int first, int second)>& before);

    // Folds the view's updates into one until the matching UnlockUpdates.
    void LockUpdates() { ++m_lockCount; }
    void UnlockUpdates();

    // What the view reports (row and column -1 when the point holds none).
    void HandleLeftClick(int row, int column);
    void HandleDoubleClick(int row);
    void HandleRightClick(int row);
    // The mouse rests over the row (-1: none).
    void HandleHover(int row);
    // A click on a check-box column's heading flips its image and every box of the column; then
    // the parent hears of the column click (it may sort).
    void HandleHeaderClick(int column);
    // The drop-down of the cell was closed on a choice.
    void HandleComboChoice(int row, int column, int choice);

private:
    struct Row
    {
        std::vector<CXListCell> cells;
        std::unique_ptr<CListItemData> data;
    };

    CXListCell* CellAt(int row, int column);
    bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
    int InsertRow(int row, Row&& record);
    // The check-box column's header follows its boxes: checked once every row's box is set.
    void UpdateCheckHeader(int column);
    void CellChanged(int row, int column);
    void RowsChanged();

    std::vector<CXListColumn> m_columns;
    std::vector<Row> m_rows;
    int m_selected = -1;
    bool m_trackSelect = false;
    int m_lockCount = 0;
    bool m_changedWhileLocked = false;
    IXListView* m_view = nullptr;
    IXListNotify* m_notify = nullptr;
};
