// Script commands on the subscription tree: the real mouse and keyboard through the X server's
// test extension (so the tree control sees what a user's hand would do), and its context commands.
// Each input command gives the event loop one turn before the next command runs.

#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/tree/CTreeViewEx.h"

#include <wx/uiaction.h>

#include <cstdlib>

namespace
{

using Arguments = std::vector<std::string>;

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

int Button(const Arguments& arguments)
{
    return !arguments.empty() && arguments[0] == "right" ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT;
}

} // namespace

void RegisterTreeScriptCommands(CScriptCommands& commands)
{
    static bool issued = false;

    // mouse-to <path> [dx dy]: the pointer over the node's label (offset by dx, dy pixels).
    commands.Register("mouse-to", [](CScriptContext& context, const Arguments& arguments) {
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

    // mouse-down [right] / mouse-up [right]: the left (or right) button.
    commands.Register("mouse-down", [](CScriptContext&, const Arguments& arguments) {
        const int button = Button(arguments);
        return Once(issued, [button]() { return wxUIActionSimulator().MouseDown(button); });
    });
    commands.Register("mouse-up", [](CScriptContext&, const Arguments& arguments) {
        const int button = Button(arguments);
        return Once(issued, [button]() { return wxUIActionSimulator().MouseUp(button); });
    });

    // key-down <ctrl|shift|escape|down|return> / key-up <...>: a key held or released.
    commands.Register("key-down", [](CScriptContext&, const Arguments& arguments) {
        const int key = arguments.empty() ? 0 : KeyCode(arguments[0]);
        if (key == 0)
            return CScriptResult::Fail("key ctrl, shift, escape, down or return");
        return Once(issued, [key]() { return wxUIActionSimulator().KeyDown(key); });
    });
    commands.Register("key-up", [](CScriptContext&, const Arguments& arguments) {
        const int key = arguments.empty() ? 0 : KeyCode(arguments[0]);
        if (key == 0)
            return CScriptResult::Fail("key ctrl, shift, escape, down or return");
        return Once(issued, [key]() { return wxUIActionSimulator().KeyUp(key); });
    });

    // tree-command <path> <command>: the context menu's command on the node, as if chosen there.
    commands.Register("tree-command", [](CScriptContext& context, const Arguments& arguments) {
        char* end = nullptr;
        const unsigned long command = arguments.size() < 2 ? 0 : std::strtoul(arguments[1].c_str(), &end, 10);
        if (command == 0 || *end != '\0')
            return CScriptResult::Fail("usage: tree-command <path> <command>");
        CTreeViewEx* view = context.frame->GetTreeView();
        const TreeItem item = FindTreeNodeByPath(view->GetPort(), arguments[0]);
        if (view->GetCore().OnContextMenu(item).menu == 0)
            return CScriptResult::Fail("no menu on " + arguments[0]);
        if (!view->GetCore().OnCommand(static_cast<unsigned>(command)))
            return CScriptResult::Fail("not a tree command");
        return CScriptResult::Done();
    });

    // wait-node <path> [seconds]: the tree has a node at the path.
    commands.Register("wait-node", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no path");
        if (FindTreeNodeByPath(context.frame->GetTreePort(), arguments[0]) == kNoTreeItem)
            return CScriptResult::Wait();
        return CScriptResult::Done();
    });
}
