/*
 * These tests check that SetRunAtLogon, SetRunAtLogonSelf and RemoveRunAtLogon keep two records in
 * step: an autostart desktop entry and a Run value in the registry store. The fixture points HOME,
 * XDG_CONFIG_HOME and XDG_CONFIG_DIRS into a temporary folder, so the user entry lands under
 * config/autostart and the machine-wide entry lands under system/autostart. Each test then reads
 * back both records through the same store and checks the files on disk.
 */
#include "platform/desktop/RunAtLogon.h"

#include "foundation/desktop/CRegistryStore.h"
#include "foundation/desktop/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// Run values for both roots are read under this one key path; only the RegistryRoot passed to
// RunValue tells user from machine.
constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunAtLogonTest : public testing::Test
{
protected:
    // Follows XDG_CONFIG_HOME as the fixture sets it.
    std::string UserEntry() const { return m_dir.File("config/autostart/Quenlark.desktop"); }
    // The machine-wide entry goes to the first XDG_CONFIG_DIRS entry, not to the /etc/xdg that
    // follows it.
    std::string MachineEntry() const { return m_dir.File("system/autostart/Quenlark.desktop"); }

    // The Run value; "<missing>" when there is none.
    static std::string RunValue(RegistryRoot root, const std::u16string& name = u"Quenlark")
    {
        // If either the key cannot be opened or the value cannot be read, the result is
        // "<missing>", so an absent key and an absent value read the same.
        RegistryKey key;
        std::u16string text;
        if (!CRegistryStore().OpenKey(root, kRunKey, key) || !RegReadString(key, name, text))
            return "<missing>";
        return CUtf8String(text.c_str()).GetString();
    }

    // m_dir must come first: the ScopedEnv initialisers below call m_dir.File. Members are
    // destroyed in reverse order, so the variables are restored before the folder is removed.
    TempDir m_dir;
    ScopedEnv m_home{"HOME", m_dir.File("home")};
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.File("config")};
    ScopedEnv m_system{"XDG_CONFIG_DIRS", m_dir.File("system") + ":/etc/xdg"};
};

TEST_F(RunAtLogonTest, EntryAndValueFollowTheSettingAndRepeatsChangeNothing)
{
    // The space forces the Exec value to be quoted, as the expected entry shows.
    const char* command = "/opt/My Apps/Quenlark";
    ASSERT_TRUE(SetRunAtLogon("Quenlark", command, /*machineWide=*/false));
    EXPECT_EQ(ReadFileText(UserEntry()), "[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quenlark\n"
                                         "Exec=\"/opt/My Apps/Quenlark\"\n");
    EXPECT_EQ(RunValue(RegistryRoot::CurrentUser), command);

    // The inode is compared because a replacement written through a new file and renamed would
    // carry a different inode. An unchanged inode shows the second call left the entry alone.
    struct stat first = {};
    ASSERT_EQ(stat(UserEntry().c_str(), &first), 0);
    // The registry file is snapshotted as well, to show the repeat call does not rewrite the
    // stored value either.
    const std::string registry = ReadFileText(m_dir.File("config/Quenlark/registry.xml"));
    ASSERT_TRUE(SetRunAtLogon("Quenlark", command, /*machineWide=*/false));
    struct stat second = {};
    ASSERT_EQ(stat(UserEntry().c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "an unchanged entry is not rewritten";
    EXPECT_EQ(ReadFileText(m_dir.File("config/Quenlark/registry.xml")), registry);

    EXPECT_TRUE(RemoveRunAtLogon("Quenlark", /*machineWide=*/false));
    EXPECT_FALSE(std::filesystem::exists(UserEntry()));
    EXPECT_EQ(RunValue(RegistryRoot::CurrentUser), "<missing>");
    // A second removal finds neither record and reports false rather than success.
    EXPECT_FALSE(RemoveRunAtLogon("Quenlark", /*machineWide=*/false)) << "nothing left to remove";
    // An empty autostart folder shows that no leftover file remains from writing or removing the
    // entry.
    EXPECT_EQ(std::filesystem::directory_iterator(m_dir.File("config/autostart")),
              std::filesystem::directory_iterator())
        << "no temporary file left behind";
}

TEST_F(RunAtLogonTest, SelfIsTheRunningProgram)
{
    char path[4096];
    // readlink does not add a terminator, so the string is built from the returned length; one
    // byte is held back for that reason.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    ASSERT_GT(length, 0);
    const std::string self(path, static_cast<std::size_t>(length));

    ASSERT_TRUE(SetRunAtLogonSelf("Quenlark", /*machineWide=*/false));
    // The newlines on both sides make the match cover the whole Exec line, not just part of one.
    EXPECT_NE(ReadFileText(UserEntry()).find("\nExec=\"" + self + "\"\n"), std::string::npos);
    EXPECT_EQ(RunValue(RegistryRoot::CurrentUser), self);
}

TEST_F(RunAtLogonTest, MachineWideGoesToTheSystemFolderAndFailsWhereItCannotWrite)
{
    ASSERT_TRUE(SetRunAtLogon("Quenlark", "/usr/bin/quenlark", /*machineWide=*/true));
    EXPECT_EQ(ReadFileText(MachineEntry()),
              "[Desktop Entry]\nType=Application\nName=Quenlark\nExec=\"/usr/bin/quenlark\"\n");
    EXPECT_EQ(RunValue(RegistryRoot::LocalMachine), "/usr/bin/quenlark");
    // A machine-wide call touches only the LocalMachine root and the system folder, which the next
    // line checks on the user side.
    EXPECT_EQ(RunValue(RegistryRoot::CurrentUser), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(UserEntry()));
    EXPECT_TRUE(RemoveRunAtLogon("Quenlark", /*machineWide=*/true));
    EXPECT_EQ(RunValue(RegistryRoot::LocalMachine), "<missing>");

    // A folder that cannot be made (a file stands in its way, which stops the administrator too):
    // the call fails and records nothing.
    ScopedEnv blocked("XDG_CONFIG_DIRS", m_dir.Write("blocked", "not a folder"));
    // XDG_CONFIG_DIRS now names a plain file, so no autostart folder can be made beneath it. The
    // expectation on the next line shows the registry value is not written when the entry fails.
    EXPECT_FALSE(SetRunAtLogon("Quenlark", "/usr/bin/quenlark", /*machineWide=*/true));
    EXPECT_EQ(RunValue(RegistryRoot::LocalMachine), "<missing>");
}

TEST_F(RunAtLogonTest, NamesAndCommandsThatCannotBeEntriesAreRefused)
{
    // The cases are an empty name, dot segments, names with a slash and a name with a newline.
    // Each is refused by both Set and Remove.
    for (const char* name : {"", ".", "..", "a/b", "../Quenlark", "bad\nname"})
    {
        EXPECT_FALSE(SetRunAtLogon(name, "/usr/bin/quenlark", /*machineWide=*/false)) << name;
        EXPECT_FALSE(RemoveRunAtLogon(name, /*machineWide=*/false)) << name;
    }
    // The cases are an empty command, a command with a byte IsDesktopEntryText rejects, and a
    // command with a control byte.
    for (const char* command : {"", "/opt/\xFF/quenlark", "/opt/\x01/quenlark"})
        EXPECT_FALSE(SetRunAtLogon("Quenlark", command, /*machineWide=*/false)) << command;
    // Neither the config nor the home folder exists, so refusal comes before any folder is
    // created.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("config")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("home")));
}

} // namespace
