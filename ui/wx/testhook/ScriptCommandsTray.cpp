#include "ui/wx/testhook/ScriptCommands.h"

#include "settings/StringTable.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/shell/CTaskbarNotifier.h"
#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/frame/CXStatusBar.h"
#include "ui/wx/shell/CTaskbarNotifierWindow.h"
#include "ui/wx/shell/CTrayIcon.h"

#include <wx/dialog.h>

#include <cstdlib>

namespace
{

using Arguments = std::vector<std::string>;

std::string Text(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

std::string DumpTray(CScriptContext& context)
{
    CMainFrame& frame = *context.frame;
    CJsonWriter json;
    json.BeginObject();
    json.Key("inTray").Bool(frame.GetCore().IsInTray());
    json.Key("window")
        .BeginObject()
        .Key("shown")
        .Bool(frame.IsShown())
        .Key("minimized")
        .Bool(frame.IsIconized());
    json.EndObject();
    json.Key("tray")
        .BeginObject()
        .Key("available")
        .Bool(frame.GetTrayIcon().IsAvailable())
        .Key("shown")
        .Bool(frame.GetTrayIcon().IsShown())
        .EndObject();

    CTaskbarNotifierWindow* window = frame.GetNotifierWindow();
    const CTaskbarNotifier& notifier = window->GetNotifier();
    const wxRect rect = window->GetScreenRect();
    json.Key("notifier")
        .BeginObject()
        .Key("state")
        .Number(static_cast<std::int64_t>(notifier.GetState()))
        .Key("edge")
        .Number(static_cast<std::int64_t>(notifier.GetEdge()))
        .Key("text")
        .String(Text(notifier.GetText()))
        .Key("visible")
        .Bool(window->IsShown())
        .Key("x")
        .Number(static_cast<std::int64_t>(rect.x))
        .Key("y")
        .Number(static_cast<std::int64_t>(rect.y))
        .Key("width")
        .Number(static_cast<std::int64_t>(rect.width))
        .Key("height")
        .Number(static_cast<std::int64_t>(rect.height))
        .EndObject();

    json.Key("status").String(Text(frame.GetXStatusBar()->GetPaneText(IStatusBarPort::kMessagePane)));
    json.Key("idleText").String(Text(LoadResourceString(kIdsIdleMessage)));
    const wxDialog* dialog = FindModalDialog();
    json.Key("dialog").String(dialog != nullptr ? ToStdUtf8(dialog->GetTitle()) : std::string());
    json.EndObject();
    return json.GetText();
}

} // namespace

void RegisterTrayScriptCommands(CScriptCommands& commands)
{
    // minimize: asks the window manager to minimise the main window, as its title bar's button does.
    commands.Register("minimize", [](CScriptContext& context, const Arguments&) {
        context.frame->Iconize(true);
        return CScriptResult::Done();
    });

    // wait-tray <in|out|minimized> [seconds]: the window has gone into the tray (hidden, its icon
    // shown), has come out of it (shown, no icon), or is minimised outside it.
    commands.Register("wait-tray", [](CScriptContext& context, const Arguments& arguments) {
        CMainFrame& frame = *context.frame;
        const bool inTray = frame.GetCore().IsInTray();
        const bool icon = frame.GetTrayIcon().IsShown();
        const std::string wanted = arguments.empty() ? std::string() : arguments[0];
        bool reached = false;
        if (wanted == "in")
            reached = inTray && icon && !frame.IsShown();
        else if (wanted == "out")
            reached = !inTray && !icon && frame.IsShown() && !frame.IsIconized();
        else if (wanted == "minimized")
            reached = !inTray && !icon && frame.IsShown() && frame.IsIconized();
        else
            return CScriptResult::Fail("wait-tray in, out or minimized");
        return reached ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // wait-notifier <state> [seconds]: the notifier is hidden (0), sliding in (1), shown (2) or
    // sliding out (3).
    commands.Register("wait-notifier", [](CScriptContext& context, const Arguments& arguments) {
        char* end = nullptr;
        const long state = arguments.empty() ? -1 : std::strtol(arguments[0].c_str(), &end, 10);
        if (state < 0 || state > 3 || end == nullptr || *end != '\0')
            return CScriptResult::Fail("wait-notifier 0 to 3");
        return context.frame->GetNotifierWindow()->GetNotifier().GetState() == state ? CScriptResult::Done()
                                                                                     : CScriptResult::Wait();
    });

    // wait-prompts <count> [seconds]: that many message boxes have been shown (the language switch
    // announces itself in one).
    commands.Register("wait-prompts", [](CScriptContext& context, const Arguments& arguments) {
        char* end = nullptr;
        const long count = arguments.empty() ? -1 : std::strtol(arguments[0].c_str(), &end, 10);
        if (count < 0 || end == nullptr || *end != '\0')
            return CScriptResult::Fail("wait-prompts <count>");
        return context.prompts.GetShown().size() >= static_cast<std::size_t>(count) ? CScriptResult::Done()
                                                                                    : CScriptResult::Wait();
    });

    // dump-tray <file>: the tray's, the notifier's and the language's part of the state as JSON.
    commands.Register("dump-tray", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        return WriteScriptOutput(arguments[0], DumpTray(context))
                   ? CScriptResult::Done()
                   : CScriptResult::Fail("cannot write " + arguments[0]);
    });

    // shot-window <notifier|dialog> <file> [seconds]: a PNG of the notifier, or of the modal dialog
    // once there is one.
    commands.Register("shot-window", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.size() < 2 || (arguments[0] != "notifier" && arguments[0] != "dialog"))
            return CScriptResult::Fail("shot-window notifier or dialog, and a file");
        const wxWindow* window = nullptr;
        if (arguments[0] == "notifier")
            window = context.frame->GetNotifierWindow();
        else
            window = FindModalDialog();
        if (window == nullptr || !window->IsShown())
            return CScriptResult::Wait();
        return SaveSettledShot(context, window->GetScreenRect(), arguments[1]);
    });
}
