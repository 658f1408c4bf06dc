#include "ui/core/search/FrameHandlersSearch.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/search/ISearchDialogPort.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"

namespace
{

// Find: the query dialog over the lists' labels; its query runs on the chosen list's database and
// the rows fill the item list.
void OnFind(CMainFrameCore& frame)
{
    std::vector<CUtf8String> lists;
    std::vector<CUtf8String> labels;
    if (!frame.CollectRefreshList(kNoTreeItem, lists, 0) ||
        !frame.CollectRefreshList(kNoTreeItem, labels, 1) || lists.size() != labels.size())
        return;
    CItemQuery query(CItemQuery::kScopeTitleAndDescription);
    int chosen = -1;
    if (!GetSearchDialog(frame.GetServices().searchDialog).Run(labels, query, chosen))
        return;
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= lists.size())
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsDatabaseNameEmpty).GetString(), "", kMessageBoxOk);
        return;
    }
    if (query.keywords.IsEmpty())
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsSearchPhraseEmpty).GetString(), "", kMessageBoxOk);
        return;
    }
    // The dialog names the list by its label; the search needs its database.
    query.list = lists[chosen];
    ShowSearchResults(frame, query);
}

} // namespace

void RegisterSearchHandlers(CMainFrameCore& frame)
{
    frame.GetCommands().Register(FrameCommandIds::kFind, [&frame]() { OnFind(frame); });
}
