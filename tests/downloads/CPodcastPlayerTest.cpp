/*
 * Tests the three podcast players and the factory that picks one by exact name. CM3uPlayer writes
 * an #EXTM3U file with CRLF line ends. CLibraryPlayer keeps one playlist named Quenlark in an
 * IMediaLibrary, here CRecordingLibrary, which keeps playlists in memory and logs every change.
 * CDesktopPlayer writes its file on Commit and hands the path to an IShellOpenPort, here
 * CRecordingOpener. Every player takes tracks through AddTrack and RemoveTrack, answers
 * ContainsTrack, and finishes with SavePlaylist or Commit, while ShellOpenArguments builds the
 * xdg-open command line.
 */
#include "downloads/CPodcastPlayer.h"

#include "downloads/CDesktopPlayer.h"
#include "downloads/CLibraryPlayer.h"
#include "downloads/CM3uPlayer.h"
#include "downloads/IMediaLibrary.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "web/IShellOpenPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

// ---------------------------------------------------------------------------------------------
// A media library in memory that records what the player asks of it.

struct CFakePlaylist
{
    // Matched against the id that the player passes to delete, clear, append and contains.
    std::string id;
    // Compared with the name asked for in FindPlaylists; several playlists may share one name.
    std::string name;
    // Tracks in the order they were appended.
    std::vector<std::string> tracks;
};

// Works on vectors owned by the test and held by reference, so the test can inspect playlists and
// the call log after the player has taken ownership of the library. Only Open and the calls that
// change a playlist are logged; FindPlaylists and ContainsTrack are not.
class CRecordingLibrary : public IMediaLibrary
{
public:
    CRecordingLibrary(bool reachable, std::vector<CFakePlaylist>& playlists, std::vector<std::string>& calls)
        : m_reachable(reachable), m_playlists(playlists), m_calls(calls)
    {
    }

    bool Open() override
    {
        m_calls.push_back("open");
        // Stores reachability as the open state, which FindPlaylists, CreatePlaylist and
        // GetErrorText report from then on.
        return m_open = m_reachable;
    }
    bool FindPlaylists(const CUtf8String& name, std::vector<CUtf8String>& ids) override
    {
        // Returns every id whose name matches, in stored order, but reports success only once
        // opened.
        ids.clear();
        for (const CFakePlaylist& playlist : m_playlists)
            if (name.Equals(playlist.name.c_str()))
                ids.emplace_back(playlist.id.c_str());
        return m_open;
    }
    bool CreatePlaylist(const CUtf8String& name, CUtf8String& id) override
    {
        m_calls.push_back(std::string("create ") + name.GetString());
        // Every created playlist gets the id "new", so later appends find it under that id.
        m_playlists.push_back({"new", name.GetString(), {}});
        id = "new";
        return m_open;
    }
    // Delete, clear and append ignore the open state and fail only when no playlist has the id.
    bool DeletePlaylist(const CUtf8String& id) override
    {
        m_calls.push_back(std::string("delete ") + id.GetString());
        return Erase(id);
    }
    bool ClearPlaylist(const CUtf8String& id) override
    {
        m_calls.push_back(std::string("clear ") + id.GetString());
        CFakePlaylist* playlist = Find(id);
        if (playlist != nullptr)
            playlist->tracks.clear();
        return playlist != nullptr;
    }
    bool AppendTrack(const CUtf8String& id, const CUtf8String& path) override
    {
        m_calls.push_back(std::string("append ") + id.GetString() + " " + path.GetString());
        CFakePlaylist* playlist = Find(id);
        if (playlist != nullptr)
            playlist->tracks.emplace_back(path.GetString());
        return playlist != nullptr;
    }
    bool ContainsTrack(const CUtf8String& id, const CUtf8String& path) override
    {
        const CFakePlaylist* playlist = Find(id);
        // Not logged; true when the playlist holds the path at least once.
        return playlist != nullptr &&
               std::count(playlist->tracks.begin(), playlist->tracks.end(), path.GetString()) > 0;
    }
    // Empty once opened; "unreachable" both before Open and after a failed Open.
    CUtf8String GetErrorText() const override { return m_open ? "" : "unreachable"; }

private:
    // Returns a pointer into m_playlists; callers use it at once, before any push_back or erase
    // could move the elements.
    CFakePlaylist* Find(const CUtf8String& id)
    {
        for (CFakePlaylist& playlist : m_playlists)
            if (id.Equals(playlist.id.c_str()))
                return &playlist;
        return nullptr;
    }
    // Removes only the first playlist with the id; returns false when none has it.
    bool Erase(const CUtf8String& id)
    {
        const auto found =
            std::find_if(m_playlists.begin(), m_playlists.end(),
                         [&id](const CFakePlaylist& playlist) { return id.Equals(playlist.id.c_str()); });
        if (found == m_playlists.end())
            return false;
        m_playlists.erase(found);
        return true;
    }

    bool m_reachable;
    bool m_open = false;
    std::vector<CFakePlaylist>& m_playlists;
    std::vector<std::string>& m_calls;
};

// Records each target instead of opening it, and always reports success.
class CRecordingOpener : public IShellOpenPort
{
public:
    bool Open(const CUtf8String& target) override
    {
        opened.emplace_back(target.GetString());
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation by name

TEST(CreatePodcastPlayerTest, MakesThePlayerOfItsExactName)
{
    CXercesPlatformGuard guard;
    TempDir dir;
    // Points the documents folder into the temporary directory for the config used below.
    ScopedEnv documents("QUENLARK_DOCUMENTS_DIR", dir.File("Documents"));
    // No server answers here, so the library player comes up unconnected without waiting.
    ScopedEnv mpdHost("MPD_HOST", dir.File("no-server.sock"));

    auto m3u = CreatePodcastPlayer("m3u");
    ASSERT_NE(nullptr, dynamic_cast<CM3uPlayer*>(m3u.get()));
    EXPECT_STREQ("Quenlark :: Podcast", m3u->GetName().GetString());
    EXPECT_STREQ("MPEG Version 3.0 URL", m3u->GetDescription().GetString());

    auto library = CreatePodcastPlayer("apple");
    ASSERT_NE(nullptr, dynamic_cast<CLibraryPlayer*>(library.get()));
    EXPECT_FALSE(static_cast<CLibraryPlayer*>(library.get())->IsConnected());

    auto desktop = CreatePodcastPlayer("microsoft");
    ASSERT_NE(nullptr, dynamic_cast<CDesktopPlayer*>(desktop.get()));
    // The desktop player's file is Quenlark.m3u inside the config's music folder.
    const std::string musicFolder = GetConfig()->GetMusicFolder().GetPath().GetString();
    EXPECT_EQ(musicFolder + "/Quenlark.m3u",
              static_cast<CDesktopPlayer*>(desktop.get())->GetPlaylistFile().GetPath().GetString());

    // Names must match exactly: other letter case, a trailing space, the empty name, an unknown
    // name and null all give no player.
    for (const char* other : {"M3U", "Apple", "MICROSOFT", "m3u ", "", "itunes"})
        EXPECT_EQ(nullptr, CreatePodcastPlayer(other)) << '"' << other << '"';
    EXPECT_EQ(nullptr, CreatePodcastPlayer(nullptr));
    // Runs before the ScopedEnv objects restore the documents variable at the end of the scope.
    DeleteConfig();
}

// ---------------------------------------------------------------------------------------------
// The playlist-file player

TEST(CM3uPlayerTest, WritesTheHeaderThenEachTrackOnceInOrder)
{
    // Every file starts with #EXTM3U and ends every line with CRLF. Paths are written byte for
    // byte and a repeat is skipped. Removing an absent path changes nothing. A path holding CR or
    // LF is dropped whole, since it would start a new entry in the file.
    const struct
    {
        const char* name;
        std::vector<std::string> added;
        std::vector<std::string> removed;
        std::string file;
    } cases[] = {
        {"no tracks", {}, {}, "#EXTM3U\r\n"},
        {"paths kept as they are",
         {"/m/b c.mp3", "/m/\"q\" & <x>.ogg", "/m/\xC3\xA9t\xC3\xA9.mp3", "relative.mp3"},
         {},
         "#EXTM3U\r\n/m/b c.mp3\r\n/m/\"q\" & <x>.ogg\r\n/m/\xC3\xA9t\xC3\xA9.mp3\r\nrelative.mp3\r\n"},
        {"a repeated path is listed once",
         {"/m/a.mp3", "/m/b.mp3", "/m/a.mp3"},
         {},
         "#EXTM3U\r\n/m/a.mp3\r\n/m/b.mp3\r\n"},
        {"comparison is byte-wise", {"/m/a.mp3", "/m/A.mp3"}, {}, "#EXTM3U\r\n/m/a.mp3\r\n/m/A.mp3\r\n"},
        {"removal",
         {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"},
         {"/m/b.mp3", "/m/missing.mp3"},
         "#EXTM3U\r\n/m/a.mp3\r\n/m/c.mp3\r\n"},
        {"a line break would start a new entry",
         {"/m/a.mp3", "/m/x\n/etc/passwd", "/m/y\r.mp3"},
         {},
         "#EXTM3U\r\n/m/a.mp3\r\n"},
    };
    TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new player for each case, so no tracks carry over.
        CM3uPlayer player;
        for (const std::string& path : c.added)
            player.AddTrack(path.c_str());
        for (const std::string& path : c.removed)
            player.RemoveTrack(path.c_str());
        // A longer file of an earlier run is replaced whole.
        dir.Write("Quenlark.m3u", std::string(500, 'x'));
        CDiskFile file(dir.File("Quenlark.m3u").c_str());
        // The 500-byte file written just before must be replaced whole, so matching the expected
        // text also shows the old bytes were cut off.
        EXPECT_TRUE(player.SavePlaylist(file));
        EXPECT_EQ(c.file, ReadFileText(dir.File("Quenlark.m3u")));
        // ContainsTrack must agree with the file: a path counts as contained exactly when it
        // appears as a whole line, so removed and dropped paths answer false.
        for (const std::string& path : c.added)
        {
            const bool kept =
                ReadFileText(dir.File("Quenlark.m3u")).find("\r\n" + path + "\r\n") != std::string::npos;
            EXPECT_EQ(kept, player.ContainsTrack(path.c_str())) << path;
        }
    }
}

TEST(CM3uPlayerTest, ReportsAFileThatCannotBeWrittenAndHasNothingToCommit)
{
    TempDir dir;
    CM3uPlayer player;
    player.AddTrack("/m/a.mp3");
    CDiskFile missingFolder(dir.File("missing/Quenlark.m3u").c_str());
    // The folder does not exist and is not created, so the write fails.
    EXPECT_FALSE(player.SavePlaylist(missingFolder));
    // The m3u player has nothing to do on Commit and reports false.
    EXPECT_FALSE(player.Commit());
    player.SetName("Other");
    player.SetDescription("Text");
    CDiskFile file(dir.File("Quenlark.m3u").c_str());
    EXPECT_TRUE(player.SavePlaylist(file));
    EXPECT_EQ("#EXTM3U\r\n/m/a.mp3\r\n", ReadFileText(dir.File("Quenlark.m3u")))
        << "name and description are not written";
}

// ---------------------------------------------------------------------------------------------
// The music-library player

TEST(CLibraryPlayerTest, ReducesSeveralPlaylistsToOneEmptiedPlaylist)
{
    // Three playlists are named Quenlark; p5 differs only in case, and p2 is unrelated.
    std::vector<CFakePlaylist> playlists = {
        {"p1", "Quenlark", {"/m/old1.mp3"}}, {"p2", "Other", {"/m/keep.mp3"}},
        {"p3", "Quenlark", {"/m/old3.mp3"}}, {"p4", "Quenlark", {}},
        {"p5", "quenlark", {"/m/case.mp3"}},
    };
    std::vector<std::string> calls;
    CLibraryPlayer player(std::make_unique<CRecordingLibrary>(true, playlists, calls));

    EXPECT_TRUE(player.IsConnected());
    // Extra playlists of the name are deleted starting from the last one found, p4 and then p3;
    // the first, p1, is kept and cleared.
    EXPECT_EQ((std::vector<std::string>{"open", "delete p4", "delete p3", "clear p1"}), calls);
    // p1, p2 and p5 remain, in their original order.
    ASSERT_EQ(3u, playlists.size());
    EXPECT_EQ("p1", playlists[0].id);
    EXPECT_TRUE(playlists[0].tracks.empty());
    EXPECT_EQ((std::vector<std::string>{"/m/keep.mp3"}), playlists[1].tracks);
    EXPECT_EQ((std::vector<std::string>{"/m/case.mp3"}), playlists[2].tracks) << "names compare byte-wise";

    // New tracks go to the kept playlist p1.
    player.AddTrack("/m/new.mp3");
    EXPECT_EQ((std::vector<std::string>{"/m/new.mp3"}), playlists[0].tracks);
    EXPECT_TRUE(player.ContainsTrack("/m/new.mp3"));
    // The track that clearing removed no longer counts as contained.
    EXPECT_FALSE(player.ContainsTrack("/m/old1.mp3"));
}

TEST(CLibraryPlayerTest, CreatesThePlaylistWhenThereIsNone)
{
    std::vector<CFakePlaylist> playlists = {{"p1", "Other", {"/m/keep.mp3"}}};
    std::vector<std::string> calls;
    CLibraryPlayer player(std::make_unique<CRecordingLibrary>(true, playlists, calls));

    EXPECT_TRUE(player.IsConnected());
    // With no playlist of that name, one is created under the id "new", and appends go there.
    EXPECT_EQ((std::vector<std::string>{"open", "create Quenlark"}), calls)
        << "a new playlist is not emptied";
    player.AddTrack("/m/a b.mp3");
    // RemoveTrack leaves the library unchanged, so the track stays in playlists[1], the created
    // playlist.
    player.RemoveTrack("/m/a b.mp3");
    EXPECT_TRUE(player.ContainsTrack("/m/a b.mp3")) << "removal leaves the library's playlist alone";
    EXPECT_EQ((std::vector<std::string>{"/m/a b.mp3"}), playlists[1].tracks);
    // Commit succeeds while the library is connected.
    EXPECT_TRUE(player.Commit());
    CDiskFile file("/nonexistent/Quenlark.m3u");
    EXPECT_FALSE(player.SavePlaylist(file));
}

TEST(CLibraryPlayerTest, DoesNothingWhenTheLibraryCannotBeReached)
{
    std::vector<CFakePlaylist> playlists = {{"p1", "Quenlark", {"/m/old.mp3"}}};
    std::vector<std::string> calls;
    CLibraryPlayer player(std::make_unique<CRecordingLibrary>(false, playlists, calls));

    // Open failed, so no change reaches the library: the log holds only open, old.mp3 stays, and
    // ContainsTrack and Commit answer false.
    EXPECT_FALSE(player.IsConnected());
    EXPECT_STREQ("unreachable", player.GetErrorText().GetString());
    player.AddTrack("/m/a.mp3");
    EXPECT_FALSE(player.ContainsTrack("/m/old.mp3"));
    EXPECT_FALSE(player.Commit());
    EXPECT_EQ((std::vector<std::string>{"open"}), calls);
    EXPECT_EQ((std::vector<std::string>{"/m/old.mp3"}), playlists[0].tracks);
}

// ---------------------------------------------------------------------------------------------
// The desktop player

TEST(CDesktopPlayerTest, CommitWritesThePlaylistAndOpensIt)
{
    TempDir dir;
    CRecordingOpener opener;
    // The opener is passed in, so Commit reports to it instead of to the installed port.
    CDesktopPlayer player(CDiskFile(dir.File("Quenlark.m3u").c_str()), &opener);
    EXPECT_STREQ("Quenlark", player.GetName().GetString());
    // As with the m3u player, the repeated a.mp3 is kept once and the path with a newline is
    // dropped; d.mp3 is removed again just below.
    for (const char* path : {"/m/a.mp3", "/m/b; rm -rf ~.mp3", "/m/a.mp3", "/m/c\n.mp3", "/m/d.mp3"})
        player.AddTrack(path);
    player.RemoveTrack("/m/d.mp3");
    // This player answers false even for a track it holds.
    EXPECT_FALSE(player.ContainsTrack("/m/a.mp3"));
    CDiskFile other(dir.File("other.m3u").c_str());
    // Saving to another file fails and leaves that file uncreated; Commit writes to the file given
    // at construction.
    EXPECT_FALSE(player.SavePlaylist(other));
    EXPECT_FALSE(other.Exists());

    // Commit writes the playlist and then passes its path to the opener once.
    EXPECT_TRUE(player.Commit());
    EXPECT_EQ("#EXTM3U\r\n/m/a.mp3\r\n/m/b; rm -rf ~.mp3\r\n", ReadFileText(dir.File("Quenlark.m3u")));
    EXPECT_EQ((std::vector<std::string>{dir.File("Quenlark.m3u")}), opener.opened);
}

TEST(CDesktopPlayerTest, OpensNothingWhenThePlaylistCannotBeWritten)
{
    TempDir dir;
    CRecordingOpener opener;
    // The folder does not exist, so the write fails and the opener must not be called.
    CDesktopPlayer player(CDiskFile(dir.File("missing/Quenlark.m3u").c_str()), &opener);
    player.AddTrack("/m/a.mp3");
    EXPECT_FALSE(player.Commit());
    EXPECT_TRUE(opener.opened.empty());
}

TEST(CDesktopPlayerTest, UsesTheInstalledShellOpenPortByDefault)
{
    TempDir dir;
    CRecordingOpener opener;
    // Installed globally before the player is built and removed only after Commit; a player built
    // without an opener uses it.
    SetShellOpenPort(&opener);
    CDesktopPlayer player(CDiskFile(dir.File("Quenlark.m3u").c_str()));
    EXPECT_TRUE(player.Commit());
    SetShellOpenPort(nullptr);
    EXPECT_EQ((std::vector<std::string>{dir.File("Quenlark.m3u")}), opener.opened);
    // After removal, GetShellOpenPort returns a port other than the recording one.
    EXPECT_NE(&opener, &GetShellOpenPort());
}

TEST(ShellOpenArgumentsTest, PassesTheTargetAsOneArgumentThatIsNeverAnOption)
{
    // Each target stays a single argument with its shell characters untouched. A leading dash gets
    // "./" in front, so xdg-open cannot read the target as an option while the relative path still
    // names the same file.
    const struct
    {
        const char* target;
        const char* argument;
    } cases[] = {
        {"/m/Quenlark.m3u", "/m/Quenlark.m3u"},
        {"/m/a b; rm -rf ~ $(x) `y`.m3u", "/m/a b; rm -rf ~ $(x) `y`.m3u"},
        {"--help", "./--help"},
        {"-x.m3u", "./-x.m3u"},
    };
    for (const auto& c : cases)
        EXPECT_EQ((std::vector<std::string>{"xdg-open", c.argument}), ShellOpenArguments(c.target))
            << c.target;
}
