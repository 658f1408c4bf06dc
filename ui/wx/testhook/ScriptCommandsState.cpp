/*
 * Adds script commands for the main frame's overall state and for performance figures. "dump
 * frame" writes one JSON object covering the window, its dividers, the tree, the item rows and
 * columns, the status bar, the browser, tool tips, the tool bar selectors, the refresh state,
 * timers, menu command states, and the messages, prompts and file dialogs recorded in the script
 * context. "shot frame" captures the frame, "probe app" starts or stops the runner's latency
 * probe, and "stats app" reports the clock, peak memory and percentiles of the probe's samples.
 * The recursive helpers write into one CJsonWriter, whose Begin and End calls must stay paired.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/frame/CTreeItemData.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/frame/CComboToolBar.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/frame/CXStatusBar.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/testhook/CScriptRunner.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace
{

using Arguments = CScriptCommands::Arguments;

std::string Text(const CUtf8String& text)
{
    // Copies by explicit length, so embedded NUL bytes survive and no terminator is needed.
    return std::string(text.GetString(), text.GetLength());
}

// Walks the sibling chain from `first` until kNoTreeItem, recursing into each item's first child,
// so a childless item gets an empty "children" array.
void WriteTree(CJsonWriter& json, const ITreePort& tree, TreeItem first)
{
    json.BeginArray();
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        int image = 0;
        int selectedImage = 0;
        tree.GetItemImage(item, image, selectedImage);
        json.BeginObject().Key("label").String(Text(tree.GetItemText(item)));
        json.Key("image").Number(static_cast<std::int64_t>(image));
        json.Key("selectedImage").Number(static_cast<std::int64_t>(selectedImage));
        json.Key("expanded").Bool(tree.IsExpanded(item));
        json.Key("selected").Bool(tree.GetSelectedItem() == item);
        const CTreeItemData* data = tree.GetItemData(item);
        // An item without attached data reports kind -1 and an empty text instead of failing.
        json.Key("kind").Number(static_cast<std::int64_t>(data != nullptr ? data->GetKind() : -1));
        json.Key("text").String(data != nullptr ? Text(data->GetText()) : std::string());
        json.Key("children");
        WriteTree(json, tree, tree.GetChildItem(item));
        json.EndObject();
    }
    json.EndArray();
}

// Writes bare objects, so the caller must open the array; submenus are flattened into that same
// array in menu order.
void WriteCommands(CJsonWriter& json, const CFrameCommands& commands, wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
        {
            WriteCommands(json, commands, item->GetSubMenu());
            continue;
        }
        const unsigned command = FromWxId(item->GetId());
        // Items whose id FromWxId maps to 0 are left out of the dump.
        if (command == 0)
            continue;
        // Enabled and checked come from the frame's command table, not from the menu item's own
        // state.
        const CCommandState state = commands.GetState(command);
        json.BeginObject()
            .Key("id")
            .Number(static_cast<std::int64_t>(command))
            .Key("label")
            .String(ToStdUtf8(item->GetItemLabelText()))
            .Key("enabled")
            .Bool(state.enabled)
            .Key("checked")
            .Bool(state.checked)
            .EndObject();
    }
}

// The tips of every tool bar's tools below the window, in order.
void WriteToolTips(CJsonWriter& json, wxWindow& window)
{
    // Depth-first over all child windows; it writes bare strings, so the caller opens the array.
    for (wxWindow* child : window.GetChildren())
    {
        if (auto* bar = dynamic_cast<wxToolBar*>(child))
        {
            for (std::size_t n = 0; n < bar->GetToolsCount(); ++n)
            {
                const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(n));
                // Tools without short help are skipped, so a tip's array position need not match
                // its tool's position.
                if (tool != nullptr && !tool->GetShortHelp().empty())
                    json.String(ToStdUtf8(tool->GetShortHelp()));
            }
        }
        WriteToolTips(json, *child);
    }
}

std::string DumpState(CScriptContext& context)
{
    CMainFrame& frame = *context.frame;
    CMainFrameCore& core = frame.GetCore();
    CJsonWriter json;
    json.BeginObject();
    json.Key("title").String(ToStdUtf8(frame.GetTitle()));
    const wxRect rect = frame.GetRect();
    json.Key("window")
        .BeginObject()
        .Key("x")
        .Number(static_cast<std::int64_t>(rect.x))
        .Key("y")
        .Number(static_cast<std::int64_t>(rect.y))
        .Key("width")
        .Number(static_cast<std::int64_t>(rect.width))
        .Key("height")
        .Number(static_cast<std::int64_t>(rect.height))
        .Key("shown")
        .Bool(frame.IsShown())
        .Key("minimized")
        .Bool(frame.IsIconized())
        .EndObject();

    // Each divider's position and the length of its splitter across it.
    json.Key("dividers").BeginObject();
    // Just these two splitters are reported, under the fixed keys "tree" and "items".
    for (const auto& [name, splitter] :
         {std::pair<const char*, wxSplitterWindow*>{"tree", frame.GetTreeSplitter()},
          {"items", frame.GetListSplitter()}})
    {
        // The length runs across the divider: the client width for a vertical split, otherwise the
        // height.
        const wxSize size = splitter->GetClientSize();
        json.Key(name)
            .BeginObject()
            .Key("position")
            .Number(static_cast<std::int64_t>(splitter->GetSashPosition()))
            .Key("length")
            .Number(static_cast<std::int64_t>(splitter->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y))
            .EndObject();
    }
    json.EndObject();

    json.Key("tree");
    // Starts at the root item and follows its siblings, so the root itself is the first entry
    // rather than only its children.
    WriteTree(json, frame.GetTreePort(), frame.GetTreePort().GetRootItem());

    CQuenlarkView* items = frame.GetItemList();
    json.Key("items").BeginArray();
    for (int row = 0; row < items->GetRowCount(); ++row)
    {
        const CItemRow* entry = items->GetRow(row);
        json.BeginObject()
            .Key("title")
            .String(entry->title)
            .Key("author")
            .String(entry->author)
            .Key("category")
            .String(entry->category)
            .Key("date")
            .String(entry->date)
            .Key("image")
            .Number(static_cast<std::int64_t>(entry->image))
            .EndObject();
    }
    json.EndArray();
    json.Key("itemColumns").BeginArray();
    for (int column = 0; column < items->GetColumnCount(); ++column)
    {
        wxListItem heading;
        // Only the column text is requested.
        heading.SetMask(wxLIST_MASK_TEXT);
        items->GetColumn(column, heading);
        json.String(ToStdUtf8(heading.GetText()));
    }
    json.EndArray();
    json.Key("selectedRow").Number(static_cast<std::int64_t>(items->GetSelectedRow()));

    CXStatusBar* status = frame.GetXStatusBar();
    json.Key("status").BeginArray();
    // Exactly kPaneCount pane texts are written, in pane order.
    for (int pane = 0; pane < IStatusBarPort::kPaneCount; ++pane)
        json.String(Text(status->GetPaneText(pane)));
    json.EndArray();
    json.Key("stateImage").Number(static_cast<std::int64_t>(status->GetStateImage()));

    CWxBrowserPane* browser = frame.GetBrowserPane();
    CUtf8String source;
    browser->GetPageSource(source);
    json.Key("browser")
        .BeginObject()
        .Key("url")
        .String(Text(browser->GetCurrentUrl()))
        .Key("address")
        .String(Text(browser->GetAddressText()))
        .Key("title")
        .String(Text(browser->GetPageTitle()))
        .Key("loaded")
        .Number(static_cast<std::int64_t>(browser->GetLoadedCount()))
        .Key("source")
        .String(Text(source))
        .EndObject();

    json.Key("toolTips").BeginArray();
    WriteToolTips(json, frame);
    json.EndArray();

    wxChoice* lists = frame.GetComboToolBar()->GetListSelector();
    json.Key("listSelector").BeginArray();
    for (unsigned n = 0; n < lists->GetCount(); ++n)
        json.String(ToStdUtf8(lists->GetString(n)));
    json.EndArray();
    json.Key("searchHistory").BeginArray();
    for (const CUtf8String& entry : frame.GetComboToolBar()->GetSearchBox()->GetHistory().GetEntries())
        json.String(Text(entry));
    json.EndArray();

    json.Key("refresh")
        .BeginObject()
        .Key("running")
        .Bool(core.IsRefreshRunning())
        .Key("idle")
        .Bool(core.IsRefreshIdle())
        .Key("firstPassMark")
        .Bool(core.HasFirstPassMark())
        .Key("lists")
        .BeginArray();
    for (const CUtf8String& list : core.GetRefreshList())
        json.String(Text(list));
    json.EndArray().EndObject();

    json.Key("timers").BeginObject();
    // Each timer's id, as decimal text, becomes a key holding that timer's period from GetTimers.
    for (unsigned id :
         {CMainFrameCore::kRefreshTimer, CMainFrameCore::kDownloadTimer, CMainFrameCore::kDailyTimer})
        json.Key(std::to_string(id)).Number(static_cast<std::int64_t>(core.GetTimers().GetPeriod(id)));
    json.EndObject();

    json.Key("commands").BeginArray();
    wxMenuBar* menus = frame.GetMenuBar();
    // With no menu bar the loop never runs, and "commands" stays an empty array.
    for (std::size_t n = 0; menus != nullptr && n < menus->GetMenuCount(); ++n)
        WriteCommands(json, core.GetCommands(), menus->GetMenu(n));
    json.EndArray();

    json.Key("messages").BeginArray();
    for (const CScriptContext::Message& message : context.messages)
        json.BeginObject()
            .Key("message")
            .Number(static_cast<std::int64_t>(message.call.message))
            .Key("wParam")
            .Number(static_cast<std::int64_t>(message.call.wParam))
            .Key("text")
            .String(Text(message.call.text))
            .Key("windowShown")
            .Bool(message.windowShown)
            .EndObject();
    json.EndArray();

    json.Key("prompts").BeginArray();
    for (const CScriptPrompts::Prompt& prompt : context.prompts.GetShown())
        json.BeginObject()
            .Key("text")
            .String(prompt.text)
            .Key("style")
            .Number(static_cast<std::int64_t>(prompt.style))
            .EndObject();
    json.EndArray();

    json.Key("fileDialogs").BeginArray();
    for (const CScriptFileDialogs::Dialog& dialog : context.fileDialogs.GetShown())
        json.BeginObject()
            .Key("open")
            .Bool(dialog.request.open)
            .Key("filter")
            .String(Text(dialog.request.filter))
            .Key("answer")
            .String(dialog.answer)
            .EndObject();
    json.EndArray();
    json.EndObject();
    return json.GetText();
}

// The process's peak resident memory in kilobytes (VmHWM), 0 when it cannot be read.
long PeakResidentKilobytes()
{
    // When the file cannot be opened, getline fails at once and the function returns 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // "VmHWM:" is six characters, so strtol starts after the colon, skips the spaces and stops
        // at " kB"; "VmHWM:   12345 kB" gives 12345.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

} // namespace

void RegisterStateScriptCommands(CScriptCommands& commands)
{
    commands.Register("dump frame", [](CScriptContext& context, const Arguments& arguments) {
        return WriteScriptFile(arguments, DumpState(context));
    });

    // Once two captures in a row are alike (the web view paints a page a little after it has loaded it).
    commands.Register("shot frame", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        return SaveSettledShot(context, context.frame->GetScreenRect(), arguments[0]);
    });

    // Any argument other than "start" or "stop" fails before the runner is touched.
    commands.Register("probe app", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty() || (arguments[0] != "start" && arguments[0] != "stop"))
            return CScriptResult::Fail("probe app start or stop");
        if (arguments[0] == "start")
            context.runner->StartProbe();
        else
            context.runner->StopProbe();
        return CScriptResult::Done();
    });

    // The monotonic clock, the peak memory and the latency probe's figures.
    commands.Register("stats app", [](CScriptContext& context, const Arguments& arguments) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Sorts a copy so the probe's own sample order is left as it was.
        std::vector<double> late = context.probe.lateMilliseconds;
        std::sort(late.begin(), late.end());
        // Picks the element at floor(share × (n − 1)): with 101 samples, 0.99 picks index 99 and
        // 0.5 picks index 50; with no samples it gives 0.
        const auto percentile = [&late](double share) {
            return late.empty()
                       ? 0.0
                       : late[static_cast<std::size_t>(share * static_cast<double>(late.size() - 1))];
        };
        CJsonWriter json;
        json.BeginObject()
            .Key("monotonicNanoseconds")
            .Number(static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec)
            .Key("peakResidentKilobytes")
            .Number(static_cast<std::int64_t>(PeakResidentKilobytes()))
            .Key("latencySamples")
            .Number(static_cast<std::int64_t>(late.size()))
            .Key("latencyMaxMilliseconds")
            .Number(late.empty() ? 0.0 : late.back())
            .Key("latencyP99Milliseconds")
            .Number(percentile(0.99))
            .Key("latencyMedianMilliseconds")
            .Number(percentile(0.5))
            .EndObject();
        return WriteScriptFile(arguments, json.GetText());
    });
}
