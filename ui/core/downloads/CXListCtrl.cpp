/*
 * Keeps the report list's model: columns, rows whose cells run parallel to the columns, the
 * selection, and each cell's text, colours, image, checkbox, progress bar, drop-down choices and
 * tool tip. Mutators check the row and column and report real changes through CellChanged or
 * RowsChanged. These either tell the view at once or, while updates are locked, only set a flag
 * that the last UnlockUpdates turns into one whole-list change. The Handle methods turn mouse
 * input into model changes and then tell the notification listener.
 */
#include "ui/core/downloads/CXListCtrl.h"

#include "settings/StringTable.h"

#include <algorithm>
#include <numeric>

namespace
{

// UTF-8 continuation bytes have the bit pattern 10xxxxxx; every other byte starts a character.
bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The first `characters` characters of a UTF-8 text.
CUtf8String FirstCharacters(const CUtf8String& text, unsigned characters)
{
    // Each count moves past one lead byte and its continuation bytes, so the cut never splits a
    // character.
    unsigned end = 0;
    for (unsigned counted = 0; end < text.GetLength() && counted < characters; ++counted)
    {
        ++end;
        while (end < text.GetLength() && IsContinuationByte(text.GetAt(end)))
            ++end;
    }
    return CUtf8String(text.GetString(), 0, end);
}

unsigned CountCharacters(const std::string& text)
{
    unsigned count = 0;
    for (const char c : text)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

// The text in lines of at most `width` characters, broken at blanks; a word longer than a line is
// broken on a character boundary. Nothing of the text is lost.
CUtf8String WrapLines(const CUtf8String& text, unsigned width)
{
    std::string out;
    unsigned lineLength = 0;
    const auto newLine = [&]() {
        out += '\n';
        lineLength = 0;
    };
    std::string word;
    const auto putWord = [&]() {
        while (!word.empty())
        {
            const unsigned length = CountCharacters(word);
            // The word is joined to the current line with a blank only if it fits whole; otherwise
            // a started line is closed first. An empty word does nothing, so runs of blanks
            // collapse into one.
            if (lineLength > 0 && lineLength + 1 + length <= width)
            {
                out += ' ';
                ++lineLength;
            }
            else if (lineLength > 0)
                newLine();
            if (length <= width)
            {
                out += word;
                lineLength += length;
                word.clear();
                return;
            }
            // A word longer than the line fills a whole line; the loop then continues with the
            // rest of the word. Example with width 6: "abcdefgh ij" becomes "abcdef\ngh ij".
            const CUtf8String piece = FirstCharacters(CUtf8String(word.c_str()), width);
            out += piece.GetString();
            word.erase(0, piece.GetLength());
            lineLength = width;
        }
    };
    for (const char* c = text.GetString(); *c != '\0'; ++c)
    {
        if (*c == ' ' || *c == '\n')
        {
            putWord();
            // Each newline in the text ends the line, so two newlines in a row leave an empty
            // line.
            if (*c == '\n')
                newLine();
        }
        else
            word += *c;
    }
    putWord();
    return CUtf8String(out.c_str());
}

} // namespace

// Columns ----------------------------------------------------------------------------------------

int CXListCtrl::InsertColumn(int column, const CUtf8String& heading, CXListAlign align, int width)
{
    if (column < 0)
        return -1;
    // A column past the end is appended. Each row gets an empty cell at the same index, so every
    // row keeps one cell per column.
    column = std::min(column, GetColumnCount());
    m_columns.insert(m_columns.begin() + column, CXListColumn{heading, width, align, -1});
    for (Row& row : m_rows)
        row.cells.insert(row.cells.begin() + column, CXListCell());
    if (m_view != nullptr)
        m_view->OnXListColumnsChanged();
    return column;
}

bool CXListCtrl::DeleteColumn(int column)
{
    if (GetColumn(column) == nullptr)
        return false;
    m_columns.erase(m_columns.begin() + column);
    for (Row& row : m_rows)
        row.cells.erase(row.cells.begin() + column);
    if (m_view != nullptr)
        m_view->OnXListColumnsChanged();
    return true;
}

const CXListColumn* CXListCtrl::GetColumn(int column) const
{
    return column >= 0 && column < GetColumnCount() ? &m_columns[static_cast<std::size_t>(column)] : nullptr;
}

bool CXListCtrl::SetColumnWidth(int column, int width)
{
    if (GetColumn(column) == nullptr)
        return false;
    // A negative width is stored as 0.
    m_columns[static_cast<std::size_t>(column)].width = std::max(0, width);
    if (m_view != nullptr)
        m_view->OnXListColumnsChanged();
    return true;
}

int CXListCtrl::GetHeaderImage(int column) const
{
    const CXListColumn* entry = GetColumn(column);
    return entry != nullptr ? entry->headerImage : -1;
}

bool CXListCtrl::SetHeaderImage(int column, int image)
{
    if (GetColumn(column) == nullptr)
        return false;
    int& current = m_columns[static_cast<std::size_t>(column)].headerImage;
    if (current != image)
    {
        current = image;
        if (m_view != nullptr)
            m_view->OnXListHeaderChanged(column);
    }
    return true;
}

bool CXListCtrl::IsCheckBoxColumn(int column) const
{
    const int image = GetHeaderImage(column);
    // Only those two header images mark a column as a checkbox column; every other image, and -1
    // for a missing column, does not.
    return image == kHeaderImageUnchecked || image == kHeaderImageChecked;
}

// Rows -------------------------------------------------------------------------------------------

int CXListCtrl::InsertRow(int row, Row&& record)
{
    if (row < 0)
        return -1;
    row = std::min(row, GetItemCount());
    m_rows.insert(m_rows.begin() + row, std::move(record));
    // The selected row shifts with the insertion: if row 3 is selected and a row is inserted at 2,
    // the selection becomes 4.
    if (m_selected >= row)
        ++m_selected;
    RowsChanged();
    return row;
}

int CXListCtrl::InsertItem(int row, const CUtf8String& text)
{
    return InsertItemColored(row, text, CXListColour{CXListColour::WindowText},
                             CXListColour{CXListColour::Window});
}

int CXListCtrl::InsertItemColored(int row, const CUtf8String& text, const CXListColour& textColour,
                                  const CXListColour& backColour)
{
    // The first column holds the row's text, so a list without columns takes no items.
    if (m_columns.empty())
        return -1;
    Row record;
    record.cells.resize(m_columns.size());
    record.cells[0].text = text;
    record.cells[0].textColour = textColour;
    record.cells[0].backColour = backColour;
    return InsertRow(row, std::move(record));
}

bool CXListCtrl::DeleteItem(int row)
{
    if (!IsRow(row))
        return false;
    m_rows.erase(m_rows.begin() + row);
    // Deleting the selected row clears the selection; deleting a row above it moves the selection
    // up by one.
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    RowsChanged();
    return true;
}

void CXListCtrl::DeleteAllItems()
{
    m_rows.clear();
    m_selected = -1;
    RowsChanged();
}

// Cells ------------------------------------------------------------------------------------------

CXListCell* CXListCtrl::CellAt(int row, int column)
{
    if (!IsRow(row) || column < 0 || column >= GetColumnCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

const CXListCell* CXListCtrl::GetCell(int row, int column) const
{
    // CellAt only looks the cell up and changes nothing, so the const version reuses it and
    // returns the pointer as const.
    return const_cast<CXListCtrl*>(this)->CellAt(row, column);
}

CUtf8String CXListCtrl::GetItemText(int row, int column) const
{
    const CXListCell* cell = GetCell(row, column);
    return cell != nullptr ? cell->text : CUtf8String();
}

bool CXListCtrl::SetItemText(int row, int column, const CUtf8String& text)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    // This overload keeps the cell's current colours.
    return SetItemText(row, column, text, cell->textColour, cell->backColour);
}

bool CXListCtrl::SetItemText(int row, int column, const CUtf8String& text, const CXListColour& textColour,
                             const CXListColour& backColour)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    // A timer rewrites whole rows every tick: only a real change is drawn again.
    if (cell->text.Equals(text) && cell->textColour == textColour && cell->backColour == backColour)
        return true;
    cell->text = text;
    cell->textColour = textColour;
    cell->backColour = backColour;
    CellChanged(row, column);
    return true;
}

int CXListCtrl::GetItemImage(int row, int column) const
{
    const CXListCell* cell = GetCell(row, column);
    return cell != nullptr ? cell->image : -1;
}

bool CXListCtrl::SetItemImage(int row, int column, int image)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    if (cell->image != image)
    {
        cell->image = image;
        CellChanged(row, column);
    }
    return true;
}

bool CXListCtrl::SetCheck(int row, int column, int state)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    if (cell->check != state)
    {
        cell->check = state;
        CellChanged(row, column);
    }
    // The header is brought in line even when the cell's state did not change.
    UpdateCheckHeader(column);
    return true;
}

int CXListCtrl::GetCheck(int row, int column) const
{
    const CXListCell* cell = GetCell(row, column);
    return cell != nullptr ? cell->check : -1;
}

int CXListCtrl::CountChecked(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [column](const Row& row) {
        // Only state 1 counts as checked; 0 is unchecked and -1 is a cell without a checkbox.
        return row.cells[static_cast<std::size_t>(column)].check == 1;
    }));
}

void CXListCtrl::UpdateCheckHeader(int column)
{
    if (!IsCheckBoxColumn(column))
        return;
    // The header shows checked only when every row is checked, so a single row without a checkbox
    // keeps it unchecked. A list with no rows counts as all checked.
    const bool all = CountChecked(column) == GetItemCount();
    SetHeaderImage(column, all ? kHeaderImageChecked : kHeaderImageUnchecked);
}

bool CXListCtrl::GetEnabled(int row) const
{
    const CXListCell* cell = GetCell(row, 0);
    return cell != nullptr && cell->enabled;
}

bool CXListCtrl::SetEnabled(int row, bool enabled)
{
    // Whether a row is enabled is stored in its first cell.
    CXListCell* cell = CellAt(row, 0);
    if (cell == nullptr)
        return false;
    if (cell->enabled != enabled)
    {
        cell->enabled = enabled;
        if (m_lockCount > 0)
            m_changedWhileLocked = true;
        else if (m_view != nullptr)
            m_view->OnXListRowChanged(row);
    }
    return true;
}

CListItemData* CXListCtrl::GetItemDataAt(int row) const
{
    return IsRow(row) ? m_rows[static_cast<std::size_t>(row)].data.get() : nullptr;
}

bool CXListCtrl::SetItemDataAt(int row, std::unique_ptr<CListItemData> data)
{
    if (!IsRow(row))
        return false;
    m_rows[static_cast<std::size_t>(row)].data = std::move(data);
    return true;
}

bool CXListCtrl::SetProgress(int row, int column, bool showText, const CUtf8String& text)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    cell->progress = true;
    // A new progress bar always starts at 0.
    cell->progressValue = 0;
    cell->showProgressText = showText;
    cell->progressText = text;
    CellChanged(row, column);
    return true;
}

bool CXListCtrl::UpdateProgress(int row, int column, int value)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    // Out-of-range values are pinned, so 150 shows as 100 and -5 as 0.
    value = std::clamp(value, 0, 100);
    if (cell->progressValue != value)
    {
        cell->progressValue = value;
        CellChanged(row, column);
    }
    return true;
}

bool CXListCtrl::DeleteProgress(int row, int column)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    if (cell->progress)
    {
        cell->progress = false;
        CellChanged(row, column);
    }
    return true;
}

bool CXListCtrl::SetComboBox(int row, int column, bool enable, const std::vector<CUtf8String>& choices,
                             int dropDownHeight, int selected)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    cell->combo = enable;
    if (enable)
    {
        cell->choices = choices;
        cell->dropDownHeight = dropDownHeight;
        // A choice index outside the list falls back to the first choice. Turning the drop-down
        // off keeps the old choices and text.
        cell->selectedChoice = selected >= 0 && selected < static_cast<int>(choices.size()) ? selected : 0;
        if (!choices.empty())
            cell->text = choices[static_cast<std::size_t>(cell->selectedChoice)];
    }
    CellChanged(row, column);
    return true;
}

bool CXListCtrl::SetToolTip(int row, int column, const CUtf8String& text)
{
    CXListCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return false;
    // Tool tips are not drawn in the cell, so the view is not told.
    cell->toolTip = text;
    return true;
}

CUtf8String CXListCtrl::GetToolTip(int row, int column) const
{
    const CXListCell* cell = GetCell(row, column);
    // Wrapping happens each time the tip is read; the stored text stays as it was set.
    return cell != nullptr ? WrapLines(cell->toolTip, kMaxToolTipCharacters) : CUtf8String();
}

void CXListCtrl::DeleteAllToolTips()
{
    for (Row& row : m_rows)
    {
        for (CXListCell& cell : row.cells)
            cell.toolTip.Empty();
    }
}

CUtf8String CXListCtrl::FormatProgressText(const CXListCell& cell)
{
    // The format is the caller's text: only its "%d" and "%%" are replaced, so no other directive
    // ever reaches a formatter.
    const CUtf8String& format = cell.progressText.IsEmpty() ? CUtf8String("%d%%") : cell.progressText;
    CUtf8String number;
    number.Format("%d", cell.progressValue);
    CUtf8String out;
    bool numberPlaced = false;
    for (unsigned i = 0; i < format.GetLength(); ++i)
    {
        const char c = format.GetAt(i);
        if (c == '%' && i + 1 < format.GetLength())
        {
            const char next = format.GetAt(i + 1);
            if (next == '%')
            {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !numberPlaced)
            {
                out += number;
                numberPlaced = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Selection and order ----------------------------------------------------------------------------

bool CXListCtrl::SetSelectedItem(int row)
{
    // -1 is accepted and clears the selection.
    if (row != -1 && !IsRow(row))
        return false;
    if (m_selected != row)
    {
        m_selected = row;
        // While updates are locked, the change is not reported and does not set
        // m_changedWhileLocked.
        if (m_view != nullptr && m_lockCount == 0)
            m_view->OnXListSelectionChanged(row);
    }
    return true;
}

bool CXListCtrl::SelectPreviousItem()
{
    // False when nothing is selected or the first row is.
    return m_selected > 0 && SetSelectedItem(m_selected - 1);
}

void CXListCtrl::SortItems(const std::function<bool(int first, int second)>& before)
{
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // The comparator gets row indices from before the sort. The stable sort keeps equal rows in
    // their previous order.
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    int selected = -1;
    for (std::size_t position = 0; position < order.size(); ++position)
    {
        // The selection follows its row: with row 0 selected and order 2, 0, 1, the selection
        // becomes 1.
        if (order[position] == m_selected)
            selected = static_cast<int>(position);
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[position])]));
    }
    m_rows = std::move(sorted);
    m_selected = selected;
    RowsChanged();
}

// Updates ----------------------------------------------------------------------------------------

void CXListCtrl::UnlockUpdates()
{
    if (m_lockCount == 0)
        return;
    // Locks nest through the counter, and only the outermost unlock reports. Whatever changed, it
    // reports one change of all rows. An unlock without a matching lock is ignored.
    if (--m_lockCount == 0 && m_changedWhileLocked)
    {
        m_changedWhileLocked = false;
        if (m_view != nullptr)
            m_view->OnXListRowsChanged();
    }
}

void CXListCtrl::CellChanged(int row, int column)
{
    if (m_lockCount > 0)
        m_changedWhileLocked = true;
    else if (m_view != nullptr)
        m_view->OnXListCellChanged(row, column);
}

void CXListCtrl::RowsChanged()
{
    if (m_lockCount > 0)
        m_changedWhileLocked = true;
    else if (m_view != nullptr)
        m_view->OnXListRowsChanged();
}

// Input ------------------------------------------------------------------------------------------

void CXListCtrl::HandleLeftClick(int row, int column)
{
    if (!IsRow(row))
        return;
    // A disabled row does nothing on a left click: no check toggle, no selection and no
    // notification.
    if (!GetEnabled(row))
        return; // a greyed row ignores the click, selection included
    CXListCell* cell = CellAt(row, column);
    if (cell != nullptr && cell->check >= 0)
    {
        // A cell has a checkbox when check is 0 or 1; the click flips it. The listener hears of it
        // before the header is brought in line.
        cell->check = cell->check == 0 ? 1 : 0;
        CellChanged(row, column);
        if (m_notify != nullptr)
            m_notify->OnXListCheckBoxClicked(row, column);
        UpdateCheckHeader(column);
    }
    SetSelectedItem(row);
    // The drop-down opens only for a combo cell that has choices, and only when a view is attached
    // to open it.
    if (cell != nullptr && cell->combo && !cell->choices.empty() && m_view != nullptr)
        m_view->OpenXListComboList(row, column);
    if (m_notify != nullptr)
        m_notify->OnXListClick(row);
}

void CXListCtrl::HandleDoubleClick(int row)
{
    if (IsRow(row) && !GetEnabled(row))
        return;
    if (IsRow(row))
        SetSelectedItem(row);
    // A click outside the rows is passed on as -1; a disabled row swallows the double-click.
    if (m_notify != nullptr)
        m_notify->OnXListDoubleClick(IsRow(row) ? row : -1);
}

void CXListCtrl::HandleRightClick(int row)
{
    // A disabled row is not selected, but the listener still hears the right click.
    if (IsRow(row) && GetEnabled(row))
        SetSelectedItem(row);
    if (m_notify != nullptr)
        m_notify->OnXListRightClick(IsRow(row) ? row : -1);
}

void CXListCtrl::HandleHover(int row)
{
    // Hover selects only when track selection is on.
    if (m_trackSelect && IsRow(row) && GetEnabled(row))
        SetSelectedItem(row);
}

void CXListCtrl::HandleHeaderClick(int column)
{
    if (IsCheckBoxColumn(column))
    {
        // The header's current image decides the direction: unchecked checks every checkbox in the
        // column, checked clears them all.
        const bool checkAll = GetHeaderImage(column) == kHeaderImageUnchecked;
        SetHeaderImage(column, checkAll ? kHeaderImageChecked : kHeaderImageUnchecked);
        // The lock gathers the cell changes into one whole-list change at the unlock. Cells
        // written directly here set the flag themselves, and cells without a checkbox are skipped.
        LockUpdates();
        for (int row = 0; row < GetItemCount(); ++row)
        {
            CXListCell* cell = CellAt(row, column);
            if (cell->check >= 0 && cell->check != (checkAll ? 1 : 0))
            {
                cell->check = checkAll ? 1 : 0;
                m_changedWhileLocked = true;
            }
        }
        UnlockUpdates();
    }
    // Any header click on a valid column is passed on, checkbox column or not.
    if (m_notify != nullptr && column >= 0 && column < GetColumnCount())
        m_notify->OnXListColumnClick(column);
}

void CXListCtrl::HandleComboChoice(int row, int column, int choice)
{
    CXListCell* cell = CellAt(row, column);
    // Choices outside the cell's list, and cells that are not drop-downs, are ignored.
    if (cell == nullptr || !cell->combo || choice < 0 || choice >= static_cast<int>(cell->choices.size()))
        return;
    cell->selectedChoice = choice;
    cell->text = cell->choices[static_cast<std::size_t>(choice)];
    CellChanged(row, column);
    if (m_notify != nullptr)
        m_notify->OnXListComboSelection(row, column);
}

CUtf8String CXListCtrl::GetEmptyText()
{
    return LoadResourceString(kIdsListEmpty);
}
