/*
 * Registers script commands that inspect and drive the download windows: the feed download manager
 * (CWxFeedDownloadCtrl) and the BitTorrent window (CWxTorrentCtrl). Each command finds its target
 * through CWxDownloadDialog::GetShown, taking the last entry as the innermost window. The dump
 * helpers walk every shown window and write its lists into one JSON text. When a list view is at
 * hand, each cell also gets its on-screen rectangle, measured from the top-level window. Wait
 * commands return Wait until their condition holds, and button presses are deferred with CallAfter
 * so that a modal window they open does not hold up the step.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/downloads/CXListCtrlView.h"
#include "ui/wx/testhook/ScriptControls.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/toplevel.h>

namespace
{

using Arguments = CScriptCommands::Arguments;

// Copies by the string's own length, so the result neither needs a terminating null nor stops at
// an embedded one.
std::string Text(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// The download window shown innermost, or null.
CWxDownloadDialog* Innermost()
{
    const std::vector<CWxDownloadDialog*>& shown = CWxDownloadDialog::GetShown();
    // GetShown lists windows outermost first, so the last entry is the innermost one; an empty
    // list gives null.
    return shown.empty() ? nullptr : shown.back();
}

// Whether every report list of the window has drawn itself since it was shown: a window just shown
// draws its lists a little after its buttons.
bool ListsDrawn(const wxWindow* window)
{
    // Recurses through the whole child tree, so a list nested in panels still counts. A window
    // with no CXListCtrlView anywhere reports true at once.
    for (const wxWindow* child : window->GetChildren())
    {
        const auto* view = dynamic_cast<const CXListCtrlView*>(child);
        if ((view != nullptr && view->GetGridWindowPaintCount() == 0) || !ListsDrawn(child))
            return false;
    }
    return true;
}

// The main list of the innermost download window, or null.
CXListCtrl* InnermostList()
{
    CWxDownloadDialog* window = Innermost();
    // Only the manager and BitTorrent kinds have a main list. Any other dialog, or no dialog,
    // gives null, and the list commands then wait or fail.
    if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(window))
        return &manager->GetCore().GetList();
    if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(window))
        return &torrents->GetCore().GetList();
    return nullptr;
}

const char* KindOf(CWxDownloadDialog* window)
{
    // Anything that is not a CWxTorrentCtrl counts as "manager", a null window included, since
    // dynamic_cast of null yields null.
    return dynamic_cast<CWxTorrentCtrl*>(window) != nullptr ? "torrent" : "manager";
}

// The list's rows and cells; with a view, each cell's rectangle in the window (x, y, width, height).
void WriteList(CJsonWriter& json, const CXListCtrl& list, CXListCtrlView* view = nullptr)
{
    // Shape of the object: "columns", then "emptyText", "selected" and "rows". Each row array
    // below holds one entry per column, in column order.
    json.BeginObject().Key("columns").BeginArray();
    for (int column = 0; column < list.GetColumnCount(); ++column)
        json.BeginObject()
            .Key("heading")
            .String(Text(list.GetColumn(column)->heading))
            .Key("headerImage")
            .Number(static_cast<std::int64_t>(list.GetHeaderImage(column)))
            // With a view: the column is narrower than its heading needs, which is cut short.
            .Key("clipped")
            .Bool(view != nullptr && view->GetColSize(column) < view->HeadingWidth(column))
            .EndObject();
    // What the view shows in place of the rows of an empty list.
    json.EndArray()
        .Key("emptyText")
        .String(list.GetItemCount() == 0 ? Text(CXListCtrl::GetEmptyText()) : std::string())
        .Key("selected")
        .Number(static_cast<std::int64_t>(list.GetSelectedItem()))
        .Key("rows")
        .BeginArray();
    for (int row = 0; row < list.GetItemCount(); ++row)
    {
        json.BeginObject().Key("cells").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
            json.String(Text(list.GetItemText(row, column)));
        // Only column 0's image is reported for a row.
        json.EndArray().Key("image").Number(static_cast<std::int64_t>(list.GetItemImage(row, 0)));
        json.Key("checks").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
            json.Number(static_cast<std::int64_t>(list.GetCheck(row, column)));
        json.EndArray().Key("bars").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
        {
            const CXListCell* cell = list.GetCell(row, column);
            // A cell without a progress bar writes -1, so a bar at 0 percent still reads as 0 and
            // stays distinct from no bar.
            json.Number(static_cast<std::int64_t>(cell->progress ? cell->progressValue : -1));
        }
        json.EndArray();
        if (view != nullptr)
        {
            // The grid window's offset inside the top-level window. Example: grid at screen (110,
            // 240) and top level at (100, 200) give origin (10, 40).
            const wxPoint origin =
                view->GetGridWindow()->GetScreenPosition() - wxGetTopLevelParent(view)->GetScreenPosition();
            json.Key("rects").BeginArray();
            for (int column = 0; column < list.GetColumnCount(); ++column)
            {
                wxRect rect = view->CellToRect(row, column);
                // CellToRect gives unscrolled grid coordinates; CalcScrolledPosition shifts them
                // by the scroll, and origin then makes them relative to the top-level window.
                // Example: a cell at (0, 60), scrolled down 20 pixels, with origin (10, 40), is
                // written at (10, 80).
                rect.SetPosition(view->CalcScrolledPosition(rect.GetPosition()) + origin);
                json.BeginArray()
                    .Number(static_cast<std::int64_t>(rect.x))
                    .Number(static_cast<std::int64_t>(rect.y))
                    .Number(static_cast<std::int64_t>(rect.width))
                    .Number(static_cast<std::int64_t>(rect.height))
                    .EndArray();
            }
            json.EndArray();
        }
        json.EndObject();
    }
    json.EndArray().EndObject();
}

std::string DumpWindows()
{
    CJsonWriter json;
    json.BeginObject().Key("windows").BeginArray();
    // Windows are written in GetShown order, outermost first.
    for (CWxDownloadDialog* window : CWxDownloadDialog::GetShown())
    {
        json.BeginObject()
            .Key("kind")
            .String(KindOf(window))
            .Key("title")
            .String(ToStdUtf8(window->GetTitle()));
        if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(window))
        {
            // Only the manager window reports whether its torrent button is visible.
            json.Key("torrentButton").Bool(manager->GetTorrentButton()->IsShown());
            json.Key("list");
            WriteList(json, manager->GetCore().GetList(), manager->GetListView());
        }
        else if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(window))
        {
            // The BitTorrent window adds its selected tab index and a second list, the details,
            // after the main list.
            json.Key("tab").Number(static_cast<std::int64_t>(torrents->GetCore().GetSelectedTab()));
            json.Key("list");
            WriteList(json, torrents->GetCore().GetList(), torrents->GetListView());
            json.Key("details");
            WriteList(json, torrents->GetCore().GetDetails(), torrents->GetDetailView());
        }
        WriteWindowTexts(json, *window);
        json.EndObject();
    }
    json.EndArray().EndObject();
    return json.GetText();
}

} // namespace

// The commands act on the innermost download window shown.
void RegisterDownloadScriptCommands(CScriptCommands& commands)
{
    // That window is shown innermost.
    commands.Register("wait downloads", [](CScriptContext&, const Arguments& arguments) {
        // The argument is compared with KindOf, so only "manager" and "torrent" can ever match.
        if (arguments.empty() || (arguments[0] != "manager" && arguments[0] != "torrent"))
            return CScriptResult::Fail("wait downloads manager or torrent");
        CWxDownloadDialog* window = Innermost();
        // Being in the shown list is not enough: the window must also report IsShown before the
        // wait ends.
        return window != nullptr && window->IsShown() && arguments[0] == KindOf(window)
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // The main list shows the text in that cell (its timer updates it).
    commands.Register("wait downloads list", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        long column = 0;
        if (arguments.size() < 3 || !ReadNumber(arguments[0], row) || !ReadNumber(arguments[1], column))
            return CScriptResult::Fail("usage: wait downloads list <row> <column> <text>");
        const CXListCtrl* list = InnermostList();
        // The comparison is exact. The wait keeps polling until the cell holds exactly the given
        // text.
        return list != nullptr && list->GetItemText(static_cast<int>(row), static_cast<int>(column))
                                      .Equals(arguments[2].c_str())
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // Every shown download window's lists, outermost first.
    commands.Register("dump downloads", [](CScriptContext&, const Arguments& arguments) {
        return WriteScriptFile(arguments, DumpWindows());
    });

    // Once its lists have drawn and two captures in a row are alike.
    commands.Register("shot downloads", [](CScriptContext& context, const Arguments& arguments) {
        CWxDownloadDialog* window = Innermost();
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        // Capturing before every report list has painted could record a window whose buttons are
        // drawn but whose lists are still blank.
        if (window == nullptr || !ListsDrawn(window))
            return CScriptResult::Wait();
        return SaveSettledShot(context, window->GetScreenRect(), arguments[0]);
    });

    // A button, pressed after this step (it may open another modal window).
    commands.Register("click downloads", [](CScriptContext&, const Arguments& arguments) {
        CWxDownloadDialog* window = Innermost();
        if (window == nullptr)
            return CScriptResult::Fail("no download window");
        CScriptResult failure;
        // ArgumentControl fills failure when it rejects the arguments. That message is passed on;
        // otherwise a missing or hidden button gets the generic "no button" failure.
        auto* button = dynamic_cast<wxButton*>(ArgumentControl(*window, arguments, failure));
        if (button == nullptr || !button->IsShown())
            return failure.kind == CScriptResult::Kind::Fail
                       ? failure
                       : CScriptResult::Fail("no button " + arguments[0]);
        // Only the id is captured, and the button is found again when the press runs, as the same
        // event a real button press sends to the window's handler.
        const int id = button->GetId();
        // Done is returned before the press is handled, so a modal loop the handler starts cannot
        // stall this step.
        window->CallAfter([window, id]() {
            wxCommandEvent press(wxEVT_BUTTON, id);
            press.SetEventObject(window->FindWindow(id));
            window->GetEventHandler()->ProcessEvent(press);
        });
        return CScriptResult::Done();
    });

    // A click on a row of the main list.
    commands.Register("click downloads list", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        CXListCtrl* list = InnermostList();
        if (arguments.empty() || !ReadNumber(arguments[0], row) || list == nullptr)
            return CScriptResult::Fail("usage: click downloads list <row> in a download window");
        // Row numbers are zero-based indexes into the innermost window's main list.
        list->HandleLeftClick(static_cast<int>(row), 1);
        return CScriptResult::Done();
    });

    // The context menu's command on a row of the main list.
    commands.Register("command downloads list", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        long command = 0;
        CXListCtrl* list = InnermostList();
        if (arguments.size() < 2 || !ReadNumber(arguments[0], row) || !ReadNumber(arguments[1], command) ||
            list == nullptr)
            return CScriptResult::Fail("usage: command downloads list <row> <command> in a download window");
        // The row is clicked first, as a user would before choosing from its context menu.
        list->HandleLeftClick(static_cast<int>(row), 1);
        // Innermost is looked up again for each cast. A window of neither kind skips the command,
        // but the step still reports Done.
        if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(Innermost()))
            manager->GetCore().OnMenuCommand(static_cast<unsigned>(command));
        else if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(Innermost()))
            torrents->GetCore().OnMenuCommand(static_cast<unsigned>(command));
        return CScriptResult::Done();
    });

    // The BitTorrent window's detail tab by its index.
    commands.Register("select downloads tabs", [](CScriptContext&, const Arguments& arguments) {
        long tab = 0;
        auto* torrents = dynamic_cast<CWxTorrentCtrl*>(Innermost());
        if (arguments.empty() || !ReadNumber(arguments[0], tab) || torrents == nullptr)
            return CScriptResult::Fail("usage: select downloads tabs <index> in the BitTorrent window");
        // Selects the detail tab by its zero-based position in the BitTorrent window's tabs
        // control.
        torrents->GetTabs()->SetSelection(static_cast<std::size_t>(tab));
        return CScriptResult::Done();
    });
}
