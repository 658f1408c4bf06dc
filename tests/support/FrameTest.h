#pragma once

// The main frame without windows, for tests of its decisions: the data folder and list databases
// of ListDatabaseTest, a loopback server (the update check goes there too), recording fakes for
// the panes, a file dialog among the services, and the frame made on them with every concern's
// handlers registered as the program does. A test adds the panes and services it needs more of to
// m_panes and m_services before it makes the frame.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/FakeFileDialog.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ItemPaneFakes.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WaitFor.h"
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/tree/CTreeModel.h"

#include <fstream>
#include <memory>
#include <string>

namespace quenlark::test
{

class FrameTest : public ListDatabaseTest
{
protected:
    // A tree of one channel holding one list, "News" (default.mdb).
    static constexpr const char* kNewsTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

    // The frame goes first: its threads and handlers use the fakes until it has shut down.
    void TearDown() override
    {
        m_frame.reset();
        ListDatabaseTest::TearDown();
    }

    // The subscription tree file the frame loads.
    void WriteTree(const std::string& xml) const
    {
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << xml;
    }

    // A new frame on m_panes, m_services and the timer fake, with its handlers registered; none of
    // its creation steps has run. The frame made before goes once the new one exists, as the first
    // frame of a process that makes a second one would.
    CMainFrameCore& MakeFrame()
    {
        m_frame = std::make_unique<CMainFrameCore>();
        m_frame->AttachPanes(m_panes);
        m_frame->AttachServices(m_services);
        m_frame->GetTimers().SetDriver(&m_timers);
        RegisterFrameHandlers(*m_frame);
        return *m_frame;
    }
    // MakeFrame, with the tree file loaded into the tree (nothing refreshed).
    CMainFrameCore& MakeFrameWithTree()
    {
        MakeFrame().LoadFeedTree();
        return *m_frame;
    }

    // Handles what the frame's threads handed back, as the event loop would, until the condition holds.
    template <typename Condition> bool Pump(Condition condition)
    {
        return WaitFor([&] {
            m_frame->GetRouter().Drain();
            return condition();
        });
    }
    // Until no refresh pass runs and nothing it posted waits.
    bool PumpUntilIdle()
    {
        return Pump([this] { return m_frame->IsRefreshIdle(); });
    }

    std::intptr_t Send(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                       const CUtf8String& text = CUtf8String())
    {
        return m_frame->GetRouter().Send(message, wParam, lParam, text);
    }

    HttpTestServer m_server;
    ScopedEnv m_updateHost{"QUENLARK_UPDATE_HOST", m_server.BaseUrl()};
    CTreeModel m_tree;
    FakeItemList m_items;
    FakeBrowser m_browser;
    FakeStatusBar m_status;
    FakeWindow m_window;
    FakeTray m_tray;
    FakeTimerDriver m_timers;
    FakeFileDialog m_fileDialog;
    CFramePanes m_panes{.tree = &m_tree,
                        .items = &m_items,
                        .browser = &m_browser,
                        .status = &m_status,
                        .window = &m_window,
                        .tray = &m_tray};
    CFrameServices m_services{.fileDialog = &m_fileDialog};
    std::unique_ptr<CMainFrameCore> m_frame;
};

} // namespace quenlark::test
