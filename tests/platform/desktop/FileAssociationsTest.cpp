/*
 * Tests RegisterFileTypes and RegisterShellFileTypesEx in a sandbox: the fixture points HOME and
 * the XDG data, config and data-dirs variables into one TempDir and seeds a system globs2. The
 * tests read back the desktop entry, the user's mimeapps.list, the MIME package and values under
 * RegistryRoot::ClassesRoot. They compare Snapshots to prove that a repeat call writes nothing.
 * They cover first registration, and user defaults that are kept unless consent is given, with the
 * replaced choice stored as a backup. They also cover the icon, a moved program, media player
 * types, types the system lacks and unusable program paths.
 */
#include "platform/desktop/FileAssociations.h"

#include "foundation/desktop/CRegistryStore.h"
#include "foundation/desktop/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

constexpr const char* kProgram = "/opt/quenlark/Quenlark";

// A system shared-MIME database that knows every type the program registers or restores.
constexpr const char* kSystemGlobs = "# comment\n"
                                     "50:application/rss+xml:*.rss\n"
                                     "50:text/x-opml+xml:*.opml\n"
                                     "50:application/x-bittorrent:*.torrent\n"
                                     "50:audio/mpeg:*.mp3\n"
                                     "50:application/vnd.ms-wpl:*.wpl\n";

// A file's identity and contents: a rewrite through rename changes the inode even within one
// clock tick.
struct Snapshot
{
    bool exists = false;
    ino_t inode = 0;
    timespec modified{};
    std::string bytes;

    // A missing file equals only another missing one, since Take leaves every field at its
    // default.
    bool operator==(const Snapshot& other) const
    {
        return exists == other.exists && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

Snapshot Take(const std::string& path)
{
    Snapshot snapshot;
    struct stat info = {};
    // If stat fails, as it does for a missing file, the default snapshot is returned.
    if (stat(path.c_str(), &info) != 0)
        return snapshot;
    snapshot.exists = true;
    snapshot.inode = info.st_ino;
    snapshot.modified = info.st_mtim;
    snapshot.bytes = ReadFileText(path);
    return snapshot;
}

// Every file in a folder tree, for "nothing else was left behind" checks.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    // Errors such as a missing folder are reported here instead of thrown, so the listing is just
    // empty.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
    {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    // Sorted so that listings compare equal whatever order the iterator gives.
    std::sort(files.begin(), files.end());
    return files;
}

class FileAssociationsTest : public testing::Test
{
protected:
    // Every test starts with a system database that knows all the types; one test overwrites it.
    FileAssociationsTest() { m_dir.Write("system/mime/globs2", kSystemGlobs); }

    // The places the code under test writes to: the desktop entry, the MIME package, the user's
    // list and the stored registry.
    std::string EntryPath() const { return m_dir.File("data/applications/quenlark.desktop"); }
    std::string PackagePath() const { return m_dir.File("data/mime/packages/quenlark.xml"); }
    std::string MimeAppsPath() const { return m_dir.File("config/mimeapps.list"); }
    std::string RegistryPath() const { return m_dir.File("config/Quenlark/registry.xml"); }

    // A value under HKEY_CLASSES_ROOT; "<missing>" when there is none.
    static std::string Value(const std::u16string& subkey, const std::u16string& name = u"")
    {
        // A missing key or value gives <missing>, so an empty string is a value that exists but is
        // empty.
        RegistryKey key;
        std::u16string text;
        if (!CRegistryStore().OpenKey(RegistryRoot::ClassesRoot, subkey, key) ||
            !RegReadString(key, name, text))
            return "<missing>";
        return CUtf8String(text.c_str()).GetString();
    }

    static std::string Backup(const std::u16string& mimeType)
    {
        // The backup sits under the type's own key, kMimeTypeKeyPrefix followed by the MIME type,
        // as the value kBackupValueName.
        return Value(kMimeTypeKeyPrefix + mimeType, kBackupValueName);
    }

    TempDir m_dir;
    // Declared after m_dir, so the folder exists when these point HOME and the XDG folders into
    // it.
    ScopedEnv m_home{"HOME", m_dir.File("home")};
    ScopedEnv m_data{"XDG_DATA_HOME", m_dir.File("data")};
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.File("config")};
    ScopedEnv m_system{"XDG_DATA_DIRS", m_dir.File("system")};
};

TEST_F(FileAssociationsTest, FirstStartRegistersEverythingAndTheNextRewritesNothing)
{
    // Without consent, but with no defaults set, the program still becomes the default for its
    // three types.
    RegisterFileTypes(kProgram, /*userConsents=*/false);

    // The program path is quoted and %f passes one file; each type is followed by a ';'.
    EXPECT_EQ(ReadFileText(EntryPath()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quenlark\n"
              "Exec=\"/opt/quenlark/Quenlark\" %f\n"
              "Icon=quenlark\n"
              "Terminal=false\n"
              "Categories=Network;Feed;\n"
              "MimeType=application/rss+xml;text/x-opml+xml;application/x-bittorrent;\n");
    EXPECT_EQ(ReadFileText(MimeAppsPath()), "[Default Applications]\n"
                                            "application/rss+xml=quenlark.desktop;\n"
                                            "text/x-opml+xml=quenlark.desktop;\n"
                                            "application/x-bittorrent=quenlark.desktop;\n");
    EXPECT_FALSE(std::filesystem::exists(PackagePath())) << "the system knows every type";

    struct Expected
    {
        std::u16string key;
        std::u16string name;
        const char* data;
    };
    // Each extension names a class key that holds a description, an icon and an open command with
    // the program path; the rss class also gets ddeexec in the [open("...")] form that
    // CInstanceChannel decodes.
    const Expected values[] = {
        {u".rss", u"", "rssfile"},
        {u".rss", u"Content Type", "text/xml"},
        {u".rss\\OpenWithList\\Quenlark", u"", ""},
        {u"rssfile", u"", "Really Simple Syndication File"},
        {u"rssfile\\DefaultIcon", u"", "\"/opt/quenlark/Quenlark\",1"},
        {u"rssfile\\Shell\\open\\command", u"", "\"/opt/quenlark/Quenlark\" \"%1\""},
        {u"rssfile\\Shell\\open\\ddeexec", u"", "[open(\"%1\")]"},
        {u".opml", u"", "opmlfile"},
        {u"opmlfile", u"", "Outline Processor Markup Language File"},
        {u"opmlfile\\DefaultIcon", u"", "\"/opt/quenlark/Quenlark\",2"},
        {u".torrent", u"Content Type", "application/x-bittorrent"},
        {u"torrentfile", u"", "BitTorrent File"},
        {u"torrentfile\\DefaultIcon", u"", "\"/opt/quenlark/Quenlark\",3"},
        {u"torrentfile\\Shell\\open\\command", u"", "\"/opt/quenlark/Quenlark\" \"%1\""},
    };
    for (const Expected& value : values)
        EXPECT_EQ(Value(value.key, value.name), value.data) << CUtf8String(value.key.c_str()).GetString();
    EXPECT_EQ(Backup(u"application/rss+xml"), "<missing>") << "there was no handler to keep";

    // The repeat call must keep each file's inode, modification time and bytes, and must leave no
    // other file, such as a temporary, behind.
    const std::vector<std::string> files = {EntryPath(), MimeAppsPath(), RegistryPath()};
    std::vector<Snapshot> before;
    for (const std::string& file : files)
        before.push_back(Take(file));
    const std::vector<std::string> everything = FilesBelow(m_dir.Path());

    RegisterFileTypes(kProgram, /*userConsents=*/false);

    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(Take(files[i]) == before[i]) << files[i] << " was rewritten";
    EXPECT_EQ(FilesBelow(m_dir.Path()), everything) << "no file added, none left behind";
}

TEST_F(FileAssociationsTest, TheUsersChoicesStayAndOnlyConsentTakesThemOverKeepingThemAsBackup)
{
    // rss has another default, torrent lists the program second, and opml appears only under
    // [Added Associations], which is not a default.
    const std::string userList = "[Default Applications]\n"
                                 "application/rss+xml=otherreader.desktop;\n"
                                 "application/x-bittorrent=torrentclient.desktop;quenlark.desktop;\n"
                                 "text/html=browser.desktop;\n"
                                 "\n"
                                 "[Added Associations]\n"
                                 "text/x-opml+xml=outliner.desktop;\n";
    m_dir.Write("config/mimeapps.list", userList);
    // Set to 0600 so the test can check that a rewrite keeps the user's permissions.
    chmod(MimeAppsPath().c_str(), 0600);

    // A start: the types the user chose for stay as they are; the one without a choice is taken.
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    // Only opml, which has no default, is taken and appended to the group; torrent keeps the
    // program in second place.
    EXPECT_EQ(ReadFileText(MimeAppsPath()),
              "[Default Applications]\n"
              "application/rss+xml=otherreader.desktop;\n"
              "application/x-bittorrent=torrentclient.desktop;quenlark.desktop;\n"
              "text/html=browser.desktop;\n"
              "text/x-opml+xml=quenlark.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "text/x-opml+xml=outliner.desktop;\n");
    EXPECT_NE(ReadFileText(EntryPath())
                  .find("MimeType=application/rss+xml;text/x-opml+xml;application/x-bittorrent;"),
              std::string::npos)
        << "the types are registered all the same";
    EXPECT_EQ(Backup(u"application/rss+xml"), "<missing>");
    const Snapshot untouched = Take(MimeAppsPath());
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    // The list's inode and modification time must stay the same, not only its bytes.
    EXPECT_TRUE(Take(MimeAppsPath()) == untouched) << "the next start changes nothing";

    // With the user's consent the program comes first, the choices it replaced kept.
    RegisterFileTypes(kProgram, /*userConsents=*/true);
    // The program goes first with the replaced choice after it; torrent's own later entry for the
    // program is dropped rather than repeated.
    EXPECT_EQ(ReadFileText(MimeAppsPath()),
              "[Default Applications]\n"
              "application/rss+xml=quenlark.desktop;otherreader.desktop;\n"
              "application/x-bittorrent=quenlark.desktop;torrentclient.desktop;\n"
              "text/html=browser.desktop;\n"
              "text/x-opml+xml=quenlark.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "text/x-opml+xml=outliner.desktop;\n");
    struct stat info = {};
    ASSERT_EQ(stat(MimeAppsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's file keeps its permissions";
    // Each replaced first choice is kept as a backup; opml had no default to replace.
    EXPECT_EQ(Backup(u"application/rss+xml"), "otherreader.desktop");
    EXPECT_EQ(Backup(u"application/x-bittorrent"), "torrentclient.desktop");
    EXPECT_EQ(Backup(u"text/x-opml+xml"), "<missing>");

    // The user picks the other reader again: a start leaves it, a start with consent takes the
    // type back and keeps the choice it replaced.
    m_dir.Write("config/mimeapps.list", "[Default Applications]\napplication/rss+xml=third.desktop;\n");
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    // The position equals the header's length, so the user's new choice is still the first line of
    // the group.
    EXPECT_EQ(ReadFileText(MimeAppsPath()).find("application/rss+xml=third.desktop;\n"),
              std::string("[Default Applications]\n").size());
    RegisterFileTypes(kProgram, /*userConsents=*/true);
    // The backup now holds the latest choice that was replaced.
    EXPECT_EQ(Backup(u"application/rss+xml"), "third.desktop");
}

TEST_F(FileAssociationsTest, AChoiceInTheUsersOtherListsCountsAsTheUsersToo)
{
    // With the desktop set, config/gnome-mimeapps.list and applications/mimeapps.list in the data
    // folder are read too. Their defaults for torrent and opml count as the user's, so only rss is
    // written.
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    m_dir.Write("config/gnome-mimeapps.list",
                "[Default Applications]\napplication/x-bittorrent=client.desktop;\n");
    m_dir.Write("data/applications/mimeapps.list",
                "[Default Applications]\ntext/x-opml+xml=outliner.desktop;\n");

    RegisterFileTypes(kProgram, /*userConsents=*/false);
    EXPECT_EQ(ReadFileText(MimeAppsPath()), "[Default Applications]\n"
                                            "application/rss+xml=quenlark.desktop;\n");
}

TEST_F(FileAssociationsTest, TheProgramsPictureBecomesTheIconTheEntryNames)
{
    const std::string program = m_dir.File("program/Quenlark");
    // Eight bytes of PNG signature plus seven letters, 15 bytes in all.
    const std::string picture("\x89PNG\r\n\x1a\npicture", 15);
    // The picture sits in resources/images beside the program, where registration picks it up.
    m_dir.Write("program/resources/images/program.png", picture);
    RegisterFileTypes(program.c_str(), /*userConsents=*/false);

    EXPECT_NE(ReadFileText(EntryPath()).find("\nIcon=quenlark\n"), std::string::npos);
    // Installed as the 16x16 hicolor icon named quenlark, which is the name the entry's Icon key
    // gives.
    const std::string icon = m_dir.File("data/icons/hicolor/16x16/apps/quenlark.png");
    EXPECT_EQ(ReadFileText(icon), picture);
    const Snapshot installed = Take(icon);
    RegisterFileTypes(program.c_str(), /*userConsents=*/false);
    EXPECT_TRUE(Take(icon) == installed) << "not written again";
}

TEST_F(FileAssociationsTest, MovingTheProgramRewritesItsPaths)
{
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    const std::string moved = "/home/u/My \"Apps\"/$dir/Gr\xC3\xBC\xC3\x9F"
                              "e 100%/Quenlark";
    // A different path must rewrite the entry and the registry, not be skipped as already
    // registered.
    RegisterFileTypes(moved.c_str(), /*userConsents=*/false);

    const std::string entry = ReadFileText(EntryPath());
    // Inside the quoted Exec argument, quote and dollar gain a backslash that is itself doubled,
    // and % becomes %%; the C++ literal doubles each backslash again.
    EXPECT_NE(entry.find("\nExec=\"/home/u/My \\\\\"Apps\\\\\"/\\\\$dir/Gr\xC3\xBC\xC3\x9F"
                         "e 100%%/Quenlark\" %f\n"),
              std::string::npos)
        << entry;
    EXPECT_EQ(Value(u"rssfile\\DefaultIcon"), "\"" + moved + "\",1");
    EXPECT_EQ(Value(u"torrentfile\\Shell\\open\\command"), "\"" + moved + "\" \"%1\"");
    // opml too has an empty OpenWithList entry for the program.
    EXPECT_EQ(Value(u".opml\\OpenWithList\\Quenlark"), "");
}

TEST_F(FileAssociationsTest, MediaPlayerDefaultsAreLeftAloneWithoutConsent)
{
    const std::string userList = "[Default Applications]\n"
                                 "audio/mpeg=otherplayer.desktop;\n"
                                 "application/vnd.ms-wpl=otherplayer.desktop;\n";
    m_dir.Write("config/mimeapps.list", userList);
    // A registry default for .mp3 that names another handler, set before the first call.
    ASSERT_TRUE(RegWriteString(RegistryRoot::ClassesRoot, u".mp3", u"", u"OtherPlayer.mp3"));

    RegisterFileTypes(kProgram, /*userConsents=*/false);
    const std::string after = ReadFileText(MimeAppsPath());
    // The user's lines stay first and unchanged; only additions may follow them.
    EXPECT_EQ(after.substr(0, userList.size()), userList);
    EXPECT_EQ(Value(u".mp3"), "OtherPlayer.mp3");
    EXPECT_EQ(Backup(u"audio/mpeg"), "<missing>");

    // With consent, the player's default comes back and the other handler is kept.
    RegisterFileTypes(kProgram, /*userConsents=*/true);
    // With consent, the media types are removed from the list rather than set to the program. .mp3
    // gets mp3file, and the old handler is kept under kBackupValueName.
    const std::string taken = ReadFileText(MimeAppsPath());
    EXPECT_EQ(taken.find("audio/mpeg"), std::string::npos) << taken;
    EXPECT_EQ(taken.find("application/vnd.ms-wpl"), std::string::npos) << taken;
    EXPECT_EQ(Backup(u"audio/mpeg"), "otherplayer.desktop");
    EXPECT_EQ(Value(u".mp3"), "mp3file");
    EXPECT_EQ(Value(u".mp3", kBackupValueName), "OtherPlayer.mp3");
    EXPECT_EQ(Value(u".wpl"), "<missing>") << "an extension without a handler stays without one";

    // A third call with consent must leave both files as they are.
    const Snapshot registry = Take(RegistryPath());
    const Snapshot list = Take(MimeAppsPath());
    RegisterFileTypes(kProgram, /*userConsents=*/true);
    EXPECT_TRUE(Take(RegistryPath()) == registry) << "already the player's: nothing to do";
    EXPECT_TRUE(Take(MimeAppsPath()) == list);
}

TEST_F(FileAssociationsTest, TypesTheSystemDoesNotKnowAreDeclared)
{
    // Only torrent is known here: *.rss.old does not count as a glob for *.rss, so rss and opml
    // are declared in the package.
    m_dir.Write("system/mime/globs2", "50:application/x-bittorrent:*.torrent\n"
                                      "50:application/rss+xml:*.rss.old\n");
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    // Each undeclared type gets its description, application/xml as its parent, and its glob.
    EXPECT_EQ(ReadFileText(PackagePath()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/rss+xml\">\n"
              "    <comment>Really Simple Syndication File</comment>\n"
              "    <sub-class-of type=\"application/xml\"/>\n"
              "    <glob pattern=\"*.rss\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"text/x-opml+xml\">\n"
              "    <comment>Outline Processor Markup Language File</comment>\n"
              "    <sub-class-of type=\"application/xml\"/>\n"
              "    <glob pattern=\"*.opml\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // A repeat call leaves the package as it is.
    const Snapshot package = Take(PackagePath());
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    EXPECT_TRUE(Take(PackagePath()) == package);

    // Once the system declares them itself, ours goes.
    m_dir.Write("system/mime/globs2", kSystemGlobs);
    // Once kSystemGlobs knows every type again, the package is deleted.
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    EXPECT_FALSE(std::filesystem::exists(PackagePath()));
}

TEST_F(FileAssociationsTest, AProgramPathTheDesktopCannotHoldSetsNoDefaults)
{
    // An empty program path writes no registry value.
    RegisterFileTypes("", /*userConsents=*/false);
    EXPECT_EQ(Value(u".rss"), "<missing>") << "no program to name";

    RegisterFileTypes("/opt/\xFF\xFE/Quenlark", /*userConsents=*/false);
    // No desktop entry is written for a path it cannot hold, and no list is written either.
    EXPECT_FALSE(std::filesystem::exists(EntryPath()));
    EXPECT_FALSE(std::filesystem::exists(MimeAppsPath())) << "no default may name a missing entry";
}

TEST_F(FileAssociationsTest, ShellDocumentTypeIsRegisteredAndRemoved)
{
    // With compat and registerTypes true, Quenlark.Document is registered with open, print,
    // printto and ddeexec commands.
    RegisterShellFileTypesEx(kProgram, /*compat=*/true, /*registerTypes=*/true);
    EXPECT_EQ(Value(u"Quenlark.Document"), "Quenlark Document");
    EXPECT_EQ(Value(u"Quenlark.Document\\DefaultIcon"), "\"/opt/quenlark/Quenlark\",1");
    EXPECT_EQ(Value(u"Quenlark.Document\\shell\\open\\command"), "\"/opt/quenlark/Quenlark\" \"%1\"");
    EXPECT_EQ(Value(u"Quenlark.Document\\shell\\print\\command"), "\"/opt/quenlark/Quenlark\" /p \"%1\"");
    EXPECT_EQ(Value(u"Quenlark.Document\\shell\\printto\\command"),
              "\"/opt/quenlark/Quenlark\" /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    EXPECT_EQ(Value(u"Quenlark.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    // .opml had no handler yet, so it is pointed at the document type and given an empty ShellNew
    // NullFile value.
    EXPECT_EQ(Value(u".opml"), "Quenlark.Document") << "the extension had no handler";
    EXPECT_EQ(Value(u".opml\\ShellNew", u"NullFile"), "");

    // The file types of the frame take .opml over; the document type then leaves it alone.
    RegisterFileTypes(kProgram, /*userConsents=*/false);
    // After RegisterFileTypes gives .opml to opmlfile, the document type must neither take it back
    // nor write anything.
    const Snapshot registry = Take(RegistryPath());
    RegisterShellFileTypesEx(kProgram, /*compat=*/true, /*registerTypes=*/true);
    EXPECT_EQ(Value(u".opml"), "opmlfile");
    EXPECT_TRUE(Take(RegistryPath()) == registry);

    // registerTypes false removes the document type's keys but leaves .opml, which now belongs to
    // opmlfile.
    RegisterShellFileTypesEx(kProgram, /*compat=*/true, /*registerTypes=*/false);
    EXPECT_EQ(Value(u"Quenlark.Document"), "<missing>");
    EXPECT_EQ(Value(u"Quenlark.Document\\shell\\open\\ddeexec"), "<missing>");
    EXPECT_EQ(Value(u".opml"), "opmlfile") << "another type's extension is not removed";
}

} // namespace
