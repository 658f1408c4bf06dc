// Every XML file the program writes takes a text with a control character (as an XML 1.1 feed, a
// pasted label or a typed name may bring) and is written and read back, the character dropped.

#include "feeds/CFeedStore.h"
#include "feeds/COpmlOutlineReader.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/frame/CTreeFile.h"
#include "ui/core/items/RssExport.h"
#include "ui/core/opml/OpmlExport.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace
{

// Writes a file holding `text` where the writer keeps it and returns what reading the file back
// gives there; "(not written)" when the write failed.
using RoundTrip = std::function<std::string(const std::string& text, const std::string& folder)>;

// Returned when a writer reports failure. It differs from "(not read)", so a failing expectation
// shows which half broke.
constexpr const char* kNotWritten = "(not written)";

// Puts the text into a channel's label and into a list child's stored text, then saves the tree
// and loads it into a fresh model. Returns label|text, so both fields are checked.
std::string TreeFile(const std::string& text, const std::string& folder)
{
    const std::string path = folder + "/tree.xml";
    CTreeModel tree;
    const TreeItem channel = tree.InsertItem(kNoTreeItem, kNoTreeItem, text.c_str(), 0, 0,
                                             std::make_unique<CTreeItemData>("", TreeNodeChannel));
    tree.InsertItem(channel, kNoTreeItem, "List", 0, 0,
                    std::make_unique<CTreeItemData>(text.c_str(), TreeNodeList));
    if (!CTreeFile::Save(path.c_str(), tree))
        return kNotWritten;
    CTreeModel loaded;
    if (CTreeFile::Load(path.c_str(), loaded, nullptr) != TreeFileLoad::Loaded)
        return "(not read)";
    // After loading, the root item is the saved channel and its first child is the list.
    const TreeItem list = loaded.GetChildItem(loaded.GetRootItem());
    return std::string(loaded.GetItemText(loaded.GetRootItem()).GetString()) + "|" +
           loaded.GetItemData(list)->GetText().GetString();
}

// The directory node's label and stored text both hold the text. They come back as the single
// entry's name and url.
std::string DirectoryFile(const std::string& text, const std::string& folder)
{
    const std::string path = folder + "/directory.xml";
    CTreeModel tree;
    tree.InsertItem(kNoTreeItem, kNoTreeItem, text.c_str(), 0, 0,
                    std::make_unique<CTreeItemData>(text.c_str(), TreeNodeDirectory));
    if (!SaveDirectoryXml(tree, path.c_str()))
        return kNotWritten;
    std::vector<CDirectoryEntry> entries;
    if (!ReadDirectoryList(path.c_str(), entries) || entries.size() != 1)
        return "(not read)";
    return std::string(entries[0].name.GetString()) + "|" + entries[0].url.GetString();
}

// Only the folder's label reaches the export, so the one outline's text is returned twice to fit
// the two-field expectation.
std::string OpmlExport(const std::string& text, const std::string& folder)
{
    const std::string path = folder + "/export.opml";
    CTreeModel tree;
    tree.InsertItem(kNoTreeItem, kNoTreeItem, text.c_str(), 0, 0,
                    std::make_unique<CTreeItemData>("", TreeNodeFolder));
    if (!SaveTreeAsOpml(tree, kNoTreeItem, path.c_str()))
        return kNotWritten;
    COpmlOutlineReader reader;
    if (!reader.ReadFile(path.c_str()) || reader.GetOutlines().size() != 1)
        return "(not read)";
    return std::string(reader.GetOutlines()[0].text.GetString()) + "|" +
           reader.GetOutlines()[0].text.GetString();
}

// The folder argument is unused here and in the next two writers, which save where the
// configuration keeps its files. The value is read back only after DeleteConfig, through a new
// GetConfig.
std::string Preferences(const std::string& text, const std::string&)
{
    CPodcastSettings podcast = GetConfig()->GetPodcastSettings();
    podcast.strPostProcessCommand = text.c_str();
    GetConfig()->SetPodcastSettings(podcast);
    if (!GetConfig()->Save())
        return kNotWritten;
    DeleteConfig();
    const std::string read = GetConfig()->GetPodcastSettings().strPostProcessCommand.GetString();
    return read + "|" + read;
}

// The text serves as both user name and password. The name must come back cleaned, while the
// password must come back unchanged.
std::string Credentials(const std::string& text, const std::string&)
{
    GetConfig()->GetCredentials().SetSiteCredential("http://127.0.0.1:1/", text.c_str(), text.c_str());
    if (!GetConfig()->SaveCredentials())
        return kNotWritten;
    DeleteConfig();
    CUtf8String user;
    CUtf8String auth;
    if (!GetConfig()->GetCredentials().FindSiteCredential("http://127.0.0.1:1/", user, auth))
        return "(not read)";
    // The password is written encoded, so it comes back exactly as it was.
    if (text != auth.GetString())
        return "(password changed)";
    return std::string(user.GetString()) + "|" + user.GetString();
}

std::string DownloadQueue(const std::string& text, const std::string&)
{
    {
        // This manager lives in its own scope, so it is gone before the second one is built and
        // reads the saved queue.
        CDownloadManager manager(nullptr);
        manager.AddItem(CTransferItem(CTransferItem::kTypeFile, CTransferItem::kMediaAudio, text.c_str(),
                                      "default.mdb", "http://127.0.0.1:1/feed", "http://127.0.0.1:1/item",
                                      "http://127.0.0.1:1/a.mp3"));
        if (!manager.SaveList())
            return kNotWritten;
    }
    CDownloadManager restored(nullptr);
    // Exactly one restored item is required, carrying the label that held the text.
    if (restored.GetCount() != 1)
        return "(not read)";
    const std::string label = restored.GetItems()[0].GetLabel().GetString();
    return label + "|" + label;
}

// An item stored before texts were cleaned on the way in, exported from the item list.
std::string RssExportFile(const std::string& text, const std::string& folder)
{
    using quenlark::test::Quoted;
    // The text goes into the item table by plain SQL, so the exporter itself has to drop the
    // character.
    const std::string link = "http://127.0.0.1:1/item";
    quenlark::test::ListFile list;
    // Clearing the table first leaves one item per call, which the single-item check after parsing
    // relies on.
    list.Run("DELETE FROM item");
    list.Run("INSERT INTO item (title, link, description, feed) VALUES (" + Quoted(text) + ", " +
             Quoted(link) + ", " + Quoted(text) + ", 'http://127.0.0.1:1/feed')");
    list.Close();
    // The fake list hands ExportRss one row that names the item by its link and its list file.
    quenlark::test::FakeItemList rows;
    CItemRow row;
    row.link = link;
    row.listFile = std::make_shared<const std::string>("default.mdb");
    rows.rows = {row};
    const std::string path = folder + "/items.rss";
    if (!ExportRss(rows, path.c_str()))
        return kNotWritten;
    CFeedStore parsed;
    CDiskFile file(path.c_str());
    // The export is parsed as a feed. Exactly one item must come back, and its title|description
    // is returned.
    if (!parsed.ParseFile(file, false) || parsed.GetItems().size() != 1)
        return "(not read)";
    return std::string(parsed.GetItems()[0].title.GetString()) + "|" +
           parsed.GetItems()[0].description.GetString();
}

// Adds nothing to its base, which supplies m_dir, the folder handed to each writer.
class XmlWritersTest : public quenlark::test::ListDatabaseTest
{
};

} // namespace

TEST_F(XmlWritersTest, ATextWithAControlCharacterIsWrittenAndReadBack)
{
    // Each writer's name is used only in the failure message.
    const struct
    {
        const char* writer;
        RoundTrip roundTrip;
    } writers[] = {
        {"tree file", TreeFile},       {"directory list", DirectoryFile}, {"OPML export", OpmlExport},
        {"preferences", Preferences},  {"credentials", Credentials},      {"download queue", DownloadQueue},
        {"RSS export", RssExportFile},
    };
    for (const auto& writer : writers)
    {
        // Covers each control character from 1 to 31 except tab, line feed and carriage return, 28
        // in all, so each of the 7 writers makes 28 round trips.
        for (int c = 1; c < 0x20; ++c)
        {
            if (c == '\t' || c == '\n' || c == '\r')
                continue;
            const std::string text = "Show " + std::string(1, static_cast<char>(c)) + " One";
            // Only the character is dropped and the spaces on both sides stay. For c = 1, the text
            // "Show ", character 1, " One" must come back as "Show  One" with two spaces.
            const std::string expected = "Show  One";
            EXPECT_EQ(expected + "|" + expected, writer.roundTrip(text, m_dir.Path()))
                << writer.writer << ", character " << c;
        }
    }
}
