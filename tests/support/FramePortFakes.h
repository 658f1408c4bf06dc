/*
 * Each fake implements one frame port by writing what the frame passes into public fields and
 * reading them back through its getters, so a test can set the starting state (tray availability,
 * window rect, active pane, work area) before the frame acts and check the fields afterwards. The
 * fakes share no state and do not call one another. Getters never create entries: missing panes,
 * rows and timers come back as empty values, null or absent keys.
 */
#pragma once

// Recording stand-ins for the main frame's ports, for tests of the frame's decisions without a
// window: what the frame asked of its window, status bar, tray icon, timers, item list and
// notifier, and what was posted to it.

#include "foundation/messaging/IFrameMessagePort.h"
#include "ui/core/common/ITimerDriver.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/IItemListPort.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/ITrayIconPort.h"
#include "ui/core/shell/ITaskbarNotifierPort.h"

#include <map>
#include <string>
#include <vector>

namespace quenlark::test
{

// ShowNormal clears minimized, but Minimize leaves visible as it is and Hide leaves minimized as
// it is, so the window can report visible and minimized at once; it starts visible and not
// minimized.
class FakeWindow final : public IFrameWindowPort
{
public:
    // The title is kept as a std::string so tests compare plain strings; GetTitle builds a fresh
    // CUtf8String from it on every call.
    void SetTitle(const CUtf8String& value) override { title = value.GetString(); }
    CUtf8String GetTitle() const override { return title.c_str(); }
    void ShowNormal() override
    {
        visible = true;
        minimized = false;
    }
    void Minimize() override { minimized = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    bool IsMinimized() const override { return minimized; }
    CWindowRect GetNormalRect() const override { return rect; }
    void SetNormalRect(const CWindowRect& value) override { rect = value; }
    // Each call replaces the whole selector list rather than appending, so the field holds only
    // the labels of the last fill.
    void FillListSelector(const std::vector<CUtf8String>& labels) override
    {
        listSelector.clear();
        for (const CUtf8String& label : labels)
            listSelector.emplace_back(label.GetString());
    }
    // Ids are recorded in call order, and removing the same command twice leaves it listed twice.
    void RemoveMenuCommand(unsigned id) override { removedCommands.push_back(id); }

    std::string title;
    bool visible = true;
    bool minimized = false;
    CWindowRect rect{10, 20, 800, 600};
    std::vector<std::string> listSelector;
    std::vector<unsigned> removedCommands;
};

class FakeStatusBar final : public IStatusBarPort
{
public:
    // Setting a pane again overwrites its text; GetPaneText uses find rather than operator[]
    // because it is const, and returns an empty CUtf8String for a pane never set.
    void SetPaneText(int pane, const CUtf8String& text) override { panes[pane] = text.GetString(); }
    CUtf8String GetPaneText(int pane) const override
    {
        const auto found = panes.find(pane);
        return found == panes.end() ? CUtf8String() : CUtf8String(found->second.c_str());
    }
    // repaints counts only the calls for which state.Set returns true.
    void SetStateImage(int index) override
    {
        if (state.Set(index))
            ++repaints;
    }
    int GetStateImage() const override { return state.Get(); }

    std::map<int, std::string> panes;
    CStateImage state;
    int repaints = 0;
};

class FakeTray final : public ITrayIconPort
{
public:
    bool IsAvailable() const override { return available; }
    // AddIcon succeeds only after a test has set available; with the default false it returns
    // false and shown stays false.
    bool AddIcon() override
    {
        shown = available;
        return shown;
    }
    // Returns whether an icon was shown before the call, so a second RemoveIcon returns false.
    bool RemoveIcon() override
    {
        const bool was = shown;
        shown = false;
        return was;
    }
    bool IsShown() const override { return shown; }

    bool available = false;
    bool shown = false;
};

class FakeTimerDriver final : public ITimerDriver
{
public:
    // Start always succeeds. Restarting an armed id replaces its interval, and Stop on an id that
    // is not armed does nothing, so armed holds exactly the running timers.
    bool Start(unsigned id, unsigned long milliseconds) override
    {
        armed[id] = milliseconds;
        return true;
    }
    void Stop(unsigned id) override { armed.erase(id); }

    std::map<unsigned, unsigned long> armed;
};

class FakeItemList final : public IItemListPort
{
public:
    void SetColumns(const std::vector<CListColumn>& value) override { columns = value; }
    // Selection goes back to -1 because an old index may now point at another row or past the end.
    void SetRows(std::vector<CItemRow> value) override
    {
        rows = std::move(value);
        selected = -1;
    }
    void ClearRows() override { SetRows({}); }
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    // The shared bounds check: with 3 rows, index 3 or -1 gives nullptr, and UpdateRow, DeleteRow
    // and SelectRow then return false without changing anything.
    const CItemRow* GetRow(int index) const override
    {
        return index >= 0 && index < GetRowCount() ? &rows[static_cast<std::size_t>(index)] : nullptr;
    }
    bool UpdateRow(int index, const CItemRow& row) override
    {
        if (GetRow(index) == nullptr)
            return false;
        rows[static_cast<std::size_t>(index)] = row;
        return true;
    }
    bool DeleteRow(int index) override
    {
        if (GetRow(index) == nullptr)
            return false;
        // Erasing shifts every later row down by one index.
        rows.erase(rows.begin() + index);
        return true;
    }
    int GetSelectedRow() const override { return selected; }
    bool SelectRow(int index) override
    {
        if (GetRow(index) == nullptr)
            return false;
        selected = index;
        return true;
    }
    bool IsActivePane() const override { return active; }

    std::vector<CListColumn> columns;
    std::vector<CItemRow> rows;
    int selected = -1;
    bool active = false;
};

// The numbers of the messages posted to the frame, in order.
class RecordingFramePosts final : public IFrameMessagePort
{
public:
    using IFrameMessagePort::Post;
    // Only the message number is kept; the other arguments are dropped and the post always
    // succeeds. The using-declaration keeps the base class's other Post overloads callable beside
    // this override.
    bool Post(unsigned message, std::intptr_t, const CUtf8String&) override
    {
        posted.push_back(message);
        return true;
    }
    std::vector<unsigned> posted;
};

// The notifier's pop-up on a 1280 x 800 screen without a taskbar: where it was moved, whether it
// is shown, and its armed timers by number.
class FakeNotifierWindow final : public ITaskbarNotifierPort
{
public:
    // Used both for each moved-to position and for the last width and height.
    struct Point
    {
        int x;
        int y;
        bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    };

    CNotifierRect GetWorkArea() const override { return work; }
    CNotifierRect GetScreenArea() const override { return screen; }
    void ShowWindow() override { visible = true; }
    void HideWindow() override { visible = false; }
    // Each move is appended in order, while size keeps only the latest dimensions.
    void MoveWindow(int x, int y, int width, int height) override
    {
        moves.push_back(Point{x, y});
        size = Point{width, height};
    }
    void Redraw() override { ++redraws; }
    // Starting an id that is already armed replaces its interval.
    void StartTimer(unsigned id, int milliseconds) override { timers[id] = milliseconds; }
    void StopTimer(unsigned id) override { timers.erase(id); }

    CNotifierRect work{0, 0, 1280, 800};
    CNotifierRect screen{0, 0, 1280, 800};
    bool visible = false;
    std::vector<Point> moves;
    Point size{0, 0};
    int redraws = 0;
    std::map<unsigned, int> timers;
};

} // namespace quenlark::test
