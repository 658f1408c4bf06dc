/*
 * GetUserDocumentsFolder takes the XDG_DOCUMENTS_DIR line from user-dirs.dirs and falls back to
 * HOME/Documents. The file is looked up under XDG_CONFIG_HOME when that is set, else under
 * ~/.config. QUENLARK_DOCUMENTS_DIR overrides both. The table drives each file text through both
 * lookup locations.
 */
#include "platform/desktop/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

TEST(UserFoldersTest, DocumentsFolderFollowsTheUserDirsFile)
{
    TempDir dir;
    const std::string home = dir.File("home");
    // Each case is a file text, or none, and the folder it must yield once HOME is set to home.
    const struct
    {
        const char* name;
        const char* file; // null: no user-dirs.dirs
        std::string expected;
    } cases[] = {
        {"no file", nullptr, home + "/Documents"},
        {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Docs"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
        {"escapes and blanks", "  XDG_DOCUMENTS_DIR = \"$HOME/My\\ \\\"Files\\\"\"\r\n",
         home + "/My \"Files\""},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"relative is not supported", "XDG_DOCUMENTS_DIR=\"Docs\"\n", home + "/Documents"},
        {"comment", "# XDG_DOCUMENTS_DIR=\"/commented\"\n", home + "/Documents"},
        {"other keys", "XDG_DOWNLOAD_DIR=\"/dl\"\nXDG_DOCUMENTS_DIRS=\"/x\"\n", home + "/Documents"},
        {"last line wins", "XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\n",
         home + "/second"},
    };
    // The override is unset first, so the file parsing is what gets tested.
    ScopedEnv forced("QUENLARK_DOCUMENTS_DIR", std::nullopt);
    ScopedEnv homeEnv("HOME", home);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Once through XDG_CONFIG_HOME, once through the default ~/.config.
        for (const bool viaConfigHome : {true, false})
        {
            // Both possible file locations are cleared on each pass, so a file from the previous
            // pass cannot answer for this one.
            fs::remove_all(dir.File("config"));
            fs::remove_all(home);
            if (c.file != nullptr)
            {
                dir.Write(viaConfigHome ? "config/user-dirs.dirs" : "home/.config/user-dirs.dirs", c.file);
            }
            // std::nullopt unsets the variable, which sends the lookup to home/.config.
            ScopedEnv configHome("XDG_CONFIG_HOME", viaConfigHome
                                                        ? std::optional<std::string>(dir.File("config"))
                                                        : std::nullopt);
            EXPECT_EQ(c.expected, GetUserDocumentsFolder().GetString())
                << (viaConfigHome ? "XDG_CONFIG_HOME" : "~");
        }
    }

    // The last case's file still sits under home/.config, yet the variable alone decides the
    // result.
    ScopedEnv set("QUENLARK_DOCUMENTS_DIR", dir.File("forced"));
    EXPECT_EQ(dir.File("forced"), GetUserDocumentsFolder().GetString());
}

} // namespace
