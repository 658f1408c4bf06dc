#pragma once

// The frame without windows (FrameTest), for tests of what the item list and the browser pane show:
// a list database whose one channel the first refresh fills from a loopback feed (items of every
// media kind), the subscription tree loaded from its file, a recording desktop, and the program's
// own item templates.

#include "tests/support/FrameTest.h"
#include "tests/support/TestPaths.h"
#include "ui/core/items/ItemPage.h"
#include "ui/core/items/ItemRows.h"

#include <string>

namespace quenlark::test
{

class ItemFrameTest : public FrameTest
{
protected:
    static constexpr const char* kChannelTitle = "Fixture";

    void SetUp() override
    {
        SetUpLists({"default.mdb"});
        m_server.ServeText("/feed.xml", FeedXml(), "application/rss+xml");
        m_server.ServeText("/story", "<html><body>story</body></html>", "text/html");
        m_server.ServeText("/e.mp3", "ID3 episode", "audio/mpeg");
        m_server.ServeText("/m.mp4", "movie", "video/mp4");
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" + Quoted(FeedUrl()) + ", " +
                             Quoted(kChannelTitle) + ")"));
    }

    std::string FeedUrl() const { return m_server.Url("/feed.xml"); }
    std::string Link(const std::string& name) const { return m_server.Url("/" + name); }

    // Items of every media kind, the first one the oldest (the list shows the newest first).
    virtual std::string FeedXml() const
    {
        const auto item = [this](const std::string& title, const std::string& link,
                                 const std::string& enclosure, const std::string& type) {
            std::string xml = "<item><title>" + title + "</title><link>" + link +
                              "</link><description>&lt;p&gt;About " + title +
                              "&lt;/p&gt;</description><pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate>";
            if (!enclosure.empty())
                xml += "<enclosure url=\"" + enclosure + "\" length=\"11\" type=\"" + type + "\"/>";
            return xml + "</item>";
        };
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Fixture Feed</title><link>" +
               m_server.BaseUrl() + "/</link><description>d</description><image><url>" + Link("logo.png") +
               "</url><title>Logo</title><link>" + m_server.BaseUrl() + "/</link></image>" +
               item("Story", Link("story"), "", "") +
               item("Episode", Link("episode"), Link("e.mp3"), "audio/mpeg") +
               item("Movie", Link("movie"), Link("m.mp4"), "video/mp4") +
               item("Paper", Link("paper"), Link("paper.pdf"), "application/pdf") +
               item("Swarm", Link("swarm"), Link("show.torrent"), "application/x-bittorrent") +
               item("Live", Link("live"), "rtsp://127.0.0.1:1/live", "") +
               item("Trap", "javascript:document.title='owned'", "", "") + "</channel></rss>";
    }

    // Starts the frame on a tree of one list holding the channel (and a News Watch when given
    // keywords) and waits for the first refresh to store the feed.
    CMainFrameCore& StartFrame(const std::string& watchKeywords = "")
    {
        std::string tree = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quenlark><channel name=\"Main\" "
                           "type=\"newsfeed\" status=\"expand\"><newsfeed name=\"News\" url=\"default.mdb\" "
                           "status=\"expand\"/>";
        if (!watchKeywords.empty())
            tree += "<keyword name=\"Watch\" value=\"" + watchKeywords + "\"/>";
        tree += "</channel></Quenlark>";
        WriteTree(tree);

        CMainFrameCore& frame = MakeFrame();
        EXPECT_STREQ(frame.GetItemWork().GetTemplateFolder().GetString(),
                     GetProgramTemplateFolder().GetString());
        // The templates the build puts beside the program (the test programs lie elsewhere).
        frame.GetItemWork().SetTemplateFolder((ProgramFolder() + "/template").c_str());
        frame.OnCreateClient();
        EXPECT_TRUE(PumpUntilIdle());
        return frame;
    }

    // Until every lane of the item work is idle and its follow-ups are handled.
    bool Settle()
    {
        return Pump([this] {
            return m_frame->GetItemWork().GetPendingCount() == 0 &&
                   m_frame->GetRouter().GetPendingCount() == 0;
        });
    }

    TreeItem ListNode() const { return m_tree.GetChildItem(m_tree.GetRootItem()); }
    TreeItem FeedNode() const { return m_tree.GetChildItem(ListNode()); }
    std::string Label(TreeItem item) const { return m_tree.GetItemText(item).GetString(); }

    // Selects the channel's node as the tree view does.
    void SelectFeed()
    {
        m_tree.SelectItem(FeedNode());
        Send(FrameMessages::WM_APP_TREE_SELCHANGED);
    }

    int RowOf(const std::string& title) const
    {
        for (int n = 0; n < m_items.GetRowCount(); ++n)
        {
            if (title == m_items.GetRow(n)->title)
                return n;
        }
        return -1;
    }
    const CItemRow& Row(const std::string& title) const { return *m_items.GetRow(RowOf(title)); }

    // Clicks a row as the view does and waits for its page.
    std::string ClickRow(int row, std::intptr_t wParam = 0)
    {
        const std::size_t before = m_browser.pages.size();
        m_items.SelectRow(row);
        Send(FrameMessages::WM_APP_ITEM_CLICKED, wParam);
        EXPECT_TRUE(Pump([&] { return m_browser.pages.size() > before; }));
        return m_browser.LastPage();
    }

    std::string ItemColumn(const std::string& link, const char* column)
    {
        ListFile list;
        return list.Text("item", column, "link = " + Quoted(link));
    }

    RecordingShell m_shell;
};

} // namespace quenlark::test
