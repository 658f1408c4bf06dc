#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/downloads/CXListCtrlView.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

namespace
{

using Arguments = std::vector<std::string>;

std::string Text(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// The download window shown innermost, or null.
CWxDownloadDialog* Innermost()
{
    const std::vector<CWxDownloadDialog*>& shown = CWxDownloadDialog::GetShown();
    return shown.empty() ? nullptr : shown.back();
}

// Whether every report list of the window has drawn itself since it was shown: a window just shown
// draws its lists a little after its buttons.
bool ListsDrawn(const wxWindow* window)
{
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
    if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(window))
        return &manager->GetCore().GetList();
    if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(window))
        return &torrents->GetCore().GetList();
    return nullptr;
}

const char* KindOf(CWxDownloadDialog* window)
{
    return dynamic_cast<CWxTorrentCtrl*>(window) != nullptr ? "torrent" : "manager";
}

// The list's rows and cells; with a view, each cell's rectangle in the window (x, y, width, height).
void WriteList(CJsonWriter& json, const CXListCtrl& list, CXListCtrlView* view = nullptr)
{
    json.BeginObject().Key("columns").BeginArray();
    for (int column = 0; column < list.GetColumnCount(); ++column)
        json.BeginObject()
            .Key("heading")
            .String(Text(list.GetColumn(column)->heading))
            .Key("headerImage")
            .Number(static_cast<std::int64_t>(list.GetHeaderImage(column)))
            .EndObject();
    json.EndArray()
        .Key("selected")
        .Number(static_cast<std::int64_t>(list.GetSelectedItem()))
        .Key("rows")
        .BeginArray();
    for (int row = 0; row < list.GetItemCount(); ++row)
    {
        json.BeginObject().Key("cells").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
            json.String(Text(list.GetItemText(row, column)));
        json.EndArray().Key("image").Number(static_cast<std::int64_t>(list.GetItemImage(row, 0)));
        json.Key("checks").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
            json.Number(static_cast<std::int64_t>(list.GetCheck(row, column)));
        json.EndArray().Key("bars").BeginArray();
        for (int column = 0; column < list.GetColumnCount(); ++column)
        {
            const CXListCell* cell = list.GetCell(row, column);
            json.Number(static_cast<std::int64_t>(cell->progress ? cell->progressValue : -1));
        }
        json.EndArray();
        if (view != nullptr)
        {
            const wxPoint origin =
                view->GetGridWindow()->GetScreenPosition() - wxGetTopLevelParent(view)->GetScreenPosition();
            json.Key("rects").BeginArray();
            for (int column = 0; column < list.GetColumnCount(); ++column)
            {
                wxRect rect = view->CellToRect(row, column);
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
    for (CWxDownloadDialog* window : CWxDownloadDialog::GetShown())
    {
        json.BeginObject()
            .Key("kind")
            .String(KindOf(window))
            .Key("title")
            .String(ToStdUtf8(window->GetTitle()));
        if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(window))
        {
            json.Key("torrentButton").Bool(manager->GetTorrentButton()->IsShown());
            json.Key("list");
            WriteList(json, manager->GetCore().GetList(), manager->GetListView());
        }
        else if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(window))
        {
            json.Key("tab").Number(static_cast<std::int64_t>(torrents->GetCore().GetSelectedTab()));
            json.Key("list");
            WriteList(json, torrents->GetCore().GetList(), torrents->GetListView());
            json.Key("details");
            WriteList(json, torrents->GetCore().GetDetails());
        }
        json.EndObject();
    }
    json.EndArray().EndObject();
    return json.GetText();
}

} // namespace

void RegisterDownloadScriptCommands(CScriptCommands& commands)
{
    // downloads-wait <manager|torrent> [seconds]: that window is shown innermost.
    commands.Register("downloads-wait", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("downloads-wait manager or torrent");
        CWxDownloadDialog* window = Innermost();
        return window != nullptr && window->IsShown() && arguments[0] == KindOf(window)
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // downloads-dump <file>: the shown download windows' lists as JSON, outermost first.
    commands.Register("downloads-dump", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        return WriteScriptOutput(arguments[0], DumpWindows())
                   ? CScriptResult::Done()
                   : CScriptResult::Fail("cannot write " + arguments[0]);
    });

    // downloads-wait-cell <row> <column> <text> [seconds]: the innermost window's main list shows the
    // text in that cell (its timer updates it).
    commands.Register("downloads-wait-cell", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        long column = 0;
        if (arguments.size() < 3 || !ReadNumber(arguments[0], row) || !ReadNumber(arguments[1], column))
            return CScriptResult::Fail("usage: downloads-wait-cell <row> <column> <text>");
        CWxDownloadDialog* window = Innermost();
        const CXListCtrl* list = nullptr;
        if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(window))
            list = &manager->GetCore().GetList();
        else if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(window))
            list = &torrents->GetCore().GetList();
        return list != nullptr && list->GetItemText(static_cast<int>(row), static_cast<int>(column))
                                      .Equals(arguments[2].c_str())
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // downloads-shot <file> [seconds]: a PNG of the innermost download window, once its lists have
    // drawn and two captures in a row are alike.
    commands.Register("downloads-shot", [](CScriptContext& context, const Arguments& arguments) {
        CWxDownloadDialog* window = Innermost();
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        if (window == nullptr || !ListsDrawn(window))
            return CScriptResult::Wait();
        return SaveSettledShot(context, window->GetScreenRect(), arguments[0]);
    });

    // downloads-button <number|ok>: presses a button of the innermost window after this step (it
    // may open another modal window).
    commands.Register("downloads-button", [](CScriptContext&, const Arguments& arguments) {
        CWxDownloadDialog* window = Innermost();
        if (arguments.empty() || window == nullptr)
            return CScriptResult::Fail("no button or no download window");
        const int id = arguments[0] == "ok" ? wxID_OK : wxXmlResource::GetXRCID(ToWx("ID" + arguments[0]));
        auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
        if (button == nullptr || !button->IsShown())
            return CScriptResult::Fail("no button " + arguments[0]);
        window->CallAfter([window, id]() {
            wxCommandEvent press(wxEVT_BUTTON, id);
            press.SetEventObject(window->FindWindow(id));
            window->GetEventHandler()->ProcessEvent(press);
        });
        return CScriptResult::Done();
    });

    // downloads-click <row>: a click on a row of the innermost window's list.
    commands.Register("downloads-click", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        CXListCtrl* list = InnermostList();
        if (arguments.empty() || !ReadNumber(arguments[0], row) || list == nullptr)
            return CScriptResult::Fail("usage: downloads-click <row> in a download window");
        list->HandleLeftClick(static_cast<int>(row), 1);
        return CScriptResult::Done();
    });

    // downloads-menu <row> <command>: the context-menu command on a row of the innermost window.
    commands.Register("downloads-menu", [](CScriptContext&, const Arguments& arguments) {
        long row = 0;
        long command = 0;
        CXListCtrl* list = InnermostList();
        if (arguments.size() < 2 || !ReadNumber(arguments[0], row) || !ReadNumber(arguments[1], command) ||
            list == nullptr)
            return CScriptResult::Fail("usage: downloads-menu <row> <command> in a download window");
        list->HandleLeftClick(static_cast<int>(row), 1);
        if (auto* manager = dynamic_cast<CWxFeedDownloadCtrl*>(Innermost()))
            manager->GetCore().OnMenuCommand(static_cast<unsigned>(command));
        else if (auto* torrents = dynamic_cast<CWxTorrentCtrl*>(Innermost()))
            torrents->GetCore().OnMenuCommand(static_cast<unsigned>(command));
        return CScriptResult::Done();
    });

    // downloads-tab <index>: the BitTorrent window's detail tab.
    commands.Register("downloads-tab", [](CScriptContext&, const Arguments& arguments) {
        long tab = 0;
        auto* torrents = dynamic_cast<CWxTorrentCtrl*>(Innermost());
        if (arguments.empty() || !ReadNumber(arguments[0], tab) || torrents == nullptr)
            return CScriptResult::Fail("usage: downloads-tab <index> in the BitTorrent window");
        torrents->GetTabs()->SetSelection(static_cast<std::size_t>(tab));
        return CScriptResult::Done();
    });
}
