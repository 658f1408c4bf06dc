// Script commands of the real mouse and keyboard, through the X server's test extension (so the
// tree control sees what a user's hand would do). Each gives the event loop one turn before the
// next command runs.

#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/tree/CTreeViewEx.h"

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
        return CScriptResult::Fail("left, right, ctrl, shift, escape, down or return");
    return Once(issued, [key, press]() {
        return press ? wxUIActionSimulator().KeyDown(key) : wxUIActionSimulator().KeyUp(key);
    });
}

} // namespace

void RegisterTreeScriptCommands(CScriptCommands& commands)
{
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
