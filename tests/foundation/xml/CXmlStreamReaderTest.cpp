/*
 * Tests CXmlStreamReader by parsing documents into EventLog, a SAX handler that flattens start
 * tags, text and end tags into one string, which is compared against an expected text. Each
 * fixture holds a CXercesPlatformGuard and a TempDir. The first test reads every case both from a
 * file and from memory. The second checks that documents past the depth, expansion and memory
 * bounds are refused, and that a FIFO is refused as well.
 */
#include "foundation/xml/CXmlStreamReader.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include "foundation/xml/CXercesPlatformGuard.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"
#include "tests/support/EntityFanOut.h"
#include "tests/support/FifoWait.h"
#include "tests/support/TempDir.h"

using quenlark::test::EntityFanOutDoctype;
using quenlark::test::TempDir;

namespace
{

// A null pointer gives an empty string rather than reaching CXmlString.
std::string Utf8(const XMLCh* text)
{
    return text != nullptr ? CXmlString(text).GetUtf8() : "";
}

// Writes the events as text: "<name a=v>", "text", "</name>".
class EventLog : public xercesc::DefaultHandler
{
public:
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override
    {
        // Qualified names keep prefixes and xmlns declarations as they were written, and values
        // are logged without quotes.
        log += "<" + Utf8(qname);
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
        {
            log += " " + Utf8(attributes.getQName(i)) + "=" + Utf8(attributes.getValue(i));
        }
        log += ">";
    }
    // An empty element such as <y/> logs as <y></y>.
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
    {
        log += "</" + Utf8(qname) + ">";
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override
    {
        // The buffer has no terminator, so a u16string of exactly length units is built first.
        log += Utf8(std::u16string(chars, length).c_str());
    }

    std::string log;
};

// Nested(2) gives <a><a>x</a></a>, so the element depth equals depth.
std::string Nested(unsigned depth)
{
    std::string text;
    for (unsigned i = 0; i < depth; ++i)
    {
        text += "<a>";
    }
    text += "x";
    for (unsigned i = 0; i < depth; ++i)
    {
        text += "</a>";
    }
    return text;
}

class CXmlStreamReaderTest : public ::testing::Test
{
protected:
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
};

TEST_F(CXmlStreamReaderTest, EventsComeInDocumentOrderAndACutOffDocumentEndsAtItsFault)
{
    // This content must not reach stderr; the second case names the file as an external entity
    // that must expand to nothing.
    const std::string secret = m_dir.Write("secret.txt", "TOPSECRET");
    struct Case
    {
        const char* name;
        std::string document;
        std::string events;
        bool fatal;
    } cases[] = {
        {"entities, CDATA and prefixes",
         "<!DOCTYPE r [<!ENTITY e \"&#xE9;t&#xE9;\">]><r xmlns:dc=\"urn:dc\"><dc:x a=\"&e;\">&e; &amp; "
         "<![CDATA[<b>]]></dc:x><y/></r>",
         "<r xmlns:dc=urn:dc><dc:x a=\xC3\xA9t\xC3\xA9>\xC3\xA9t\xC3\xA9 & <b></dc:x><y></y></r>", false},
        {"an external entity naming a local file",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>a&x;b</r>", "<r>ab</r>", false},
        {"cut off inside an element", "<r><i>one</i><i>tw", "<r><i>one</i><i>tw", true},
    };
    for (const Case& c : cases)
    {
        for (bool fromFile : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (memory)"));
            CXmlStreamReader reader;
            EventLog events;
            // Captured so the parser's output can be searched for the secret.
            testing::internal::CaptureStderr();
            const bool read = fromFile ? reader.ReadFile(m_dir.Write("doc.xml", c.document).c_str(), events)
                                       : reader.ReadMemory(c.document, events);
            const std::string errors = testing::internal::GetCapturedStderr();
            // The cut-off case also returns true: its fault shows in GetSawFatalError and
            // GetErrorText, and false is kept for refusals.
            EXPECT_TRUE(read);
            EXPECT_FALSE(reader.GetRefused());
            EXPECT_EQ(events.log, c.events);
            EXPECT_EQ(reader.GetSawFatalError(), c.fatal);
            EXPECT_EQ(reader.GetErrorText().IsEmpty(), !c.fatal) << reader.GetErrorText().GetString();
            EXPECT_EQ(errors.find("TOPSECRET"), std::string::npos);
        }
    }
}

TEST_F(CXmlStreamReaderTest, DocumentsPastTheBoundsAreRefused)
{
    // Nested(limit) must pass and limit + 1 must fail, which pins the bound to kMaxElementDepth
    // exactly.
    const unsigned limit = CXmlDocument::kMaxElementDepth;
    // Its refusal text must quote the limit that EntityExpansionLimit computes from this
    // document's size.
    const std::string laughs = EntityFanOutDoctype("lolz", "lol", 9) + "<lolz>&e9;</lolz>";
    // One 200000-character entity referenced 20000 times gives few expansions, but 4,000,000,000
    // characters if all were expanded.
    const std::string large = "<!DOCTYPE q [<!ENTITY big \"" + std::string(200000, 'x') + "\">]><q a=\"" +
                              [] {
                                  std::string references;
                                  for (int i = 0; i < 20000; ++i)
                                  {
                                      references += "&big;";
                                  }
                                  return references;
                              }() +
                              "\"/>";
    struct Case
    {
        const char* name;
        std::string document;
        bool refused;
        std::string reason;
    } cases[] = {
        {"at the depth limit", Nested(limit), false, ""},
        {"one past the depth limit", Nested(limit + 1), true, "nested more than"},
        {"entities fanning out", laughs, true,
         "more than '" + std::to_string(CXmlDocument::EntityExpansionLimit(laughs.size())) +
             "' entity expansions"},
        {"one large entity referenced many times", large, true, "more memory than its size warrants"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlStreamReader reader;
        EventLog events;
        testing::internal::CaptureStderr();
        EXPECT_EQ(reader.ReadMemory(c.document, events), !c.refused);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(reader.GetRefused(), c.refused);
        // Finding an empty reason gives 0, so the accepted case passes whatever its error text.
        EXPECT_NE(std::string(reader.GetErrorText().GetString()).find(c.reason), std::string::npos)
            << reader.GetErrorText().GetString();
        if (c.refused)
        {
            // Events handed on before the bound is hit are allowed, but the log must stay under 64
            // KiB.
            EXPECT_LT(events.log.size(), 64u * 1024) << "what comes past the bound is not handed on";
        }
    }

    const std::string fifo = m_dir.File("doc.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CXmlStreamReader reader;
    EventLog events;
    bool read = true;
    testing::internal::CaptureStderr();
    // ReadFile on the FIFO, run inside EndsWithoutAWriter, must return false and set GetRefused.
    EXPECT_TRUE(
        quenlark::test::EndsWithoutAWriter(fifo, [&] { read = reader.ReadFile(fifo.c_str(), events); }));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read);
    EXPECT_TRUE(reader.GetRefused());
}

} // namespace
