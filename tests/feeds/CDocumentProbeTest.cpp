/*
 * Tests for CDocumentProbe, which reads a downloaded file and decides whether it is an RSS or Atom
 * feed, an OPML list, an HTML page, a redirect note or unknown. XML is classified by its document
 * element and the namespaces it declares. Text that is not a feed is classified by page markers
 * searched for in blocks, so a marker may cross a block boundary. Every probe reports the source
 * address, except a valid redirect note, which reports its new location.
 */
#include "feeds/CDocumentProbe.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using quenlark::test::TempDir;

constexpr const char* kSource = "http://example.com/subscribe";

// Builds the string from the explicit length, so the comparison does not stop at an embedded zero
// byte.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

class CDocumentProbeTest : public ::testing::Test
{
protected:
    // Each call writes a new file, "download0", "download1" and so on, so earlier probes in the
    // same test keep their own content.
    CDocumentProbe Probe(const std::string& content)
    {
        const std::string path = m_dir.Write("download" + std::to_string(m_count++), content);
        return CDocumentProbe(CDiskFile(path.c_str()), kSource);
    }

    // Held for the whole test, so it is alive around every probe the test makes.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    int m_count = 0;
};

TEST_F(CDocumentProbeTest, ClassifiesByDocumentElementThenByPageMarkers)
{
    const std::string html = "<!DOCTYPE html>\n<HTML><Head><TITLE>Page</TITLE></head>\n"
                             "<body><p>Unclosed paragraph<br></BODY></html>";
    const struct
    {
        const char* name;
        std::string content;
        std::uint16_t kind;
    } cases[] = {
        {"rss", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title></channel></rss>",
         CDocumentProbe::kKindRss},
        {"rss in capitals", "<RSS><channel/></RSS>", CDocumentProbe::kKindRss},
        {"rss 1.0",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"x\"><title>t</title></channel>"
         "</rdf:RDF>",
         CDocumentProbe::kKindRss},
        {"rss 1.0 declared on a child",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<r:item xmlns:r=\"http://purl.org/rss/1.0/\"/></rdf:RDF>",
         CDocumentProbe::kKindRss},
        {"rss 0.90",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\"><channel><title>t</title></channel>"
         "<item><title>i</title></item></rdf:RDF>",
         CDocumentProbe::kKindRss},
        {"atom 1.0", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title><entry/></feed>",
         CDocumentProbe::kKindRss},
        {"atom 0.3", "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>t</title></feed>",
         CDocumentProbe::kKindRss},
        {"rdf that is no feed",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:foaf=\"http://xmlns.com/foaf/0.1/\"><foaf:Person/></rdf:RDF>",
         CDocumentProbe::kKindUnknown},
        {"opml", "<opml version=\"1.1\"><head/><body><outline text=\"a\"/></body></opml>",
         CDocumentProbe::kKindOpml},
        {"html", html, CDocumentProbe::kKindHtml},
        {"xhtml parsed as xml",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body/></html>",
         CDocumentProbe::kKindUnknown}, // "<body/>" leaves out "</body>"
        {"xhtml with every marker",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body></body></html>",
         CDocumentProbe::kKindHtml},
        {"html without a title", "<html><head></head><body>text</body></html>", CDocumentProbe::kKindUnknown},
        {"other xml", "<catalog><book/></catalog>", CDocumentProbe::kKindUnknown},
        {"plain text", "Just some words about <html> and <body>.", CDocumentProbe::kKindUnknown},
        {"empty file", "", CDocumentProbe::kKindUnknown},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), CDocumentProbe::kKindUnknown},
    };
    for (const auto& c : cases)
    {
        const CDocumentProbe probe = Probe(c.content);
        EXPECT_EQ(c.kind, probe.GetKind()) << c.name;
        // For every kind other than a redirect, the location stays the source address given to the
        // constructor.
        EXPECT_EQ(kSource, S(probe.GetLocation())) << c.name;
    }
}

TEST_F(CDocumentProbeTest, PredicatesAnswerForTheirKindOnly)
{
    const CDocumentProbe rss = Probe("<rss/>");
    EXPECT_TRUE(rss.IsRss());
    EXPECT_FALSE(rss.IsHtml() || rss.IsUnknown() || rss.IsOpml() || rss.IsRedirect());
    const CDocumentProbe opml = Probe("<opml/>");
    EXPECT_TRUE(opml.IsOpml());
    EXPECT_FALSE(opml.IsHtml() || opml.IsUnknown() || opml.IsRss() || opml.IsRedirect());
    // The file is never written, so a probe of a missing file reports unknown.
    const CDocumentProbe missing(CDiskFile(m_dir.File("never-written").c_str()), kSource);
    EXPECT_TRUE(missing.IsUnknown());
    EXPECT_FALSE(missing.IsHtml() || missing.IsRss() || missing.IsOpml() || missing.IsRedirect());
}

TEST_F(CDocumentProbeTest, RedirectNoteNeedsNewLocationAsItsFirstChild)
{
    // Element names are matched regardless of case. The address is trimmed of the newlines and
    // spaces around it.
    const CDocumentProbe note =
        Probe("<Redirect><NEWLOCATION>\n  http://example.org/moved.xml\n</NEWLOCATION></Redirect>");
    EXPECT_TRUE(note.IsRedirect());
    EXPECT_EQ("http://example.org/moved.xml", S(note.GetLocation()));

    const struct
    {
        const char* name;
        const char* content;
    } notRedirects[] = {
        {"white space first", "<redirect>\n  <newLocation>http://example.org/a.xml</newLocation></redirect>"},
        {"comment first",
         "<redirect><!-- moved --><newLocation>http://example.org/a.xml</newLocation></redirect>"},
        {"other element first",
         "<redirect><note/><newLocation>http://example.org/a.xml</newLocation></redirect>"},
        {"no address", "<redirect><newLocation>  </newLocation></redirect>"},
    };
    for (const auto& c : notRedirects)
    {
        const CDocumentProbe probe = Probe(c.content);
        EXPECT_TRUE(probe.IsUnknown()) << c.name;
        EXPECT_EQ(kSource, S(probe.GetLocation())) << c.name;
    }
}

TEST_F(CDocumentProbeTest, PageMarkersAreFoundAcrossReadBlocksOfALargePage)
{
    // "</title>" straddles the 64 KiB boundary; the page is no XML (an unquoted attribute).
    std::string page = "<html><head><meta charset=utf-8><title>";
    // The opening part is 40 characters long, so the run of x ends at offset 65533, and "</TITLE>"
    // takes offsets 65533 to 65540, across the 65536 boundary.
    page += std::string(64 * 1024 - 3 - page.size(), 'x');
    page += "</TITLE></head><body>";
    page += std::string(300 * 1024, 'y');
    page += "</body></html>";
    ASSERT_EQ("</TITLE>", page.substr(64 * 1024 - 3, 8));
    EXPECT_TRUE(Probe(page).IsHtml());
    // Cutting off the last 14 characters removes "</body></html>", so the page lacks its closing
    // markers.
    EXPECT_TRUE(Probe(page.substr(0, page.size() - 14)).IsUnknown()) << "without its closing tags";
}

} // namespace
