/*
 * Registers the test-script commands that drive and watch the main frame's tray behaviour:
 * minimising the frame, waiting for it to enter or leave the tray, waiting for the taskbar
 * notifier to reach a state, capturing the notifier on screen, and dumping the whole tray picture
 * as JSON. The wait commands only compare the current state with the wanted one and answer Wait
 * until they match. DumpTray reads the frame's core, its tray icon, the notifier window, the
 * status bar, a resource string and any modal dialog into one object.
 */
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

namespace
{

using Arguments = CScriptCommands::Arguments;

// Copies exactly GetLength bytes from the buffer, so the copy does not depend on a terminating
// zero and keeps any zero byte inside the text.
std::string Text(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// Builds one JSON object with the keys "inTray", "window", "tray", "notifier", "status",
// "idleText" and "dialog". Each nested object has to be closed before the next top-level key is
// written.
std::string DumpTray(CScriptContext& context)
{
    CMainFrame& frame = *context.frame;
    CJsonWriter json;
    json.BeginObject();
    json.Key("inTray").Bool(frame.GetCore().IsInTray());
    // The chain ends on a value, so the "window" object is closed separately by the EndObject that
    // follows.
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
    // The screen rectangle is read even when the notifier is hidden; "visible" tells whether x, y,
    // width and height describe something on screen.
    const wxRect rect = window->GetScreenRect();
    // State and edge are written as their plain numbers; the state is the same number that "wait
    // notifier" compares against.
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
    // The idle message is loaded from the string table beside the status text, so a test can tell
    // whether the status pane shows it in the current language without knowing its words.
    json.Key("idleText").String(Text(LoadResourceString(kIdsIdleMessage)));
    const wxDialog* dialog = FindModalDialog();
    // An empty string stands for "no modal dialog", since a title is written only when one is
    // found.
    json.Key("dialog").String(dialog != nullptr ? ToStdUtf8(dialog->GetTitle()) : std::string());
    json.EndObject();
    return json.GetText();
}

} // namespace

void RegisterTrayScriptCommands(CScriptCommands& commands)
{
    // As the title bar's button asks the window manager.
    commands.Register("minimize frame", [](CScriptContext& context, const Arguments&) {
        context.frame->Iconize(true);
        // Done at once: the frame's reaction to the minimise comes later and is checked with "wait
        // frame tray".
        return CScriptResult::Done();
    });

    // The window has gone into the tray (hidden, its icon shown), has come out of it (shown, no
    // icon), or is minimised outside it.
    commands.Register("wait frame tray", [](CScriptContext& context, const Arguments& arguments) {
        CMainFrame& frame = *context.frame;
        const bool inTray = frame.GetCore().IsInTray();
        const bool icon = frame.GetTrayIcon().IsShown();
        // With no argument, wanted is empty, matches none of the three states, and the command
        // fails with its usage text.
        const std::string wanted = arguments.empty() ? std::string() : arguments[0];
        bool reached = false;
        // "in" needs the core's tray flag, a shown icon and a hidden frame. "out" and "minimized"
        // need the opposite flags and a shown frame and differ only in IsIconized. For example, a
        // shown, iconized frame with no tray flag and no icon reaches "minimized" but not "out".
        if (wanted == "in")
            reached = inTray && icon && !frame.IsShown();
        else if (wanted == "out")
            reached = !inTray && !icon && frame.IsShown() && !frame.IsIconized();
        else if (wanted == "minimized")
            reached = !inTray && !icon && frame.IsShown() && frame.IsIconized();
        else
            return CScriptResult::Fail("wait frame tray in, out or minimized");
        return reached ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // The tray's, the notifier's and the language's part of the state.
    commands.Register("dump frame tray", [](CScriptContext& context, const Arguments& arguments) {
        return WriteScriptFile(arguments, DumpTray(context));
    });

    // The notifier is hidden (0), sliding in (1), shown (2) or sliding out (3).
    commands.Register("wait notifier", [](CScriptContext& context, const Arguments& arguments) {
        long state = -1;
        // The number must parse and lie in 0 to 3. For example, "wait notifier 2" answers Wait
        // until the notifier's state becomes 2, and "wait notifier 5" fails at once.
        if (arguments.empty() || !ReadNumber(arguments[0], state) || state < 0 || state > 3)
            return CScriptResult::Fail("wait notifier 0 to 3");
        return context.frame->GetNotifierWindow()->GetNotifier().GetState() == state ? CScriptResult::Done()
                                                                                     : CScriptResult::Wait();
    });

    // Saves a picture of the notifier's screen rectangle to the named file; until the notifier
    // window is shown the command only waits.
    commands.Register("shot notifier", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        const wxWindow* window = context.frame->GetNotifierWindow();
        if (!window->IsShown())
            return CScriptResult::Wait();
        return SaveSettledShot(context, window->GetScreenRect(), arguments[0]);
    });
}
