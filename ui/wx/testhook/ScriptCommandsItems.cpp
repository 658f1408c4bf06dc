/*
 * Adds two script commands about the main frame's item list. One writes a JSON snapshot of the
 * list rows, the selection and hit row, the sort and filter settings, the tree's selected label
 * and the browser pane's page into a file through WriteScriptFile. The other polls until the list
 * holds a given number of rows and both the item work and the router report nothing pending.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/items/ItemRows.h"
#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <cstdlib>

namespace
{

using Arguments = CScriptCommands::Arguments;

// Copies exactly GetLength() bytes, so the result does not depend on a terminating NUL and keeps
// any embedded NUL bytes.
std::string Text(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

std::string DumpItems(CScriptContext& context)
{
    CMainFrame& frame = *context.frame;
    const CQuenlarkView* view = frame.GetItemList();
    // When GetConfig() returns null, a default-constructed CWindowSettings stands in, so the sort
    // and filter keys then report its default values.
    const CWindowSettings settings =
        GetConfig() != nullptr ? GetConfig()->GetWindowSettings() : CWindowSettings();
    CJsonWriter json;
    json.BeginObject();
    json.Key("listMode").Number(static_cast<std::int64_t>(frame.GetCore().GetListMode()));
    json.Key("selected").Number(static_cast<std::int64_t>(view->GetSelectedRow()));
    json.Key("hitRow").Number(static_cast<std::int64_t>(view->GetHitRow()));
    json.Key("sortColumn").Number(static_cast<std::int64_t>(settings.nSortColumn));
    json.Key("sortOrder").Number(static_cast<std::int64_t>(settings.nSortOrder));
    json.Key("filter").Number(static_cast<std::int64_t>(settings.nFilterList));
    const CWxTreePort& tree = frame.GetTreePort();
    json.Key("treeSelection").String(Text(tree.GetItemText(tree.GetSelectedItem())));
    CUtf8String source;
    // GetPageSource fills the out parameter, so the page object can only be built after this call.
    frame.GetBrowserPane()->GetPageSource(source);
    json.Key("page")
        .BeginObject()
        .Key("source")
        .String(Text(source))
        .Key("title")
        .String(Text(frame.GetBrowserPane()->GetPageTitle()))
        .Key("address")
        .String(Text(frame.GetBrowserPane()->GetAddressText()))
        .EndObject();
    json.Key("rows").BeginArray();
    // GetRow's result is dereferenced unchecked, so the index must stay below GetRowCount().
    for (int index = 0; index < view->GetRowCount(); ++index)
    {
        const CItemRow& row = *view->GetRow(index);
        json.BeginObject()
            .Key("title")
            .String(row.title)
            .Key("author")
            .String(row.author)
            .Key("date")
            .String(row.date)
            .Key("link")
            .String(Text(RowLink(row)))
            .Key("list")
            .String(Text(RowListFile(row)))
            .Key("enclosure")
            .String(Text(RowEnclosureUrl(row)))
            .Key("kind")
            .Number(static_cast<std::int64_t>(RowKind(row)))
            .Key("archived")
            .Bool(RowArchived(row))
            .Key("read")
            .Bool(row.read)
            .Key("image")
            .Number(static_cast<std::int64_t>(row.image))
            .EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.GetText();
}

} // namespace

void RegisterItemScriptCommands(CScriptCommands& commands)
{
    // The rows and their records, the selection, sort order and filter, the tree's selected label and
    // the browser pane's page (no menu states: those may ask the clipboard).
    commands.Register("dump frame items", [](CScriptContext& context, const Arguments& arguments) {
        // Hands WriteScriptFile the whole argument list, so the target file is chosen by whatever
        // argument it reads.
        return WriteScriptFile(arguments, DumpItems(context));
    });

    // The list holds that many rows and no item work is left.
    commands.Register("wait frame items", [](CScriptContext& context, const Arguments& arguments) {
        // A missing count fails at once instead of waiting, since no row count could ever satisfy
        // it.
        if (arguments.empty())
            return CScriptResult::Fail("no count");
        // atoi yields 0 for text that is not a number, so "abc" waits for an empty list.
        const int count = std::atoi(arguments[0].c_str());
        CMainFrameCore& core = context.frame->GetCore();
        const bool settled =
            core.GetItemWork().GetPendingCount() == 0 && core.GetRouter().GetPendingCount() == 0;
        // Done needs all three at once; for example, "wait frame items 5" with 5 rows but one
        // router job pending returns Wait, and the runner asks again later.
        return settled && context.frame->GetItemList()->GetRowCount() == count ? CScriptResult::Done()
                                                                               : CScriptResult::Wait();
    });
}
