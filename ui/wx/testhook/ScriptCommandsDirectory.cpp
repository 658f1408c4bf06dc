#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/tree/CWxTreePort.h"

void RegisterDirectoryScriptCommands(CScriptCommands& commands)
{
    // A frame message carrying a tree node (by its labels, "Yellow Page/Some Directory"), sent as
    // the tree view sends it when a node is opened or one of its context commands chosen.
    commands.Register("send frame tree", [](CScriptContext& context,
                                            const CScriptCommands::Arguments& arguments) {
        long message = 0;
        long wParam = 0;
        if (arguments.size() < 3 || !ReadNumber(arguments[0], message) || !ReadNumber(arguments[1], wParam))
            return CScriptResult::Fail("usage: send frame tree <message> <wParam> <path>");
        const TreeItem item = FindTreeNodeByPath(context.frame->GetTreePort(), arguments[2]);
        if (item == kNoTreeItem)
            return CScriptResult::Fail("no node " + arguments[2]);
        context.frame->GetCore().GetRouter().Send(static_cast<unsigned>(message), wParam,
                                                  static_cast<std::intptr_t>(item));
        return CScriptResult::Done();
    });
}
