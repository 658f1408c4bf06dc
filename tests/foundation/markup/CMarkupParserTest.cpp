/*
 * Tests CMarkupParser by turning each handler callback into one line of text and comparing the
 * joined lines with an expected string. RecordingHandler writes into a log that the test owns,
 * while the parser owns and deletes the handler. Events sets the mask, the entity decoding and an
 * optional cancelling tag, parses the buffer, checks and strips the leading "begin" line, and
 * joins the rest with "|". Most tests are tables of input and expected events. GuardedBuffer puts
 * the input just before an inaccessible page, so any read past its end crashes the test.
 */
#include "foundation/markup/CMarkupParser.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/markup/CMarkupHandler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

using quenlark::test::TempDir;

// Builds the string from the pointer and the reported length, so the comparison does not depend on
// where a zero byte falls.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// Writes every event as one line: "start:a{href=x}", "end:a", "text:...", "comment:...".
class RecordingHandler : public CMarkupHandler
{
public:
    // The log is held by reference and must outlive the handler; a null cancelOnStart means no tag
    // ever cancels.
    explicit RecordingHandler(std::vector<std::string>& log, const char* cancelOnStart = nullptr)
        : m_log(log), m_cancelOnStart(cancelOnStart)
    {
    }

    void OnBeginDocument(CMarkupParser*, bool*) override { m_log.push_back("begin"); }
    void OnStartTag(const CUtf8String& name, CMarkupParser* parser, bool* cancel) override
    {
        std::string line = "start:" + S(name);
        // OnStartTag only receives the name, so the attributes are read back from the parser while
        // this start tag is current.
        const CMarkupAttributeMap& attributes = parser->GetAttributes();
        if (!attributes.IsEmpty())
        {
            line += "{";
            // The expected strings show that keys come out lowercased and in sorted order, for
            // example "A HREF= Title=" gives "{href=x.html,title=T}".
            for (const auto& [key, value] : attributes)
                line += S(key) + "=" + S(value) + ",";
            // The map is not empty here, so a trailing comma always exists; "href=x," becomes
            // "href=x}".
            line.back() = '}';
        }
        m_log.push_back(line);
        // Setting *cancel stops all later tag, text and comment events; OnEndDocument is still
        // called with cancelled set.
        if (m_cancelOnStart && name.Equals(m_cancelOnStart))
            *cancel = true;
    }
    void OnEndTag(const CUtf8String& name, CMarkupParser*, bool*) override
    {
        m_log.push_back("end:" + S(name));
    }
    void OnText(const CUtf8String& text, CMarkupParser*, bool*) override
    {
        m_log.push_back("text:" + S(text));
    }
    void OnComment(const CUtf8String& text, CMarkupParser*, bool*) override
    {
        m_log.push_back("comment:" + S(text));
    }
    // The cancelled flag lets tests tell a cancelled parse from one that ran to the end of the
    // buffer.
    void OnEndDocument(CMarkupParser*, bool cancelled) override
    {
        m_log.push_back(cancelled ? "end-document:cancelled" : "end-document");
    }

private:
    std::vector<std::string>& m_log;
    const char* m_cancelOnStart;
};

// Puts "|" only between lines: {"a","b"} gives "a|b", and an empty log gives "".
std::string Join(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "|") + line;
    return joined;
}

// The defaults are all events, raw entities and no cancelling, which is what most table cases use.
struct ParseOptions
{
    int mask = CMarkupParser::kAllEvents;
    bool decodeEntities = false;
    const char* cancelOnStart = nullptr;
};

// Events between begin and end of document (both checked here).
std::string Events(const char* input, int length, ParseOptions options = {})
{
    std::vector<std::string> log;
    CMarkupParser parser;
    // The parser takes ownership of the handler; the log vector stays valid because it outlives
    // the parser in this scope.
    parser.SetHandler(new RecordingHandler(log, options.cancelOnStart));
    parser.SetEventMask(options.mask);
    parser.SetEntityDecoding(options.decodeEntities);
    parser.ParseBuffer(input, length);
    // "begin" only appears when document events are in the mask; with start tags alone the log
    // holds no begin and no end-document line.
    if ((options.mask & CMarkupParser::kEventDocument) != 0)
    {
        EXPECT_FALSE(log.empty());
        // Returning here keeps front() from being called on an empty vector after the failed
        // expectation.
        if (log.empty())
            return "";
        EXPECT_EQ(log.front(), "begin");
        log.erase(log.begin());
    }
    return Join(log);
}

std::string Events(const std::string& input, ParseOptions options = {})
{
    // Passes the string's size rather than relying on a terminator, so input and length always
    // match.
    return Events(input.c_str(), static_cast<int>(input.size()), options);
}

TEST(CMarkupParserTest, ReportsTagsTextAndComments)
{
    // Each expected string includes "end-document", so the table also checks that no events come
    // after the end of the buffer.
    const struct
    {
        const char* input;
        const char* events;
    } cases[] = {
        {"<p>Hello <b>world</b></p>", "start:p|text:Hello|start:b|text:world|end:b|end:p|end-document"},
        {"a < b", "text:a < b|end-document"},
        {"<br/>", "start:br|end:br|end-document"},
        {"<img src=x.gif />", "start:img{src=x.gif}|end:img|end-document"},
        {"<A HREF='x.html' Title=\"T\">", "start:A{href=x.html,title=T}|end-document"},
        // Quotes are not honoured when looking for the end of a tag.
        {"<img src=a.gif alt='a > b'>", "start:img{alt='a ,src=a.gif}|text:b'>|end-document"},
        {"<!-- note -->", "comment: note --|end-document"},
        {"<!---->", "comment:--|end-document"},
        // A "--" that does not close the comment makes the whole construct text.
        {"<!-- a -- b -->", "text:<!-- a -- b -->|end-document"},
        // An unterminated comment swallows the rest of the buffer.
        {"a<!-- open <p>", "text:a|comment: open <p>|end-document"},
        // White space between tags gives no event; text is trimmed.
        {"  <ul>\n  <li> one </li>\r\n\t</ul>\n", "start:ul|start:li|text:one|end:li|end:ul|end-document"},
        {"</a >x", "text:</a >x|end-document"},
        {"<1p>x", "text:<1p>x|end-document"},
        {"<p!>x", "text:<p!>x|end-document"},
        {"<>xy", "text:xy|end-document"},
        {"<a.b-c:d_e>", "start:a.b-c:d_e|end-document"},
        // Too short to be a tag at the very end of the buffer.
        {"<p>a</p><i>", "start:p|text:a|end:p|text:<i>|end-document"},
        {"x <b>", "text:x <b>|end-document"},
        {"<p>x</p", "start:p|text:x</p|end-document"},
        // Tags that never close, one after another, stay text (and the scan stays linear).
        {"<a x <b y <c z", "text:<a x <b y <c z|end-document"},
        {"<a x <b y>", "start:a{<b=,x=,y=}|end-document"},
    };
    for (const auto& c : cases)
    {
        // The failure message names the input, so a failing row in the loop can be told apart from
        // the others.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Events(c.input), c.events);
    }
}

TEST(CMarkupParserTest, ReadsAttributes)
{
    // These rows show that a repeated key keeps the last value, quotes and surrounding blanks are
    // stripped, a bare attribute gets an empty value, and an attribute with no name is dropped.
    const struct
    {
        const char* input;
        const char* events;
    } cases[] = {
        // A tag without attributes never shows the attributes of the tag before it.
        {"<a href=x><b>bold</b>", "start:a{href=x}|start:b|text:bold|end:b|end-document"},
        {"<a href=x></a>", "start:a{href=x}|end:a|end-document"},
        // Attributes whose text begins with the tag name's letters are read like any others.
        {"<a alt=x>", "start:a{alt=x}|end-document"},
        {"<input Checked name=q>", "start:input{Checked=,name=q}|end-document"},
        {"<p class=a CLASS=b>", "start:p{class=b}|end-document"},
        {"<p title=\"  spaced  \" data='it''s'>", "start:p{data=it''s,title=spaced}|end-document"},
        {"<p title=\"a b\" x=\"unclosed y=1>", "start:p{title=a b,x=\"unclosed y=1}|end-document"},
        {"<p =x>", "start:p|end-document"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Events(c.input), c.events);
    }
}

TEST(CMarkupParserTest, KeepsTheRawTextAndNameOfTheLastTag)
{
    // No handler is set, so only the state the parser keeps after parsing is checked.
    CMarkupParser parser;
    const std::string input = "<Link rel=\"alternate\" href=\"/feed\" />";
    parser.ParseBuffer(input.c_str(), static_cast<int>(input.size()));
    EXPECT_EQ(S(parser.GetTagName()), "Link");
    // The raw text is everything after the tag name up to the closing bracket, including the "/"
    // of a self-closing tag.
    EXPECT_EQ(S(parser.GetRawAttributeText()), "rel=\"alternate\" href=\"/feed\" />");
    CUtf8String href;
    ASSERT_TRUE(parser.GetAttributes().Lookup("href", href));
    EXPECT_EQ(S(href), "/feed");
    // Find returns null for a key the tag does not have, while Lookup reports the same case as
    // false.
    EXPECT_EQ(parser.GetAttributes().Find("type"), nullptr);
}

TEST(CMarkupParserTest, EventMaskAndCancelSuppressEvents)
{
    const std::string page = "<p>Hello <!-- c --><b>world</b></p>";
    ParseOptions noText;
    // Only the text bit is cleared, so comments and tags still arrive and "Hello" and "world"
    // vanish.
    noText.mask = CMarkupParser::kAllEvents & ~CMarkupParser::kEventText;
    EXPECT_EQ(Events(page, noText), "start:p|comment: c --|start:b|end:b|end:p|end-document");

    ParseOptions tagsOnly;
    // With the start-tag bit alone there is no begin and no end-document line, which Events allows
    // for.
    tagsOnly.mask = CMarkupParser::kEventStartTag;
    EXPECT_EQ(Events(page, tagsOnly), "start:p|start:b");

    ParseOptions cancel;
    cancel.cancelOnStart = "b";
    // Cancelling at "b" keeps its own start line but drops its text, its end tag and the closing
    // "p".
    EXPECT_EQ(Events(page, cancel), "start:p|text:Hello|comment: c --|start:b|end-document:cancelled");

    // A self-closing tag cancelled at its start gives no end event either.
    ParseOptions cancelBr;
    cancelBr.cancelOnStart = "br";
    EXPECT_EQ(Events("<br/><p>x</p>", cancelBr), "start:br|end-document:cancelled");
}

// By default each of the six single bits is enabled, while zero, combined bits, 64 and -1 are not.
TEST(CMarkupParserTest, IsEventEnabledOnlyForSingleBitsWithAHandler)
{
    CMarkupParser parser;
    for (int bit : {1, 2, 4, 8, 16, 32})
        EXPECT_TRUE(parser.IsEventEnabled(bit)) << bit;
    for (int bits : {0, 3, 63, 64, -1})
        EXPECT_FALSE(parser.IsEventEnabled(bits)) << bits;
    parser.SetEventMask(CMarkupParser::kEventText);
    EXPECT_TRUE(parser.IsEventEnabled(CMarkupParser::kEventText));
    EXPECT_FALSE(parser.IsEventEnabled(CMarkupParser::kEventStartTag));
    parser.SetHandler(nullptr);
    // Without a handler no event counts as enabled, even one whose bit is in the mask.
    EXPECT_FALSE(parser.IsEventEnabled(CMarkupParser::kEventText));
    const char page[] = "<p>text</p>";
    // sizeof page - 1 leaves the terminator out of the length.
    parser.ParseBuffer(page, sizeof page - 1); // no handler: nothing to call, nothing breaks
}

TEST(CMarkupParserTest, SetHandlerDeletesThePreviousHandler)
{
    // The flag is held by reference, so it records the destruction after the handler object is
    // gone.
    struct Tracked : CMarkupHandler
    {
        explicit Tracked(bool& gone) : m_gone(gone) {}
        ~Tracked() override { m_gone = true; }
        bool& m_gone;
    };
    bool firstGone = false;
    bool secondGone = false;
    {
        CMarkupParser parser;
        parser.SetHandler(new Tracked(firstGone));
        // Replacing the handler deletes the old one right away but keeps the new one alive.
        parser.SetHandler(new Tracked(secondGone));
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);
    }
    // Leaving the block destroys the parser, which deletes the handler it still holds.
    EXPECT_TRUE(secondGone);
}

TEST(CMarkupParserTest, StopsAtANulByteAndIgnoresAnEmptyBuffer)
{
    const char withNul[] = "ab\0<p>cd</p>";
    // The length covers all 12 bytes, yet parsing ends at the zero byte, so "<p>cd</p>" gives no
    // events.
    EXPECT_EQ(Events(withNul, sizeof withNul - 1), "text:ab|end-document");
    EXPECT_EQ(Events("  \n\t ", ParseOptions{}), "end-document");

    std::vector<std::string> log;
    CMarkupParser parser;
    parser.SetHandler(new RecordingHandler(log));
    // A null buffer, a zero length and a negative length all return before any event, including
    // "begin".
    parser.ParseBuffer(nullptr, 10);
    parser.ParseBuffer("<p>", 0);
    parser.ParseBuffer("<p>", -3);
    EXPECT_TRUE(log.empty());
}

TEST(CMarkupParserTest, DecodesCharacterReferencesOnlyWhenAskedTo)
{
    // The valid references decode to their UTF-8 bytes in the expected text below; unknown names,
    // a bare "&", empty or bad numbers, zero, a surrogate and an out-of-range code point stay as
    // written.
    const std::string text =
        "&lt;b&gt; &amp;amp; &#65;&#x42;&#X43; &Eacute;&eacute;&EACUTE; &AMP; &THORN;&Thorn; "
        "&euro; &#128512; &bogus; & x &#; &#xZZ; &#0; &#xD800; &#99999999; &a;";
    ParseOptions decode;
    decode.decodeEntities = true;
    EXPECT_EQ(Events(text, decode),
              "text:<b> &amp; ABC \xC3\x89\xC3\xA9\xC3\x89 & \xC3\x9E\xC3\x9E \xE2\x82\xAC "
              "\xF0\x9F\x98\x80 &bogus; & x &#; &#xZZ; &#0; &#xD800; &#99999999; &a;"
              "|end-document");
    // Decoded text still splits at tags.
    EXPECT_EQ(Events("<p>a&amp;b</p>", decode), "start:p|text:a&b|end:p|end-document");
    // Without decoding, references pass through unchanged.
    EXPECT_EQ(Events("&lt;p&gt;", ParseOptions{}), "text:&lt;p&gt;|end-document");
}

TEST(CMarkupParserTest, NextMarkupTokenKeepsQuotedBlanksInsideTheToken)
{
    const struct
    {
        const char* input;
        const char* token;
        const char* rest;
    } cases[] = {
        {"  a=\"b c\"  d", "a=\"b c\"", "d"},
        {"x='1 2'\ty", "x='1 2'", "y"},
        {"single", "single", ""},
        {" \r\n ", "", ""},
        // Each quote kind toggles its own flag, so an apostrophe inside double quotes opens a
        // single-quoted run that swallows the rest.
        {"a=\"it's\" b", "a=\"it's\" b", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        // The token starts as "stale" so the whitespace-only case proves that it is overwritten
        // with an empty string.
        CUtf8String token("stale");
        // The returned pointer skips the blanks after the token: "  a=\"b c\"  d" leaves "d".
        const char* rest = NextMarkupToken(c.input, token);
        EXPECT_EQ(S(token), c.token);
        EXPECT_STREQ(rest, c.rest);
    }
}

TEST(CMarkupParserTest, ParsesAMappedFileAndNothingForAnUnmappableOne)
{
    TempDir dir;
    const std::string path = dir.Write("page.html", "<html><head><title>T</title></head></html>\n");
    std::vector<std::string> log;
    CMarkupParser parser;
    parser.SetHandler(new RecordingHandler(log));
    CDiskFile file(path.c_str());
    // ParseFile returns true for a readable file and leaves it closed afterwards.
    EXPECT_TRUE(parser.ParseFile(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Join(log),
              "begin|start:html|start:head|start:title|text:T|end:title|end:head|end:html|end-document");

    // Both a missing file and an empty file give no events at all; only the closed state and the
    // empty log are checked.
    for (const std::string& unmappable : {dir.File("missing.html"), dir.Write("empty.html", "")})
    {
        log.clear();
        CDiskFile other(unmappable.c_str());
        parser.ParseFile(other);
        EXPECT_FALSE(other.IsOpen());
        EXPECT_TRUE(log.empty()) << unmappable << ": " << Join(log);
    }
}

// The input is placed at the very end of a readable page followed by an inaccessible one: a single
// byte read past the end of the buffer faults.
class GuardedBuffer
{
public:
    // Maps two pages and makes the second inaccessible; any failure leaves m_pages null, so
    // IsValid reports false.
    GuardedBuffer()
    {
        m_pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages =
            mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return;
        m_pages = static_cast<char*>(pages);
        // If the guard page cannot be protected, both pages are released, because without the
        // guard the test would prove nothing.
        if (mprotect(m_pages + m_pageSize, m_pageSize, PROT_NONE) != 0)
        {
            munmap(m_pages, 2 * m_pageSize);
            m_pages = nullptr;
        }
    }
    ~GuardedBuffer()
    {
        if (m_pages)
            munmap(m_pages, 2 * m_pageSize);
    }
    bool IsValid() const { return m_pages != nullptr; }
    // The input must fit in one page; nothing follows its last byte, so the parser has to stop by
    // the length alone.
    const char* Place(const std::string& input)
    {
        // With a 4096-byte page and a 5-byte input, the copy starts at offset 4091 and ends on the
        // page boundary.
        char* start = m_pages + m_pageSize - input.size();
        std::memcpy(start, input.data(), input.size());
        return start;
    }

private:
    char* m_pages = nullptr;
    std::size_t m_pageSize = 0;
};

TEST(CMarkupParserTest, NeverReadsPastTheEndOfTheBuffer)
{
    GuardedBuffer guard;
    ASSERT_TRUE(guard.IsValid());
    const struct
    {
        const char* input;
        const char* events;
    } cases[] = {
        {"<p>x</p><a href=\"x", "start:p|text:x|end:p|text:<a href=\"x|end-document"},
        {"<img src='abc", "text:<img src='abc|end-document"},
        {"<p class=abc def", "text:<p class=abc def|end-document"},
        {"<a", "text:<a|end-document"},
        {"<abcd", "text:<abcd|end-document"},
        {"</abcd", "text:</abcd|end-document"},
        {"<", "text:<|end-document"},
        {"x<!-- unterminated", "text:x|comment: unterminated|end-document"},
        {"x<!-- a -", "text:x|comment: a -|end-document"},
        {"x<!-- a --", "text:x<!-- a --|end-document"},
        {"x<!-- a -- ", "text:x<!-- a --|end-document"},
        {"x<!--", "text:x<!--|end-document"},
        {"x<!-", "text:x<!-|end-document"},
        {"text &amp", "text:text &amp|end-document"},
        {"text &#x41", "text:text &#x41|end-document"},
        {"text &#65", "text:text &#65|end-document"},
        {"text &", "text:text &|end-document"},
        {"   ", "end-document"},
    };
    // Each input runs both with and without decoding, because reading a reference looks ahead past
    // the "&".
    for (bool decode : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.input) + (decode ? " (decoding)" : ""));
            const std::string input = c.input;
            ParseOptions options;
            options.decodeEntities = decode;
            // The same guard is reused; each Place writes the new input over the end of the page.
            EXPECT_EQ(Events(guard.Place(input), static_cast<int>(input.size()), options), c.events);
        }
    }
}

} // namespace
