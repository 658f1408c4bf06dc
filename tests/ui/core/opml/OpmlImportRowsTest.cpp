// The import dialog's rows from an OPML file: which outlines become rows and what they show, the
// messages for files that are no outline, and a hostile file that reaches nothing outside.

#include "ui/core/opml/OpmlImportRows.h"

#include "settings/StringTable.h"
#include "tests/support/CanaryListener.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

std::string Describe(const std::vector<COpmlImportRow>& rows)
{
    std::string out;
    for (const COpmlImportRow& row : rows)
        out += std::string(row.title.GetString()) + "|" + row.description.GetString() + "|" +
               row.feedUrl.GetString() + "|" + row.page.GetString() + ";";
    return out;
}

// Wraps the outlines in an OPML 1.1 document whose head title is "My Feeds"; the prolog goes
// between the XML declaration and the root element, which is where the DOCTYPE test puts its
// declarations.
std::string Opml(const std::string& body, const std::string& prolog = "")
{
    return "<?xml version=\"1.0\"?>\n" + prolog +
           "<opml version=\"1.1\"><head><title>My Feeds</title></head><body>" + body + "</body></opml>\n";
}

// Builds on ListDatabaseTest, whose m_messages gathers the messages shown while a file is read, so
// tests can count them.
class OpmlImportRowsTest : public ListDatabaseTest
{
protected:
    // Writes the document to feeds.opml in the temporary folder, reads it with ReadImportFile and
    // fails the test when the result differs from expectRead; the title that was read is kept in
    // m_title for the caller to check.
    std::vector<COpmlImportRow> Read(const std::string& document, bool expectRead = true)
    {
        std::vector<COpmlImportRow> rows;
        CUtf8String title;
        EXPECT_EQ(ReadImportFile(CUtf8String(m_files.Write("feeds.opml", document).c_str()), rows, title),
                  expectRead);
        m_title = title.GetString();
        return rows;
    }

    TempDir m_files;
    std::string m_title;
};

} // namespace

TEST_F(OpmlImportRowsTest, FeedOutlinesAtAnyDepthBecomeRows)
{
    // Folders without a type, nested: not rows themselves, their feeds are. "url" stands in for a
    // missing "xmlUrl"; the text for a missing title; types in any case.
    const std::string body =
        "<outline text=\"Tech\"><outline text=\"Deep\">"
        "<outline type=\"rss\" text=\"Alpha\" title=\"Alpha Title\" description=\"About\" "
        "xmlUrl=\"http://a.example/a.xml\""
        " htmlUrl=\"http://a.example/\"/>"
        "<outline type=\"RSS\" text=\"Beta\" url=\"https://b.example/b.xml\"/>"
        "</outline></outline>"
        "<outline type=\"link\" title=\"Gamma\" url=\"ftp://g.example/g.xml\"/>"
        "<outline type=\"rss\" text=\"Local\" xmlUrl=\"file:///srv/feeds/local.xml\"/>"
        // A feed outline that holds feeds: both are rows.
        "<outline type=\"rss\" text=\"Outer\" xmlUrl=\"http://o.example/o.xml\">"
        "<outline type=\"rss\" text=\"Inner\" xmlUrl=\"http://i.example/i.xml\"/></outline>";
    // Traced: Alpha keeps its title over its text and carries the description, with htmlUrl as its
    // page; Beta's upper-case "RSS" is accepted, with url as its feed; Gamma, a link, takes its
    // title; ftp and file addresses pass; Outer and Inner both appear in document order, while the
    // folders Tech and Deep give no row.
    EXPECT_EQ(Describe(Read(Opml(body))), "Alpha Title|About|http://a.example/a.xml|http://a.example/;"
                                          "Beta||https://b.example/b.xml|;"
                                          "Gamma||ftp://g.example/g.xml|;"
                                          "Local||file:///srv/feeds/local.xml|;"
                                          "Outer||http://o.example/o.xml|;"
                                          "Inner||http://i.example/i.xml|;");
    EXPECT_EQ(m_title, "My Feeds");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(OpmlImportRowsTest, OutlinesWithoutAFeedAddressOrNameMakeNoRow)
{
    const struct
    {
        const char* outline;
        const char* why;
    } cases[] = {
        {"<outline type=\"rss\" xmlUrl=\"http://a.example/a.xml\"/>", "neither title nor text"},
        {"<outline type=\"rss\" text=\"No address\"/>", "no address"},
        {"<outline type=\"link\" title=\"No address\"/>", "a link without url"},
        {"<outline type=\"rss\" text=\"Path\" xmlUrl=\"/home/user/.ssh/id_rsa\"/>",
         "a bare path is no address"},
        {"<outline type=\"rss\" text=\"Relative\" xmlUrl=\"../secret.xml\"/>", "a relative path neither"},
        {"<outline type=\"link\" title=\"Script\" url=\"javascript:alert(1)\"/>", "no script"},
        {"<outline type=\"rss\" text=\"Data\" xmlUrl=\"data:text/xml,&lt;rss/&gt;\"/>", "no data address"},
        {"<outline type=\"text\" text=\"Other\" xmlUrl=\"http://a.example/a.xml\"/>", "another type"},
    };
    // Read still expects a successful read: the file is valid OPML and only the one outline is
    // refused, so the empty row list is the whole difference.
    for (const auto& test : cases)
        EXPECT_TRUE(Read(Opml(test.outline)).empty()) << test.why;
}

TEST_F(OpmlImportRowsTest, FilesThatAreNoOutlineSayWhyAndGiveNoRow)
{
    const struct
    {
        const char* document;
        unsigned message;
    } cases[] = {
        {"<opml><body><outline type=\"rss\" text=\"A\" xmlUrl=\"http://a.example/\"", kIdsParseFailed},
        {"", kIdsParseFailed},
        {"<?xml version=\"1.0\"?><rss><channel><title>A</title></channel></rss>", kIdsInvalidOpml},
    };
    for (const auto& test : cases)
    {
        // Cleared for each case, so the count below belongs to this document alone.
        m_messages.Clear();
        // The cases are a truncated element, an empty file and well-formed XML whose root is rss
        // rather than opml; each fails the read and yields no row.
        EXPECT_TRUE(Read(test.document, /*expectRead=*/false).empty()) << test.document;
        ASSERT_EQ(m_messages.Texts().size(), 1u) << test.document;
        // Compared with the string table's entry for the id, so the check follows the message text
        // wherever it is defined.
        EXPECT_EQ(m_messages.Texts()[0], LoadResourceString(test.message).GetString());
    }
    // A file that is not there shows nothing: the file dialog made sure of it.
    std::vector<COpmlImportRow> rows;
    CUtf8String title;
    m_messages.Clear();
    // File names a path inside the temporary folder without writing it, so the read fails yet,
    // unlike a parse failure, shows no message.
    EXPECT_FALSE(ReadImportFile(CUtf8String(m_files.File("gone.opml").c_str()), rows, title));
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(OpmlImportRowsTest, AHostileDoctypeReachesNothingAndReadsNoLocalFile)
{
    // The listener records any connection to its port; a port above zero shows it is listening
    // before the document names it.
    CanaryListener canary;
    ASSERT_GT(canary.Port(), 0);
    const std::string secret = m_files.Write("secret.txt", "TOP-SECRET");
    // The prolog names an external DTD, pulls a parameter entity from the listener and declares
    // one entity for the local secret file and one for a web address; the first outline's text
    // uses both.
    const std::string prolog = "<!DOCTYPE opml SYSTEM \"" + canary.Url("/opml.dtd") +
                               "\" [\n"
                               "<!ENTITY % remote SYSTEM \"" +
                               canary.Url("/entities.dtd") +
                               "\">\n%remote;\n"
                               "<!ENTITY local SYSTEM \"file://" +
                               secret +
                               "\">\n"
                               "<!ENTITY web SYSTEM \"" +
                               canary.Url("/web.txt") + "\">\n]>\n";
    const std::string path =
        m_files.Write("hostile.opml",
                      Opml("<outline type=\"rss\" text=\"A&local;&web;\" xmlUrl=\"http://a.example/a.xml\"/>"
                           "<outline type=\"rss\" text=\"B\" xmlUrl=\"http://b.example/b.xml\"/>",
                           prolog));
    std::vector<COpmlImportRow> rows;
    CUtf8String title;
    // The result is left unchecked: refusing the document and reading it without expanding the
    // entities both pass, as long as nothing was contacted and no title holds the secret.
    ReadImportFile(CUtf8String(path.c_str()), rows, title);
    EXPECT_FALSE(canary.WasContacted()) << "the document's DTD and entities are never fetched";
    for (const COpmlImportRow& row : rows)
        EXPECT_EQ(std::string(row.title.GetString()).find("TOP-SECRET"), std::string::npos);

    // The canary does see a client that connects.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(canary.Port()));
    // The control case, a direct connection to the listener's loopback port: without it, a
    // listener that never registered anything would let the earlier check pass as well.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(canary.WasContacted());
    ::close(client);
}

TEST_F(OpmlImportRowsTest, NestingAndCountAreBounded)
{
    // Far deeper than any subscription list: the deep feed is left out, the document still reads.
    std::string deep;
    // 500 nested folders around one feed; only Top is left, so outlines past the depth limit are
    // dropped instead of the whole file failing.
    for (int level = 0; level < 500; ++level)
        deep += "<outline text=\"level\">";
    deep += "<outline type=\"rss\" text=\"Deep\" xmlUrl=\"http://d.example/d.xml\"/>";
    for (int level = 0; level < 500; ++level)
        deep += "</outline>";
    EXPECT_EQ(
        Describe(Read(Opml("<outline type=\"rss\" text=\"Top\" xmlUrl=\"http://t.example/t.xml\"/>" + deep))),
        "Top||http://t.example/t.xml|;");

    std::string many;
    // Ten outlines more than kMaxOutlines, each with its own address, yield exactly kMaxOutlines
    // rows: the surplus is dropped and the file still reads.
    for (std::size_t n = 0; n < COpmlOutlineReader::kMaxOutlines + 10; ++n)
        many += "<outline type=\"rss\" text=\"F\" xmlUrl=\"http://f.example/" + std::to_string(n) + "\"/>";
    EXPECT_EQ(Read(Opml(many)).size(), COpmlOutlineReader::kMaxOutlines);
}

// PageFeedRows pairs the three lists by index and leaves the page field empty; when their sizes
// differ, as 2, 2 and 1 here, it returns no rows at all, and empty lists give none.
TEST(OpmlPageFeedRowsTest, OneRowPerIndexOnlyWhenTheArraysMatch)
{
    const std::vector<CUtf8String> titles{"A", "B"};
    const std::vector<CUtf8String> descriptions{"a", "b"};
    const std::vector<CUtf8String> links{"http://a.example/", "http://b.example/"};
    EXPECT_EQ(Describe(PageFeedRows(titles, descriptions, links)),
              "A|a|http://a.example/|;B|b|http://b.example/|;");
    EXPECT_TRUE(PageFeedRows(titles, descriptions, {links[0]}).empty());
    EXPECT_TRUE(PageFeedRows({}, {}, {}).empty());
}
