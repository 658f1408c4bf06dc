#include "ui/wx/testhook/ScriptCommands.h"

#include "feeds/FrameMessages.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/dialog.h>

#include <cstdlib>

namespace
{

using Arguments = std::vector<std::string>;

} // namespace

bool ReadNumber(const std::string& text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && end != nullptr && *end == '\0';
}

TreeItem FindTreeNodeByPath(const ITreePort& tree, const std::string& path)
{
    TreeItem parent = kNoTreeItem;
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        TreeItem found = kNoTreeItem;
        for (TreeItem item = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
             item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
        {
            const CUtf8String label = tree.GetItemText(item);
            if (label.Equals(part.c_str()) || BareFeedTitle(label).Equals(part.c_str()))
            {
                found = item;
                break;
            }
        }
        if (found == kNoTreeItem)
            return kNoTreeItem;
        parent = found;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parent;
}

namespace
{

int AnswerCode(const std::string& answer)
{
    if (answer == "yes")
        return kMessageBoxResultYes;
    if (answer == "no")
        return kMessageBoxResultNo;
    if (answer == "cancel")
        return kMessageBoxResultCancel;
    return answer == "ok" ? kMessageBoxResultOk : 0;
}

} // namespace

void RegisterFrameScriptCommands(CScriptCommands& commands)
{
    // wait-idle [seconds]: the first refresh has run and nothing of it is left to do.
    commands.Register("wait-idle", [](CScriptContext& context, const Arguments&) {
        return context.frame->GetCore().IsRefreshIdle() ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // select <path> / expand <path>: a tree node by its labels ("Quenlark/My Feeds/Channel").
    commands.Register("select", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no path");
        CWxTreePort& tree = context.frame->GetTreePort();
        const TreeItem item = FindTreeNodeByPath(tree, arguments[0]);
        if (item == kNoTreeItem)
            return CScriptResult::Fail("no node " + arguments[0]);
        tree.SelectItem(item);
        return CScriptResult::Done();
    });
    commands.Register("expand", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no path");
        CWxTreePort& tree = context.frame->GetTreePort();
        const TreeItem item = FindTreeNodeByPath(tree, arguments[0]);
        if (item == kNoTreeItem)
            return CScriptResult::Fail("no node " + arguments[0]);
        tree.Expand(item, TreeExpand::Expand);
        return CScriptResult::Done();
    });

    // click-row <index>: selects the item list's row and tells the frame, as a click does.
    commands.Register("click-row", [](CScriptContext& context, const Arguments& arguments) {
        long row = -1;
        if (arguments.empty() || !ReadNumber(arguments[0], row) ||
            !context.frame->GetItemList()->SelectRow(row))
            return CScriptResult::Fail("no such row");
        context.frame->GetCore().GetRouter().Send(FrameMessages::WM_APP_ITEM_CLICKED);
        return CScriptResult::Done();
    });

    // command <number>: a menu command, run after this script step (it may open a modal dialog,
    // which "dialog" then ends).
    commands.Register("command", [](CScriptContext& context, const Arguments& arguments) {
        long id = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], id))
            return CScriptResult::Fail("no command number");
        const CCommandState state =
            context.frame->GetCore().GetCommands().GetState(static_cast<unsigned>(id));
        if (!state.enabled)
            return CScriptResult::Fail("command " + arguments[0] + " is not available");
        CMainFrame* frame = context.frame;
        frame->CallAfter([frame, id]() { frame->RunCommand(static_cast<unsigned>(id)); });
        return CScriptResult::Done();
    });

    // send <message> [wParam] [text]: a frame message, sent as a pane would send it.
    commands.Register("send", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        long wParam = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], message) ||
            (arguments.size() > 1 && !ReadNumber(arguments[1], wParam)))
            return CScriptResult::Fail("usage: send <message> [wParam] [text]");
        const CUtf8String text(arguments.size() > 2 ? arguments[2].c_str() : "");
        context.frame->GetCore().GetRouter().Send(static_cast<unsigned>(message), wParam, 0, text);
        return CScriptResult::Done();
    });

    // wait-message <number> [seconds]: a frame message of that number has been handled.
    commands.Register("wait-message", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], message))
            return CScriptResult::Fail("no message number");
        for (const CScriptContext::Message& seen : context.messages)
        {
            if (seen.call.message == static_cast<unsigned>(message))
                return CScriptResult::Done();
        }
        return CScriptResult::Wait();
    });

    // answer <yes|no|ok|cancel>: the answer to the next prompt.
    commands.Register("answer", [](CScriptContext& context, const Arguments& arguments) {
        const int code = arguments.empty() ? 0 : AnswerCode(arguments[0]);
        if (code == 0)
            return CScriptResult::Fail("answer yes, no, ok or cancel");
        context.prompts.QueueAnswer(code);
        return CScriptResult::Done();
    });

    // answer-file <path|cancel>: how the next file dialog is answered.
    commands.Register("answer-file", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("answer-file with a path or cancel");
        context.fileDialogs.QueueAnswer(arguments[0] == "cancel" ? std::string() : arguments[0]);
        return CScriptResult::Done();
    });

    // dialog <ok|cancel> [seconds]: waits for a modal dialog and ends it with that button.
    commands.Register("dialog", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty() || (arguments[0] != "ok" && arguments[0] != "cancel"))
            return CScriptResult::Fail("dialog ok or cancel");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        dialog->EndModal(arguments[0] == "ok" ? wxID_OK : wxID_CANCEL);
        return CScriptResult::DoneThenYield();
    });

    // browse <url>: the browser pane goes to the address.
    commands.Register("browse", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no address");
        context.frame->GetBrowserPane()->Navigate(CUtf8String(arguments[0].c_str()));
        return CScriptResult::Done();
    });

    // wait-page <text> [seconds]: a page other than the first blank one has loaded and its source
    // holds the text.
    commands.Register("wait-page", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no text");
        CWxBrowserPane* browser = context.frame->GetBrowserPane();
        if (browser->GetLoadedCount() < 2 || browser->IsBusy())
            return CScriptResult::Wait();
        CUtf8String source;
        browser->GetPageSource(source);
        return source.Contains(arguments[0].c_str()) ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // resize <width> <height>
    commands.Register("resize", [](CScriptContext& context, const Arguments& arguments) {
        long width = 0;
        long height = 0;
        if (arguments.size() < 2 || !ReadNumber(arguments[0], width) || !ReadNumber(arguments[1], height))
            return CScriptResult::Fail("usage: resize <width> <height>");
        context.frame->SetSize(static_cast<int>(width), static_cast<int>(height));
        return CScriptResult::Done();
    });

    // close [report file]: closes the main window; once it has shut down, the report says what
    // could not be stopped.
    commands.Register("close", [](CScriptContext& context, const Arguments& arguments) {
        if (!arguments.empty())
            context.closeReport = arguments[0];
        if (context.frame != nullptr)
        {
            CMainFrame* frame = context.frame;
            frame->CallAfter([frame]() { frame->Close(); });
        }
        return CScriptResult::Done();
    });
}
