#include "ui/core/CMainFrameCore.h"
#include "ui/core/FrameHandlers.h"
#include "ui/core/SubscriptionTree.h"

#include "feeds/CFeedStore.h"
#include "feeds/FrameMessages.h"

void RegisterRefreshHandlers(CMainFrameCore& frame)
{
    // One list's part of a refresh pass is done: its expanded feeds show their new unread counts.
    frame.GetRouter().Register(FrameMessages::WM_APP_FEED_REFRESHED, [&frame](const CFrameCall& call) -> std::intptr_t {
        ITreePort* tree = frame.GetPanes().tree;
        if (tree == nullptr)
            return 0;
        const TreeItem list = FindTreeItem(*tree, call.text, kNoTreeItem, TreeMatch::Text, TreeNodeList);
        if (list != kNoTreeItem)
        {
            CFeedStore store;
            UpdateListLabels(*tree, list, store);
        }
        return 0;
    });
}
