/*
 * Exercises a site credential list through its public calls: case-insensitive lookup, the distinct
 * add, update, set and remove rules, copying out, loading from and saving to an XML file, and
 * concurrent use from several threads. Each test gets a fresh fixture holding an XML platform
 * guard, a temporary folder and an empty list, and checks results through small helpers that
 * flatten the list into comparable entries, read file permission bits and list folder contents.
 * File tests write input with the temporary folder, load or save, then compare entries, file text,
 * mode and folder contents.
 */
#include "settings/CSiteCredentialList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/xml/CXercesPlatformGuard.h"
#include "tests/support/TempDir.h"

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

namespace
{

class CSiteCredentialListTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the guard exists before
    // the list is constructed and outlives it.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    CSiteCredentialList m_list;
};

struct Entry
{
    std::string url;
    std::string user;
    std::string auth;
};

// Copies the list out through GetSiteCredentials and flattens each credential to plain strings,
// keeping the list's order, so whole lists compare with one EXPECT_EQ.
std::vector<Entry> Entries(const CSiteCredentialList& list)
{
    std::list<CSiteCredential> copy;
    list.GetSiteCredentials(copy);
    std::vector<Entry> out;
    for (const CSiteCredential& c : copy)
    {
        out.push_back({c.url.GetString(), c.user.GetString(), c.auth.GetString()});
    }
    return out;
}

// Field-by-field equality plus PrintTo let gtest compare Entry vectors and print readable values
// when they differ.
bool operator==(const Entry& a, const Entry& b)
{
    return a.url == b.url && a.user == b.user && a.auth == b.auth;
}

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.url << ", " << e.user << ", " << e.auth << "}";
}

mode_t ModeOf(const std::string& path)
{
    struct stat st = {};
    // Keeps only the permission, setuid, setgid and sticky bits; a path that stat cannot read
    // yields 0, which no expected mode equals.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so the result does not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CSiteCredentialListTest, SitesMatchIgnoringCaseOnly)
{
    ASSERT_TRUE(m_list.AddSiteCredential("http://Example.com/feed", "ann", "pw1"));
    CUtf8String user("untouched");
    CUtf8String auth("untouched");

    EXPECT_TRUE(m_list.Contains("HTTP://EXAMPLE.COM/FEED"));
    EXPECT_TRUE(m_list.FindSiteCredential("http://example.com/feed", user, auth));
    EXPECT_STREQ("ann", user.GetString());
    EXPECT_STREQ("pw1", auth.GetString());

    // No normalisation beyond case: a trailing slash is another site.
    for (const char* other :
         {"http://example.com/feed/", "http://example.com/fee", "", " http://example.com/feed"})
    {
        SCOPED_TRACE(other);
        CUtf8String u("untouched");
        CUtf8String a("untouched");
        EXPECT_FALSE(m_list.Contains(other));
        EXPECT_FALSE(m_list.FindSiteCredential(other, u, a));
        // A failed lookup must leave both output strings as they were.
        EXPECT_STREQ("untouched", u.GetString());
        EXPECT_STREQ("untouched", a.GetString());
    }
    // A null URL is accepted and simply not found.
    EXPECT_FALSE(m_list.Contains(nullptr));
}

TEST_F(CSiteCredentialListTest, AddUpdateSetAndRemoveFollowTheirRules)
{
    m_list.AddSiteCredential("http://a/", "ann", "1");
    m_list.AddSiteCredential("http://b/", "bob", "2");
    m_list.AddSiteCredential("http://c/", "cat", "3");

    // Add never replaces an existing site, yet reports success.
    EXPECT_TRUE(m_list.AddSiteCredential("HTTP://A/", "other", "x"));
    // Update only changes an existing entry, in place.
    EXPECT_TRUE(m_list.UpdateSiteCredential("http://B/", "bob2", "22"));
    EXPECT_FALSE(m_list.UpdateSiteCredential("http://d/", "dan", "4"));
    EXPECT_FALSE(m_list.Contains("http://d/"));
    // Set replaces and moves the site to the end, under the new spelling.
    EXPECT_TRUE(m_list.SetSiteCredential("http://A/", "ann2", "11"));
    EXPECT_TRUE(m_list.SetSiteCredential("http://e/", "eve", "5"));
    // Removal matches case-insensitively; the missing site on the next line is a quiet no-op.
    m_list.RemoveSiteCredential("http://C/");
    m_list.RemoveSiteCredential("http://missing/");

    const std::vector<Entry> expected = {
        {"http://b/", "bob2", "22"}, {"http://A/", "ann2", "11"}, {"http://e/", "eve", "5"}};
    EXPECT_EQ(expected, Entries(m_list));
    EXPECT_EQ(3u, m_list.GetCount());
}

TEST_F(CSiteCredentialListTest, GetSiteCredentialsReplacesTheCallersList)
{
    std::list<CSiteCredential> out;
    out.emplace_back("stale", "stale", "stale");
    // An empty list reports false yet still clears the stale entry from the caller's list.
    EXPECT_FALSE(m_list.GetSiteCredentials(out));
    EXPECT_TRUE(out.empty());

    m_list.AddSiteCredential("http://a/", "ann", "1");
    out.emplace_back("stale", "stale", "stale");
    // With one entry the call returns true and the stale element is replaced, not appended to,
    // leaving exactly one.
    EXPECT_TRUE(m_list.GetSiteCredentials(out));
    ASSERT_EQ(1u, out.size());
    EXPECT_STREQ("http://a/", out.front().url.GetString());
}

TEST_F(CSiteCredentialListTest, LoadDecodesSkipsAndKeepsTheFirstOfASite)
{
    // "c2VjcmV0" is base64 of "secret".
    const std::string path = m_dir.Write("auth.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Auth>
  <entry url="http://plain/" user="u1" auth="c2VjcmV0"/>
  <entry url="http://typed/" user="u2" auth="c2VjcmV0" crypto-type="base64"/>
  <entry url="http://none/" user="u3" auth="as-is" crypto-type="none"/>
  <entry url="http://upper/" user="u4" auth="c2VjcmV0" crypto-type="BASE64"/>
  <entry url="http://PLAIN/" user="second" auth="eA=="/>
  <entry url="http://nouser/" user="" auth="c2VjcmV0"/>
  <entry user="nourl" auth="c2VjcmV0"/>
  <group><entry url="http://nested/" user="u5" auth="YzJWamNtVjA=&#xD;&#xA;"/></group>
</Auth>
)");
    EXPECT_TRUE(m_list.LoadSiteCredentials(path.c_str()));
    // Expected: no crypto-type or "base64" decodes; "none" keeps the text; the case-mismatched
    // "BASE64" keeps the raw text; the second spelling of plain is dropped since the first wins;
    // empty user and missing url are skipped; the nested entry is still found and its line-broken
    // text decodes once.
    const std::vector<Entry> expected = {{"http://plain/", "u1", "secret"},
                                         {"http://typed/", "u2", "secret"},
                                         {"http://none/", "u3", "as-is"},
                                         {"http://upper/", "u4", "c2VjcmV0"},
                                         {"http://nested/", "u5", "c2VjcmV0"}};
    EXPECT_EQ(expected, Entries(m_list));
}

TEST_F(CSiteCredentialListTest, UnusableFilesLoadNothing)
{
    const struct
    {
        const char* name;
        // Null content means the case's file is never written, so the load sees a path that does
        // not exist.
        const char* content; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"cut in the root tag", "<Auth"},
        {"not xml", "url=http://a/ user=u"},
        {"foreign root", "<auth><entry url=\"http://a/\" user=\"u\" auth=\"eA==\"/></auth>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh list per case keeps a partial load from one case from hiding another's.
        CSiteCredentialList list;
        const std::string path = c.content != nullptr ? m_dir.Write(std::string(c.name) + ".xml", c.content)
                                                      : m_dir.File("none.xml");
        EXPECT_FALSE(list.LoadSiteCredentials(path.c_str()));
        EXPECT_FALSE(list.GetErrorText().IsEmpty());
        EXPECT_EQ(0u, list.GetCount());
    }
}

TEST_F(CSiteCredentialListTest, LoadNeverReadsAFileTheDocumentNames)
{
    const std::string path =
        m_dir.Write("auth.xml", "<!DOCTYPE Auth [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                                "<Auth><entry url=\"http://a/\" user=\"&x;\" auth=\"eA==\"/></Auth>");
    // The load result is ignored; whatever entries survive must not carry text pulled in from the
    // external entity.
    m_list.LoadSiteCredentials(path.c_str());
    for (const Entry& entry : Entries(m_list))
    {
        EXPECT_EQ(std::string::npos, entry.user.find("root:")) << entry.user;
    }
}

TEST_F(CSiteCredentialListTest, SaveWritesBase64PrivatelyAndRoundTrips)
{
    // Long enough for the encoder to break lines; texts that need escaping; non-ASCII.
    const std::string longPassword(100, 'p');
    // The URL and user need XML escaping, the user and one password are non-ASCII, and the
    // 100-byte password is long enough for line-breaking encoders.
    m_list.AddSiteCredential("http://a/?x=1&y=\"2\"", "Zoë <admin>", longPassword.c_str());
    m_list.AddSiteCredential("http://b/", "bob", "pässwörd");
    m_list.AddSiteCredential("http://c/", "cat", "");
    const std::string path = m_dir.File("auth.xml");
    ASSERT_TRUE(m_list.SaveSiteCredentials(path.c_str()));

    // The saved file must be readable and writable by its owner alone.
    EXPECT_EQ(0600u, ModeOf(path));
    // Only the target remains in the folder, so any temporary file used while saving has been
    // renamed or removed.
    EXPECT_EQ(std::vector<std::string>{"auth.xml"}, NamesIn(m_dir.Path()));
    const std::string text = ReadFileText(path);
    // The XML library writes attributes in name order.
    EXPECT_NE(
        std::string::npos,
        text.find(R"(<entry auth="cMOkc3N3w7ZyZA==" crypto-type="base64" url="http://b/" user="bob"/>)"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("pässwörd"));
    // A carriage-return reference would mean the encoder's line breaks were written into the
    // attribute.
    EXPECT_EQ(std::string::npos, text.find("&#xD;")) << "the base64 text is one line";

    CSiteCredentialList reread;
    ASSERT_TRUE(reread.LoadSiteCredentials(path.c_str()));
    EXPECT_EQ(Entries(m_list), Entries(reread));
}

TEST_F(CSiteCredentialListTest, SaveReplacesAnOpenFileWithAPrivateOne)
{
    const std::string path =
        m_dir.Write("auth.xml", "<Auth><entry url=\"http://old/\" user=\"u\" auth=\"eA==\"/></Auth>");
    // An existing group- and world-readable file must come back owner-only after saving over it.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
    ASSERT_TRUE(m_list.SaveSiteCredentials(path.c_str()));
    EXPECT_EQ(0600u, ModeOf(path));

    // An empty list leaves a root without entries.
    CSiteCredentialList reread;
    EXPECT_TRUE(reread.LoadSiteCredentials(path.c_str()));
    EXPECT_EQ(0u, reread.GetCount());
    // Saving the empty fixture list writes a bare root, which still loads successfully with no
    // entries.
    EXPECT_NE(std::string::npos, ReadFileText(path).find("<Auth/>"));
}

TEST_F(CSiteCredentialListTest, AControlCharacterDoesNotMakeTheFileUnwritable)
{
    m_list.AddSiteCredential("http://a/", "ann", "1");
    m_list.AddSiteCredential("http://b/",
                             "b\x01o\x1b"
                             "b",
                             "2\x02");
    const std::string path = m_dir.File("auth.xml");
    ASSERT_TRUE(m_list.SaveSiteCredentials(path.c_str())) << m_list.GetErrorText().GetString();

    CSiteCredentialList reread;
    ASSERT_TRUE(reread.LoadSiteCredentials(path.c_str()));
    // The user's control bytes are dropped on save, turning "b\x01o\x1bb" into "bob", while the
    // password keeps its \x02 because it is stored base64.
    const std::vector<Entry> expected = {{"http://a/", "ann", "1"}, {"http://b/", "bob", "2\x02"}};
    EXPECT_EQ(expected, Entries(reread)) << "the password is base64 and keeps every byte";
}

TEST_F(CSiteCredentialListTest, FailedSaveReportsAndCreatesNothing)
{
    m_list.AddSiteCredential("http://a/", "ann", "1");
    const std::string path = m_dir.File("no-such-folder/auth.xml");
    EXPECT_FALSE(m_list.SaveSiteCredentials(path.c_str()));
    EXPECT_FALSE(m_list.GetErrorText().IsEmpty());
    // A path with no folder part is refused rather than written to the working directory.
    EXPECT_FALSE(m_list.SaveSiteCredentials("auth.xml")) << "a bare name would land in the current folder";
    // Neither failed save may leave a file or folder behind in the temporary folder.
    EXPECT_TRUE(NamesIn(m_dir.Path()).empty());
}

TEST_F(CSiteCredentialListTest, ConcurrentUseKeepsTheListWhole)
{
    // The log-in fetch stores credentials on worker threads while the preferences edit the list.
    std::vector<std::thread> threads;
    std::atomic<bool> start{false};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([this, t, &start] {
            // Spins until all four threads exist so their calls overlap rather than run one after
            // another.
            while (!start.load())
            {
            }
            for (int i = 0; i < 500; ++i)
            {
                // i % 20 makes 20 URLs shared by every thread, so sets, finds and removes race on
                // the same sites.
                const std::string url = "http://site" + std::to_string(i % 20) + "/";
                CUtf8String user;
                CUtf8String auth;
                m_list.SetSiteCredential(url.c_str(), "user", std::to_string(t).c_str());
                m_list.FindSiteCredential(url.c_str(), user, auth);
                if (i % 7 == 0)
                {
                    // Every seventh iteration removes the site just set, mixing deletions into the
                    // writes.
                    m_list.RemoveSiteCredential(url.c_str());
                }
                std::list<CSiteCredential> copy;
                m_list.GetSiteCredentials(copy);
            }
        });
    }
    start = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    const std::vector<Entry> entries = Entries(m_list);
    // Only 20 distinct URLs are ever set, so a larger count or a repeated URL below means two
    // threads inserted the same site.
    EXPECT_LE(entries.size(), 20u);
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        for (std::size_t j = i + 1; j < entries.size(); ++j)
        {
            EXPECT_NE(entries[i].url, entries[j].url);
        }
    }
}

} // namespace
