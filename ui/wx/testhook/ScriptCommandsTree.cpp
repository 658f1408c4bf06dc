// Script commands of the real mouse and keyboard, through the X server's test extension (so the
// tree control and the splitters see what a user's hand would do). Each gives the event loop at
// least one turn before the next command runs.

#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/tree/CTreeViewEx.h"

#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <cstdlib>

namespace
{

using Arguments = CScriptCommands::Arguments;

// An input command done once and then, on its next run, reported done: the control handles the
// event in between.
CScriptResult Once(bool& issued, const std::function<bool()>& action)
{
    if (issued)
    {
        issued = false;
        return CScriptResult::Done();
    }
    if (!action())
        return CScriptResult::Fail("the input could not be simulated");
    issued = true;
    return CScriptResult::Wait();
}

int KeyCode(const std::string& name)
{
    if (name == "ctrl")
        return WXK_CONTROL;
    if (name == "shift")
        return WXK_SHIFT;
    if (name == "escape")
        return WXK_ESCAPE;
    if (name == "down")
        return WXK_DOWN;
    if (name == "up")
        return WXK_UP;
    if (name == "home")
        return WXK_HOME;
    if (name == "end")
        return WXK_END;
    if (name == "pageup")
        return WXK_PAGEUP;
    if (name == "pagedown")
        return WXK_PAGEDOWN;
    if (name == "return")
        return WXK_RETURN;
    return 0;
}

int MouseButton(const std::string& name)
{
    if (name == "left")
        return wxMOUSE_BTN_LEFT;
    return name == "right" ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_NONE;
}

// A mouse button or a key pressed (or released).
CScriptResult PressOrRelease(const Arguments& arguments, bool press)
{
    static bool issued = false;
    const std::string name = arguments.empty() ? std::string() : arguments[0];
    const int button = MouseButton(name);
    if (button != wxMOUSE_BTN_NONE)
        return Once(issued, [button, press]() {
            return press ? wxUIActionSimulator().MouseDown(button) : wxUIActionSimulator().MouseUp(button);
        });
    const int key = KeyCode(name);
    if (key == 0)
        return CScriptResult::Fail(
            "left, right, ctrl, shift, escape, up, down, home, end, pageup, pagedown or return");
    return Once(issued, [key, press]() {
        return press ? wxUIActionSimulator().KeyDown(key) : wxUIActionSimulator().KeyUp(key);
    });
}

// A divider dragged by the real pointer: onto its middle, the button down, half the way, the rest,
// the button up; the splitter handles each step before the next.
CScriptResult DragDivider(CScriptContext& context, const Arguments& arguments)
{
    static int stage = 0;
    static wxPoint start;
    static wxPoint end;
    long pixels = 0;
    if (arguments.size() < 2 || (arguments[0] != "tree" && arguments[0] != "items") ||
        !ReadNumber(arguments[1], pixels))
        return CScriptResult::Fail("usage: drag frame divider <tree|items> <pixels>");
    const bool tree = arguments[0] == "tree";
    wxSplitterWindow* splitter = tree ? context.frame->GetTreeSplitter() : context.frame->GetListSplitter();
    if (stage == 0)
    {
        const int middle = splitter->GetSashPosition() + splitter->GetSashSize() / 2;
        const wxSize size = splitter->GetClientSize();
        start = splitter->ClientToScreen(tree ? wxPoint(middle, size.y / 2) : wxPoint(size.x / 2, middle));
        end = start + (tree ? wxPoint(static_cast<int>(pixels), 0) : wxPoint(0, static_cast<int>(pixels)));
    }
    wxUIActionSimulator input;
    bool simulated = true;
    switch (stage++)
    {
    case 0:
        simulated = input.MouseMove(start);
        break;
    case 1:
        simulated = input.MouseDown(wxMOUSE_BTN_LEFT);
        break;
    case 2:
        simulated = input.MouseMove((start + end) / 2);
        break;
    case 3:
        simulated = input.MouseMove(end);
        break;
    case 4:
        simulated = input.MouseUp(wxMOUSE_BTN_LEFT);
        break;
    default:
        stage = 0;
        return CScriptResult::Done();
    }
    if (simulated)
        return CScriptResult::Wait();
    stage = 0;
    return CScriptResult::Fail("the input could not be simulated");
}

} // namespace

void RegisterTreeScriptCommands(CScriptCommands& commands)
{
    commands.Register("drag frame divider", DragDivider);

    // The pointer over the node's label (offset by dx, dy pixels).
    commands.Register("move frame tree", [](CScriptContext& context, const Arguments& arguments) {
        static bool issued = false;
        if (arguments.empty())
            return CScriptResult::Fail("no path");
        CTreeViewEx* view = context.frame->GetTreeView();
        const wxTreeItemId id = view->GetPort().ToId(FindTreeNodeByPath(view->GetPort(), arguments[0]));
        wxRect label;
        if (!id.IsOk() || !view->GetBoundingRect(id, label, /*textOnly=*/true))
            return CScriptResult::Fail("no visible node " + arguments[0]);
        const int dx = arguments.size() > 2 ? std::atoi(arguments[1].c_str()) : 0;
        const int dy = arguments.size() > 2 ? std::atoi(arguments[2].c_str()) : 0;
        const wxPoint point =
            view->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2 + dx, label.height / 2 + dy));
        return Once(issued, [point]() { return wxUIActionSimulator().MouseMove(point); });
    });

    commands.Register("press app", [](CScriptContext&, const Arguments& arguments) {
        return PressOrRelease(arguments, true);
    });
    commands.Register("release app", [](CScriptContext&, const Arguments& arguments) {
        return PressOrRelease(arguments, false);
    });
}
