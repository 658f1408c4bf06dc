/*
 * Exercises the OPML outline reader. It reads from memory and from files, and recognises element
 * names in any letter case but attribute names only in their exact case. Its result codes separate
 * input that does not parse from well-formed XML that is not OPML. It declines to expand entities
 * that refer to local files, and it caps nesting depth and outline count with a truncation flag.
 * The helpers flatten an outline tree into one string, so a whole tree can be checked in a single
 * assertion.
 */
#include "feeds/COpmlOutlineReader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenlark::test;

namespace
{

// Returning std::string makes EXPECT_EQ compare text contents instead of character pointers.
std::string Text(const CUtf8String& text)
{
    return text.GetString();
}

// Nested outlines as one line: text (or title), "{children}".
std::string Describe(const std::vector<COpmlOutline>& outlines)
{
    // For example, News with children Daily and Linked becomes "News{Daily;Linked;};"; an outline
    // with neither text nor title writes nothing before its ";".
    std::string out;
    for (const COpmlOutline& outline : outlines)
    {
        out += Text(outline.text.IsEmpty() ? outline.title : outline.text);
        if (!outline.children.empty())
            out += "{" + Describe(outline.children) + "}";
        out += ";";
    }
    return out;
}

// Builds levels outlines, each inside the previous one and named level1, level2 and so on, so
// Nested(2) nests level2 inside level1 within one body.
std::string Nested(std::size_t levels)
{
    std::string xml = "<opml><body>";
    for (std::size_t n = 0; n < levels; ++n)
        xml += "<outline text=\"level" + std::to_string(n + 1) + "\">";
    for (std::size_t n = 0; n < levels; ++n)
        xml += "</outline>";
    return xml + "</body></opml>";
}

} // namespace

// Expected here: the title is trimmed of surrounding whitespace and the first title wins. OPML,
// Head, TITLE and Outline are recognised despite their case. An outline inside an unknown group
// element still becomes a child of the enclosing outline. The lower-case xmlurl attribute is not
// read.
TEST(COpmlOutlineReaderTest, ReadsTitleAndNestedOutlinesWithTheirAttributesAtAnyDepth)
{
    COpmlOutlineReader reader;
    ASSERT_TRUE(reader.ReadMemory(R"(<?xml version="1.0"?>
<OPML version="1.1">
  <Head><TITLE>
     Podcast Directory </TITLE><title>second</title></Head>
  <body>
    <outline text="News" description="folder">
      <Outline type="rss" text="Daily" title="Daily Title" description="Every day" xmlUrl="http://a.example/daily.xml"
               htmlUrl="http://a.example/" url="ignored"/>
      <group><outline type="link" title="Linked" url="http://b.example/more.opml"/></group>
    </outline>
    <outline description="Only a description"><outline xmlurl="lower-case attribute names are not ours"/></outline>
  </body>
</OPML>)"));

    EXPECT_EQ(reader.GetResult(), OpmlReadResult::Ok);
    EXPECT_EQ(Text(reader.GetTitle()), "Podcast Directory");
    // The count covers nested outlines too: News, Daily, Linked, the description-only outline and
    // its child make five.
    EXPECT_EQ(reader.GetOutlineCount(), 5u);
    EXPECT_FALSE(reader.IsTruncated());
    // The "{;}" entry is the description-only outline, which has no text or title, together with
    // its equally nameless child.
    EXPECT_EQ(Describe(reader.GetOutlines()), "News{Daily;Linked;};{;};");

    const COpmlOutline& daily = reader.GetOutlines()[0].children[0];
    EXPECT_EQ(Text(daily.type), "rss");
    EXPECT_EQ(Text(daily.text), "Daily");
    EXPECT_EQ(Text(daily.title), "Daily Title");
    EXPECT_EQ(Text(daily.description), "Every day");
    EXPECT_EQ(Text(daily.xmlUrl), "http://a.example/daily.xml");
    EXPECT_EQ(Text(daily.htmlUrl), "http://a.example/");
    EXPECT_EQ(Text(daily.url), "ignored");
    const COpmlOutline& linked = reader.GetOutlines()[0].children[1];
    EXPECT_EQ(Text(linked.type), "link");
    EXPECT_EQ(Text(linked.url), "http://b.example/more.opml");
    EXPECT_EQ(Text(reader.GetOutlines()[1].description), "Only a description");
    EXPECT_TRUE(reader.GetOutlines()[1].children[0].xmlUrl.IsEmpty());
}

TEST(COpmlOutlineReaderTest, TellsDocumentsThatDoNotParseFromDocumentsThatAreNoOutline)
{
    struct Case
    {
        const char* document;
        OpmlReadResult result;
    };
    // Empty input, plain text and an unclosed element do not parse, a well-formed non-OPML root is
    // NotOpml, and a bare opml element is Ok with no outlines; ReadMemory returns true only for
    // Ok.
    const Case cases[] = {
        {"", OpmlReadResult::NotParsed},
        {"not xml at all", OpmlReadResult::NotParsed},
        {"<opml><body><outline text=\"cut off\"></body>", OpmlReadResult::NotParsed},
        {"<rss version=\"2.0\"><channel><title>a feed</title></channel></rss>", OpmlReadResult::NotOpml},
        {"<opml/>", OpmlReadResult::Ok},
    };
    for (const Case& test : cases)
    {
        COpmlOutlineReader reader;
        EXPECT_EQ(reader.ReadMemory(test.document), test.result == OpmlReadResult::Ok) << test.document;
        EXPECT_EQ(reader.GetResult(), test.result) << test.document;
    }

    TempDir dir;
    COpmlOutlineReader reader;
    // A file that cannot be opened reports NotParsed, the same code as malformed text.
    EXPECT_FALSE(reader.ReadFile(dir.File("missing.opml").c_str()));
    EXPECT_EQ(reader.GetResult(), OpmlReadResult::NotParsed);
    EXPECT_TRUE(
        reader.ReadFile(dir.Write("list.opml", "<opml><body><outline text=\"a\"/></body></opml>").c_str()));
    EXPECT_EQ(Describe(reader.GetOutlines()), "a;");
    // A later read replaces what the earlier one gave.
    EXPECT_FALSE(reader.ReadMemory("<html/>"));
    EXPECT_TRUE(reader.GetOutlines().empty());
}

TEST(COpmlOutlineReaderTest, AStrangersDocumentCannotMakeTheReaderReadLocalFiles)
{
    TempDir dir;
    // The first document declares an entity pointing at a local file; the second pulls an entity
    // from an external DTD file. Neither file's text may appear anywhere in the title or outlines.
    const std::string secret = dir.Write("secret.txt", "the user's private words");
    const std::string dtd = dir.Write("outline.dtd", "<!ENTITY fromDtd \"words from a DTD\">");
    const std::string documents[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE opml [<!ENTITY secret SYSTEM \"file://" + secret +
            "\">]>\n<opml><head><title>&secret;</title></head><body><outline text=\"kept\"/></body></opml>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE opml SYSTEM \"file://" + dtd +
            "\">\n<opml><head><title>&fromDtd;</title></head><body><outline text=\"kept\"/></body></opml>",
    };
    for (const std::string& document : documents)
    {
        COpmlOutlineReader reader;
        reader.ReadMemory(document);
        const std::string everything = Text(reader.GetTitle()) + Describe(reader.GetOutlines());
        EXPECT_EQ(everything.find("private"), std::string::npos) << document;
        EXPECT_EQ(everything.find("DTD"), std::string::npos) << document;
    }
    // The entity declared in the document itself resolves to nothing; the rest is read.
    COpmlOutlineReader reader;
    EXPECT_TRUE(reader.ReadMemory(documents[0]));
    EXPECT_EQ(Describe(reader.GetOutlines()), "kept;");
}

TEST(COpmlOutlineReaderTest, BoundsHowDeepOutlinesNestAndHowManyAreKept)
{
    COpmlOutlineReader reader;
    // Exactly kMaxDepth levels fit without truncation, one outline per level.
    ASSERT_TRUE(reader.ReadMemory(Nested(COpmlOutlineReader::kMaxDepth)));
    EXPECT_FALSE(reader.IsTruncated());
    EXPECT_EQ(reader.GetOutlineCount(), COpmlOutlineReader::kMaxDepth);

    // Deeper outlines go with everything below them; a sibling after them is still read.
    std::string deep = Nested(COpmlOutlineReader::kMaxDepth + 20);
    // rfind places the extra outline after every closing outline tag, making it a second top-level
    // outline rather than a deep child.
    deep.insert(deep.rfind("</body>"), "<outline text=\"after\"/>");
    ASSERT_TRUE(reader.ReadMemory(deep));
    EXPECT_TRUE(reader.IsTruncated());
    // kMaxDepth kept levels plus the sibling "after"; the twenty deeper levels are not counted.
    EXPECT_EQ(reader.GetOutlineCount(), COpmlOutlineReader::kMaxDepth + 1);
    // Walks down kMaxDepth - 1 single-child links to reach the deepest kept outline, which must be
    // levelN with N equal to kMaxDepth and have no children.
    const COpmlOutline* last = &reader.GetOutlines()[0];
    for (std::size_t level = 1; level < COpmlOutlineReader::kMaxDepth; ++level)
    {
        ASSERT_EQ(last->children.size(), 1u) << level;
        last = &last->children[0];
    }
    EXPECT_EQ(Text(last->text), "level" + std::to_string(COpmlOutlineReader::kMaxDepth));
    EXPECT_TRUE(last->children.empty());
    EXPECT_EQ(Text(reader.GetOutlines()[1].text), "after");

    std::string many = "<opml><body>";
    // Five flat outlines past the cap: exactly kMaxOutlines are kept, all at top level, and the
    // truncation flag is raised.
    for (std::size_t n = 0; n < COpmlOutlineReader::kMaxOutlines + 5; ++n)
        many += "<outline text=\"f\" type=\"rss\" xmlUrl=\"http://x.example/\"/>";
    ASSERT_TRUE(reader.ReadMemory(many + "</body></opml>"));
    EXPECT_TRUE(reader.IsTruncated());
    EXPECT_EQ(reader.GetOutlineCount(), COpmlOutlineReader::kMaxOutlines);
    EXPECT_EQ(reader.GetOutlines().size(), COpmlOutlineReader::kMaxOutlines);
}

TEST(COpmlOutlineReaderTest, OnlyWebAddressesAreFitToFetch)
{
    // Accepted schemes are http, https and ftp, matched in any letter case, and something must
    // follow the "//". Local file addresses, script addresses, plain paths and empty text are
    // rejected.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/feed.xml", true},
        {"HTTPS://example.org/", true},
        {"ftp://example.org/list.opml", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/etc/passwd", false},
        {"../../secret", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& [url, web] : cases)
        EXPECT_EQ(IsWebUrl(url), web) << url;
}
