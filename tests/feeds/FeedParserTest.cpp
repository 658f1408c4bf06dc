/*
 * Checks that CFeedStore turns RSS 0.91 and 2.0, RSS 1.0 (RDF) and Atom documents into one channel
 * record plus a list of item records. Fixture files come from a data directory, and ad-hoc
 * documents are written into a temporary directory; either way they reach ParseFile through a
 * CDiskFile. Two member-pointer tables cover every text field, so each test can compare a whole
 * record at once. Records are compared either against listed values, where any field left unlisted
 * must be empty, or against a second store that ParseDocument fills from a fully loaded
 * CXmlDocument tree. The tests rely on items appending across ParseFile calls until Reset, on a
 * partial read returning true while the status says it failed, and on GetParseDepth being back at
 * 0 after every parse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "feeds/CFeedStore.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"
#include "tests/support/EntityFanOut.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/TempDir.h"

namespace
{

using quenlark::test::RecordingMessageBox;
using quenlark::test::TempDir;

// Resolves a fixture path: QUENLARK_TEST_DATA overrides the default root, which is relative to the
// working directory. With the variable unset, DataFile("rss20.xml") gives
// "tests/data/feeds/rss20.xml".
std::string DataFile(const char* name)
{
    const char* root = std::getenv("QUENLARK_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/feeds/" + name;
}

using ChannelField = CUtf8String CFeedChannel::*;
using ItemField = CUtf8String CFeedItem::*;

// Item fields the parsers fill that have no fixed value: the pubDate fall-back is the time of parsing.
constexpr const char* kNow = "<now>";

// When pubDate's value is the kNow marker, the date is not compared as text; it must instead pass
// IsRecentLocalTime.
struct ItemExpectation
{
    std::vector<std::pair<ItemField, const char*>> fields; // fields not listed must be empty
};

// Items are listed in document order, and the fixture tests compare them index by index, so their
// count must match exactly.
struct FeedCase
{
    const char* file;
    std::vector<std::pair<ChannelField, const char*>> channel; // fields not listed must be empty
    std::vector<ItemExpectation> items;
};

// Google Test calls this to print the parameter of a failing instance, so the failure output shows
// the file name rather than the struct's raw bytes.
void PrintTo(const FeedCase& feedCase, std::ostream* out)
{
    *out << feedCase.file;
}

// Every channel comparison in this file iterates this table; a CFeedChannel text field missing
// from it would go unchecked in all tests. The names appear only in failure messages.
const std::vector<std::pair<ChannelField, const char*>> kAllChannelFields = {
    {&CFeedChannel::copyright, "copyright"},
    {&CFeedChannel::description, "description"},
    {&CFeedChannel::generator, "generator"},
    {&CFeedChannel::category, "category"},
    {&CFeedChannel::language, "language"},
    {&CFeedChannel::lastBuildDate, "lastBuildDate"},
    {&CFeedChannel::link, "link"},
    {&CFeedChannel::title, "title"},
    {&CFeedChannel::ttl, "ttl"},
    {&CFeedChannel::webMaster, "webMaster"},
    {&CFeedChannel::managingEditor, "managingEditor"},
    {&CFeedChannel::imageLink, "imageLink"},
    {&CFeedChannel::imageDescription, "imageDescription"},
    {&CFeedChannel::imageHeight, "imageHeight"},
    {&CFeedChannel::imageWidth, "imageWidth"},
    {&CFeedChannel::imageTitle, "imageTitle"},
    {&CFeedChannel::imageUrl, "imageUrl"},
    {&CFeedChannel::iconUrl, "iconUrl"},
    {&CFeedChannel::iconFile, "iconFile"},
};

// Holds the item-side counterpart of the channel table. The bool read is not a CUtf8String, so the
// tests that use it check it separately.
const std::vector<std::pair<ItemField, const char*>> kAllItemFields = {
    {&CFeedItem::author, "author"},
    {&CFeedItem::category, "category"},
    {&CFeedItem::description, "description"},
    {&CFeedItem::link, "link"},
    {&CFeedItem::pubDate, "pubDate"},
    {&CFeedItem::subject, "subject"},
    {&CFeedItem::title, "title"},
    {&CFeedItem::content, "content"},
    {&CFeedItem::status, "status"},
    {&CFeedItem::enclosureUrl, "enclosureUrl"},
    {&CFeedItem::enclosureLength, "enclosureLength"},
    {&CFeedItem::enclosureType, "enclosureType"},
    {&CFeedItem::enclosureFile, "enclosureFile"},
    {&CFeedItem::guid, "guid"},
    {&CFeedItem::listFile, "listFile"},
};

// Scans the pairs in order and returns the first value listed for the field. An unlisted field
// yields "", which the callers treat as "must be empty". Record cannot be deduced from the
// arguments, so callers spell it out, as in Expected<CFeedChannel>.
template <typename Record, typename Field>
const char* Expected(const std::vector<std::pair<Field, const char*>>& expected, Field field)
{
    for (const auto& [candidate, value] : expected)
    {
        if (candidate == field)
        {
            return value;
        }
    }
    return "";
}

// Accepts only the normalised "YYYY-MM-DD HH:MM:SS" form, read as local time, that is at most a
// couple of seconds ahead of the clock and less than two minutes old. For example, a value stamped
// 30 seconds before this call has age 30 and passes.
bool IsRecentLocalTime(const std::string& text)
{
    std::tm parsed{};
    // The regex requires exactly the zero-padded widths; strptime alone would also take shorter
    // fields such as "2006-1-2 3:4:5".
    if (!std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")) ||
        strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parsed) == nullptr)
    {
        return false;
    }
    // With tm_isdst left at 0 from value-initialisation, mktime would read a summer-time stamp as
    // standard time, and the age would be off by 3600 seconds; -1 lets mktime decide.
    parsed.tm_isdst = -1;
    const double age = std::difftime(std::time(nullptr), std::mktime(&parsed));
    // The -2 allows for the stamp being taken in a later second than std::time reports here; the
    // 120 allows for slow runs.
    return age >= -2 && age < 120;
}

// Records are copied into the store and the window lists field by field: a field left out of the
// copy or the clear would silently lose data.
TEST(FeedRecordTest, CopyCarriesEveryItemFieldAndClearEmptiesEveryChannelField)
{
    // Each field is given its own name as its value, so a copy that takes a value from the wrong
    // member fails as clearly as one that drops it.
    CFeedItem item;
    for (const auto& [field, name] : kAllItemFields)
    {
        item.*field = name;
    }
    item.read = true;
    // Both the copy constructor and copy assignment are checked, together with the read flag,
    // which the field table does not cover.
    const CFeedItem copy(item);
    CFeedItem assigned;
    assigned = item;
    for (const CFeedItem* target : std::initializer_list<const CFeedItem*>{&copy, &assigned})
    {
        for (const auto& [field, name] : kAllItemFields)
        {
            EXPECT_STREQ((target->*field).GetString(), name);
        }
        EXPECT_TRUE(target->read);
    }

    CFeedChannel channel;
    for (const auto& [field, name] : kAllChannelFields)
    {
        channel.*field = name;
    }
    // Only the text fields listed in kAllChannelFields are checked to be empty after Clear.
    channel.Clear();
    for (const auto& [field, name] : kAllChannelFields)
    {
        EXPECT_TRUE((channel.*field).IsEmpty()) << name;
    }
}

// Each FeedCase in the instantiation below becomes one instance of the parameterised test; PrintTo
// names its file in the output.
class FeedKindTest : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(FeedKindTest, FillsChannelAndItemsAsTheFeedKindDefines)
{
    const FeedCase& feedCase = GetParam();
    CFeedStore store;
    CDiskFile file(DataFile(feedCase.file).c_str());
    // showErrors is false, so a failure here shows no message box and only the assertion reports
    // it.
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
    // The parse must leave its depth counter back at 0; the same check follows partial, failed and
    // very deep parses further down.
    EXPECT_EQ(store.GetParseDepth(), 0);

    for (const auto& [field, name] : kAllChannelFields)
    {
        EXPECT_STREQ((store.GetChannel().*field).GetString(), Expected<CFeedChannel>(feedCase.channel, field))
            << "channel " << name;
    }
    // This is an ASSERT, so a wrong count stops the test before the loop indexes past the end of
    // the store's items.
    ASSERT_EQ(store.GetItems().size(), feedCase.items.size());
    for (size_t i = 0; i < feedCase.items.size(); ++i)
    {
        const CFeedItem& item = store.GetItems()[i];
        // Freshly parsed items are expected to start unread, unlike the copy test above, which
        // sets read by hand.
        EXPECT_FALSE(item.read);
        for (const auto& [field, name] : kAllItemFields)
        {
            const std::string actual = (item.*field).GetString();
            const char* expected = Expected<CFeedItem>(feedCase.items[i].fields, field);
            // The check compares by content, so any expectation equal to "<now>" switches that
            // field to the recent-time check instead of an exact match.
            if (std::string(expected) == kNow)
            {
                EXPECT_TRUE(IsRecentLocalTime(actual)) << "item " << i << " " << name << ": " << actual;
            }
            else
            {
                EXPECT_EQ(actual, expected) << "item " << i << " " << name;
            }
        }
    }
}

// Four fixture files are checked. Each comment states the rule its case exercises, and the listed
// items give the exact field values after parsing; in the RSS 0.91 case the expected text is UTF-8
// although the file is ISO-8859-1.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FeedKindTest,
    ::testing::Values(
        // RSS 0.91 in ISO-8859-1 whose DOCTYPE names a DTD nobody serves: read without fetching it.
        FeedCase{"rss091.xml",
                 {{&CFeedChannel::title, "Harbour Notes"},
                  {&CFeedChannel::link, "http://harbour.example/"},
                  {&CFeedChannel::description, "Tide tables and quay gossip"},
                  {&CFeedChannel::language, "en-gb"},
                  {&CFeedChannel::copyright, "Copyright 2004, Harbour Notes"},
                  {&CFeedChannel::managingEditor, "editor@harbour.example"},
                  {&CFeedChannel::webMaster, "web@harbour.example"},
                  {&CFeedChannel::imageTitle, "Harbour Notes logo"},
                  {&CFeedChannel::imageUrl, "http://harbour.example/logo.gif"},
                  {&CFeedChannel::imageLink, "http://harbour.example/"},
                  {&CFeedChannel::imageWidth, "88"},
                  {&CFeedChannel::imageHeight, "31"},
                  {&CFeedChannel::imageDescription, "Anchor drawing"}},
                 {{{{&CFeedItem::title, "Spring tides at the Caf\xc3\xa9"},
                    {&CFeedItem::link, "http://harbour.example/spring"},
                    {&CFeedItem::description, "Highest & lowest tides"},
                    {&CFeedItem::pubDate, kNow}}},
                  {{{&CFeedItem::title, "Untitled"},
                    {&CFeedItem::link, "http://harbour.example/untitled"},
                    {&CFeedItem::pubDate, kNow}}}}},
        // RSS 2.0: the image inside an item is not the channel's; link falls back to the enclosure,
        // then to an upper-case GUID; title falls back to the subject.
        FeedCase{"rss20.xml",
                 {{&CFeedChannel::title, "Night Shift Radio"},
                  {&CFeedChannel::link, "http://radio.example/"},
                  {&CFeedChannel::description, "Late programmes"},
                  {&CFeedChannel::language, "en-us"},
                  {&CFeedChannel::lastBuildDate, "Mon, 02 Jan 2006 15:04:05 GMT"},
                  {&CFeedChannel::ttl, "60"},
                  {&CFeedChannel::category, "Music"},
                  {&CFeedChannel::generator, "handwritten"},
                  {&CFeedChannel::imageTitle, "Night Shift"},
                  {&CFeedChannel::imageUrl, "http://radio.example/logo.png"},
                  {&CFeedChannel::imageLink, "http://radio.example/"},
                  {&CFeedChannel::imageWidth, "144"},
                  {&CFeedChannel::imageHeight, "40"},
                  {&CFeedChannel::imageDescription, "Moon over a microphone"}},
                 {{{{&CFeedItem::title, "Episode 1"},
                    {&CFeedItem::link, "http://radio.example/ep1"},
                    {&CFeedItem::description, "<p>First <b>show</b></p>"},
                    {&CFeedItem::author, "host@radio.example"},
                    {&CFeedItem::category, "Jazz"},
                    {&CFeedItem::pubDate, "2006-01-02 15:04:05"},
                    {&CFeedItem::enclosureUrl, "http://radio.example/ep1.mp3"},
                    {&CFeedItem::enclosureLength, "12345"},
                    {&CFeedItem::enclosureType, "audio/x-mpeg"}}},
                  {{{&CFeedItem::title, "Episode 2 by subject"},
                    {&CFeedItem::subject, "Episode 2 by subject"},
                    {&CFeedItem::link, "http://radio.example/ep2.MP3"},
                    {&CFeedItem::pubDate, "2003-06-10 04:00:00"},
                    {&CFeedItem::enclosureUrl, "http://radio.example/ep2.MP3"},
                    {&CFeedItem::enclosureLength, "999"},
                    {&CFeedItem::enclosureType, "audio/mpeg"}}},
                  {{{&CFeedItem::title, "Upper-case GUID"},
                    {&CFeedItem::guid, "http://radio.example/guid-3"},
                    {&CFeedItem::link, "http://radio.example/guid-3"},
                    {&CFeedItem::pubDate, kNow}}},
                  {{{&CFeedItem::title, "Lower-case guid"}, {&CFeedItem::pubDate, kNow}}}}},
        // RSS 1.0: the channel keeps its own title, link and description although item and image
        // titles sit at the same depth; unlimited rows see item elements (dc:creator) too; an item's
        // dc:date is its date (else the time of parsing) and an item without a title stays untitled.
        FeedCase{"rdf.xml",
                 {{&CFeedChannel::title, "Field Journal"},
                  {&CFeedChannel::link, "http://journal.example/"},
                  {&CFeedChannel::description, "Notes from the field"},
                  {&CFeedChannel::copyright, "Shared alike"},
                  {&CFeedChannel::webMaster, "Journal Press"},
                  {&CFeedChannel::managingEditor, "B. Finch"},
                  {&CFeedChannel::lastBuildDate, "2004-05-06T07:08:09Z"},
                  {&CFeedChannel::imageTitle, "Field Journal logo"},
                  {&CFeedChannel::imageUrl, "http://journal.example/logo.png"},
                  {&CFeedChannel::imageLink, "http://journal.example/"}},
                 {{{{&CFeedItem::title, "Birds at dawn"},
                    {&CFeedItem::link, "http://journal.example/1"},
                    {&CFeedItem::description, "Three wrens and a robin"},
                    {&CFeedItem::author, "B. Finch"},
                    {&CFeedItem::subject, "Birds"},
                    {&CFeedItem::pubDate, "2004-05-06 07:08:09"}}},
                  {{{&CFeedItem::link, "http://journal.example/2"},
                    {&CFeedItem::description, "Described the Dublin Core way"},
                    {&CFeedItem::pubDate, kNow}}}}},
        // Atom: title and subtitle joined; the channel takes the first link of the feed (here the
        // self link's href); the feed's own subtitle or tagline (the last) is the description, never
        // an entry's summary; a rel-less entry link is the entry's own link; enclosure type guessed
        // from the URL; an Atom 0.3 modified date is normalised.
        FeedCase{"atom.xml",
                 {{&CFeedChannel::title, "Workshop Log - Things made of wood"},
                  {&CFeedChannel::link, "http://workshop.example/feed.atom"},
                  {&CFeedChannel::description, "Sawdust daily"},
                  {&CFeedChannel::copyright, "All rights kept"},
                  {&CFeedChannel::lastBuildDate, "2005-07-31T12:29:29Z"},
                  {&CFeedChannel::managingEditor, "Joiner"},
                  {&CFeedChannel::generator, "hand"},
                  {&CFeedChannel::imageLink, "http://workshop.example/logo.png"},
                  {&CFeedChannel::iconUrl, "http://workshop.example/favicon.ico"}},
                 {{{{&CFeedItem::title, "Dovetails"},
                    {&CFeedItem::link, "http://workshop.example/dovetails"},
                    {&CFeedItem::enclosureUrl, "http://workshop.example/dovetails.mp4"},
                    {&CFeedItem::enclosureLength, "2048"},
                    {&CFeedItem::enclosureType, "video/mpeg"},
                    {&CFeedItem::category, "joinery"},
                    {&CFeedItem::pubDate, "2005-07-31 12:29:29"},
                    {&CFeedItem::description, "Cutting dovetails"},
                    {&CFeedItem::content, "Saw, chisel, patience."}}},
                  {{{&CFeedItem::title, "Mortises"},
                    {&CFeedItem::link, "http://workshop.example/mortises"},
                    {&CFeedItem::description, "Chopping mortises"},
                    {&CFeedItem::pubDate, kNow}}}}}));

// Only the root element's name picks the parser, and case does not matter. A bare channel or an
// HTML page still parses with status OK and no error text, but it yields no items and no channel
// title.
TEST(FeedParserTest, RootNameDecidesTheKindIgnoringCase)
{
    struct RootCase
    {
        const char* document;
        size_t items;
        const char* channelTitle;
    };
    // In the RDF case the item sits beside the channel, not inside it, and it is still counted.
    const RootCase cases[] = {
        {"<RSS><channel><title>Upper</title><item><title>a</title></item></channel></RSS>", 1, "Upper"},
        {"<Feed><title>Mixed</title><entry><title>a</title></entry></Feed>", 1, "Mixed"},
        {"<RDF:rdf><channel><title>Rdf</title></channel><item><title>a</title></item></RDF:rdf>", 1, "Rdf"},
        {"<channel><title>Bare</title><item><title>a</title></item></channel>", 0, ""},
        {"<html><head><title>Page</title></head><body/></html>", 0, ""},
    };
    TempDir dir;
    for (const RootCase& rootCase : cases)
    {
        CFeedStore store;
        CDiskFile file(dir.Write("feed.xml", rootCase.document).c_str());
        EXPECT_TRUE(store.ParseFile(file, /*showErrors=*/false)) << rootCase.document;
        EXPECT_EQ(store.GetItems().size(), rootCase.items) << rootCase.document;
        EXPECT_STREQ(store.GetChannel().title.GetString(), rootCase.channelTitle) << rootCase.document;
        EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
        EXPECT_TRUE(store.GetErrorText().IsEmpty());
    }
}

// Dates are normalised to "YYYY-MM-DD HH:MM:SS" with the clock time as written. An offset is
// dropped ("2006-01-02T09:00:00+01:00" becomes "2006-01-02 09:00:00"), and so is a fraction
// ("11:00:00.5Z" becomes "11:00:00"). An entry with no date gets the time of parsing.
TEST(FeedParserTest, EntriesKeepTheirOwnDatesAndOnlyTheFeedDescribesTheChannel)
{
    struct DateCase
    {
        const char* document;
        std::vector<const char*> dates; // kNow: the time of parsing stands in
        const char* description;
    };
    // In the first Atom document, entry a has updated before published and still takes published;
    // entry b has only updated; entry c has no date, and its summary must not become the channel
    // description.
    const DateCase cases[] = {
        // Atom 1.0: published, else updated, whatever their order; an entry's summary stays its own.
        {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title><subtitle>Feed words</subtitle>"
         "<entry><title>a</title><updated>2006-01-03T10:00:00Z</updated>"
         "<published>2006-01-02T09:00:00+01:00</published><summary>Entry words</summary></entry>"
         "<entry><title>b</title><updated>2006-01-04T11:00:00.5Z</updated></entry>"
         "<entry><title>c</title><summary>More entry words</summary></entry></feed>",
         {"2006-01-02 09:00:00", "2006-01-04 11:00:00", kNow},
         "Feed words"},
        // Atom 0.3: modified, and the feed's tagline.
        {"<feed version=\"0.3\"><title>T</title><tagline>Old words</tagline><entry><title>a</title>"
         "<modified>2005-07-31T12:29:29Z</modified><summary>s</summary></entry></feed>",
         {"2005-07-31 12:29:29"},
         "Old words"},
        // RSS 1.0: an item's dc:date.
        {"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>T</title><description>Rdf words"
         "</description></channel><item><title>a</title><dc:date>2004-05-06T07:08:09-05:00</dc:date></item>"
         "<item><title>b</title></item></rdf:RDF>",
         {"2004-05-06 07:08:09", kNow},
         "Rdf words"},
    };
    // Each case gets a fresh store, so the count and the indexes refer to that document's items
    // alone.
    TempDir dir;
    for (const DateCase& dateCase : cases)
    {
        CFeedStore store;
        CDiskFile file(dir.Write("feed.xml", dateCase.document).c_str());
        ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false)) << dateCase.document;
        EXPECT_STREQ(store.GetChannel().description.GetString(), dateCase.description) << dateCase.document;
        ASSERT_EQ(store.GetItems().size(), dateCase.dates.size()) << dateCase.document;
        for (size_t i = 0; i < dateCase.dates.size(); ++i)
        {
            const std::string date = store.GetItems()[i].pubDate.GetString();
            // The same kNow convention applies as in the fixture test: the time of parsing is
            // checked for recency, and all other dates must match exactly.
            if (std::string(dateCase.dates[i]) == kNow)
                EXPECT_TRUE(IsRecentLocalTime(date)) << dateCase.document << " item " << i << ": " << date;
            else
                EXPECT_EQ(date, dateCase.dates[i]) << dateCase.document << " item " << i;
        }
    }
}

// Runs failures against a store that already holds a parsed feed. A failed parse must record a
// status and text but leave the earlier channel and its four items untouched. A missing file
// differs from an unparsable one in that it sets nothing at all.
TEST(FeedParserTest, UnparsableFileSetsStatusAndTextAndKeepsWhatWasParsed)
{
    TempDir dir;
    // The test reads from this object, through Texts(), the message-box texts shown while it
    // exists.
    RecordingMessageBox messages;
    CFeedStore store;
    CDiskFile good(DataFile("rss20.xml").c_str());
    ASSERT_TRUE(store.ParseFile(good, /*showErrors=*/false));

    // The string-table text, then the parser's reason with the place it found it.
    const std::string failed = "Failed to load/parse XML Document (line 1, column 1: ";
    // Text that is not XML must fail outright: ParseFile returns false, and IsPartialDocument
    // stays false because nothing usable came before the error.
    CDiskFile bad(dir.Write("bad.xml", "this is not XML at all").c_str());
    EXPECT_FALSE(store.ParseFile(bad, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    // Comparing rfind(prefix, 0) with 0 is a starts-with check; only the fixed prefix and the
    // position of the first character are pinned, not the parser's wording of the reason.
    EXPECT_EQ(std::string(store.GetErrorText().GetString()).rfind(failed, 0), 0u)
        << store.GetErrorText().GetString();
    EXPECT_FALSE(store.IsPartialDocument());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_STREQ(store.GetChannel().title.GetString(), "Night Shift Radio");
    EXPECT_EQ(store.GetItems().size(), 4u);

    // An empty file with showErrors true must show exactly one message, and its text is the same
    // string GetErrorText returns.
    CDiskFile empty(dir.Write("empty.xml", "").c_str());
    EXPECT_FALSE(store.ParseFile(empty, /*showErrors=*/true));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], store.GetErrorText().GetString());
    EXPECT_EQ(messages.Texts()[0].rfind("Failed to load/parse XML Document (", 0), 0u) << messages.Texts()[0];

    // A missing file changes nothing, not even the status of the failure before it.
    CDiskFile missing(dir.File("missing.xml").c_str());
    // Even with showErrors true, a missing file shows no message, and the ParseFailed status from
    // the empty file stays in place.
    EXPECT_FALSE(store.ParseFile(missing, /*showErrors=*/true));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(store.GetItems().size(), 4u);

    // Reset restores status OK and empties both the items and the channel. The next missing-file
    // parse then leaves status OK, which shows that the missing-file path writes no status of its
    // own.
    store.Reset();
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
    EXPECT_TRUE(store.GetItems().empty());
    EXPECT_TRUE(store.GetChannel().title.IsEmpty());
    CDiskFile missingAfterReset(dir.File("missing.xml").c_str());
    EXPECT_FALSE(store.ParseFile(missingAfterReset, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
}

// Without Reset, a second ParseFile appends rather than replaces: two RDF items plus two Atom
// entries give 4, in parse order, so index 0 is the first RDF item and index 3 is the second Atom
// entry.
TEST(FeedParserTest, ItemsAppendAcrossParsesUntilReset)
{
    CFeedStore store;
    CDiskFile rdf(DataFile("rdf.xml").c_str());
    CDiskFile atom(DataFile("atom.xml").c_str());
    ASSERT_TRUE(store.ParseFile(rdf, false));
    ASSERT_TRUE(store.ParseFile(atom, false));
    ASSERT_EQ(store.GetItems().size(), 4u);
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "Birds at dawn");
    EXPECT_STREQ(store.GetItems()[3].title.GetString(), "Mortises");
    EXPECT_EQ(store.GetParseDepth(), 0);
}

// HTML entities that only an external DTD would declare: the DTD is never read, so the load has
// to get by without the declarations.
TEST(FeedParserTest, EntitiesOfAnUnreadExternalDtdStillYieldTheItems)
{
    // The fixture's entities are declared only in an external DTD, which is not read. All three
    // items must still come through, with their links intact.
    CFeedStore store;
    CDiskFile file(DataFile("external-dtd-entities.xml").c_str());
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
    ASSERT_EQ(store.GetItems().size(), 3u);
    EXPECT_STREQ(store.GetChannel().link.GetString(), "http://entities.example/");
    EXPECT_STREQ(store.GetItems()[2].link.GetString(), "http://entities.example/3");
    // The undeclared references themselves contribute no text.
    EXPECT_STREQ(store.GetItems()[1].title.GetString(), "Caf opening");
}

// The DOCTYPE is malformed, so every load that keeps it fails; ParseFile still returns true
// because one further attempt is made without it. In the first case that gives the whole document;
// in the second, the now-undeclared &nbsp; cuts the third item.
TEST(FeedParserTest, DoctypeThatBreaksEveryLoadIsStrippedForTheLastAttempt)
{
    // A public identifier without a system literal is not well-formed: no attempt gets a root.
    const std::string doctype =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Example//DTD RSS 0.91//EN\">\n";
    // Two complete items come before any break point, so both cases must keep exactly these two.
    const std::string items = "<item><title>One</title><link>http://x.example/1</link></item>"
                              "<item><title>Two</title><link>http://x.example/2</link></item>";
    struct Case
    {
        std::string document;
        bool partial;
    };
    const Case cases[] = {
        {doctype + "<rss><channel><title>T</title>" + items + "</channel></rss>", false},
        // Without the DOCTYPE nothing declares the entity, so the document breaks at the
        // reference: the items complete before it are kept, the one it cut is not.
        {doctype + "<rss><channel><title>T</title>" + items +
             "<item><title>Three&nbsp;</title><link>http://x.example/3</link></item></channel></rss>",
         true},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        // The trace names the case in any failure, since both cases make the same assertions.
        SCOPED_TRACE(c.partial ? "partial" : "whole");
        CFeedStore store;
        CDiskFile file(dir.Write("feed.xml", c.document).c_str());
        ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
        EXPECT_STREQ(store.GetChannel().title.GetString(), "T");
        ASSERT_EQ(store.GetItems().size(), 2u);
        EXPECT_STREQ(store.GetItems()[0].link.GetString(), "http://x.example/1");
        EXPECT_STREQ(store.GetItems()[1].link.GetString(), "http://x.example/2");
        EXPECT_EQ(store.IsPartialDocument(), c.partial);
        // A partial read is reported by ParseFile returning true while the status is ParseFailed,
        // and IsPartialDocument is true; a whole read has status OK.
        EXPECT_EQ(store.GetStatus(), c.partial ? CFeedStore::kStatusParseFailed : CFeedStore::kStatusOk);
    }
}

// Documents of the three kinds with one item per line, so that the line a break falls on is known.
struct KindLines
{
    // head ends without a newline and item() returns one item without one; the caller puts "\n"
    // before each item, so item n sits on line n + 2, after the XML declaration line and the head
    // line.
    const char* kind;
    std::string head;
    std::string (*item)(int number);
    std::string tail;
};

const KindLines kKindLines[] = {
    {"RSS", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>T</title>",
     [](int n) {
         const std::string i = std::to_string(n);
         return "<item><title>Item " + i + "</title><link>http://x.example/" + i + "</link></item>";
     },
     "</channel></rss>\n"},
    {"RDF",
     "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>T</title></channel>",
     [](int n) {
         const std::string i = std::to_string(n);
         return "<item><title>Item " + i + "</title><link>http://x.example/" + i + "</link></item>";
     },
     "</rdf:RDF>\n"},
    {"Atom", "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>",
     [](int n) {
         const std::string i = std::to_string(n);
         return "<entry><title>Item " + i + "</title><link href=\"http://x.example/" + i + "\"/></entry>";
     },
     "</feed>\n"},
};

// Breaks each kind of document in five ways. A break must keep every item completed before it and
// drop the one it falls in, and report the error's line with no message box, although showErrors
// is true.
TEST(FeedParserTest, ADocumentThatBreaksPartWayKeepsWhatWasCompleteBeforeTheBreak)
{
    struct Break
    {
        const char* name;
        int itemsKept;
        // The whole document (item i on line i + 2), where it is cut (npos: not cut) and the line
        // the parser finds fault with.
        std::function<std::string(const KindLines&, std::size_t& cut, std::size_t& line)> make;
    };
    // Builds items from through to inclusive, each preceded by a newline, so that the item numbers
    // map onto lines.
    const auto items = [](const KindLines& kind, int from, int to) {
        std::string text;
        for (int n = from; n <= to; ++n)
        {
            text += "\n" + kind.item(n);
        }
        return text;
    };
    const auto lineOf = [](const std::string& text, std::size_t at) {
        return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n') + 1);
    };
    // Builds the full five-item document and returns it uncut; the cut offset is the position of
    // after plus offset, and line is the line on which that offset falls.
    const auto cutAt = [&](const KindLines& kind, std::size_t& cut, std::size_t& line, const char* after,
                           std::size_t offset) {
        const std::string text = kind.head + items(kind, 1, 5) + "\n" + kind.tail;
        cut = text.find(after) + offset;
        line = lineOf(text, cut);
        return text;
    };
    // All cases except the last keep items 1 to 3. The rubbish after the closing root tag comes
    // after all five items, so all five are kept.
    const Break breaks[] = {
        {"cut inside the text of item 4", 3,
         [&](const KindLines& kind, std::size_t& cut, std::size_t& line) {
             return cutAt(kind, cut, line, "Item 4", 3);
         }},
        {"cut inside a tag of item 4", 3,
         [&](const KindLines& kind, std::size_t& cut, std::size_t& line) {
             // "Item 4</ti" is 10 characters, so the cut falls inside item 4's closing title tag.
             return cutAt(kind, cut, line, "Item 4</title>", 10);
         }},
        {"cut right after item 3", 3,
         [&](const KindLines& kind, std::size_t& cut, std::size_t& line) {
             const std::string text = kind.head + items(kind, 1, 5) + "\n" + kind.tail;
             cut = text.find('\n', text.find("Item 3"));
             line = lineOf(text, cut);
             return text;
         }},
        {"item 4 malformed", 3,
         [&](const KindLines& kind, std::size_t& cut, std::size_t& line) {
             std::string text = kind.head + items(kind, 1, 5) + "\n" + kind.tail;
             const std::size_t at = text.find("Item 4</title>") + 6;
             text.replace(at, 8, "</titel>");
             cut = std::string::npos;
             line = lineOf(text, at);
             return text;
         }},
        {"rubbish after the document", 5,
         [&](const KindLines& kind, std::size_t& cut, std::size_t& line) {
             const std::string text = kind.head + items(kind, 1, 5) + "\n" + kind.tail + "<more/>";
             cut = std::string::npos;
             line = lineOf(text, text.size());
             return text;
         }},
    };
    // Every kind is run against every break, so 15 combinations share the one temporary file name.
    TempDir dir;
    for (const KindLines& kind : kKindLines)
    {
        for (const Break& b : breaks)
        {
            SCOPED_TRACE(std::string(kind.kind) + ", " + b.name);
            // npos means "do not cut"; a break's make overwrites it when the document is to be
            // truncated.
            std::size_t cut = std::string::npos;
            std::size_t line = 0;
            std::string text = b.make(kind, cut, line);
            // Truncating here, rather than inside make, lets the cut cases build the full text
            // first, so that their line numbers refer to it.
            if (cut != std::string::npos)
            {
                text.resize(cut);
            }
            RecordingMessageBox messages;
            CFeedStore store;
            CDiskFile file(dir.Write("feed.xml", text).c_str());
            // The parser writes its complaints to standard error; capturing them keeps the output
            // quiet and gives the ASSERT below something to print if ParseFile returns false.
            testing::internal::CaptureStderr();
            const bool parsed = store.ParseFile(file, /*showErrors=*/true);
            const std::string errors = testing::internal::GetCapturedStderr();
            // A partial read still counts as parsed; false would mean the items before the break
            // were thrown away.
            ASSERT_TRUE(parsed) << errors;
            EXPECT_STREQ(store.GetChannel().title.GetString(), "T");
            // This is an ASSERT, so a short item list stops the test before the link checks index
            // past its end.
            ASSERT_EQ(store.GetItems().size(), static_cast<std::size_t>(b.itemsKept));
            for (int n = 1; n <= b.itemsKept; ++n)
            {
                EXPECT_EQ(store.GetItems()[n - 1].link.GetString(), "http://x.example/" + std::to_string(n));
            }
            EXPECT_TRUE(store.IsPartialDocument());
            EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
            EXPECT_EQ(store.GetParseDepth(), 0);
            // The parser's first error and where it found it; no message box for a partial read.
            const std::string error = store.GetErrorText().GetString();
            EXPECT_EQ(error.rfind(
                          "Failed to load/parse XML Document (line " + std::to_string(line) + ", column ", 0),
                      0u)
                << error;
            // showErrors was true, yet a partial read must not show a message box, unlike the
            // empty-file failure above.
            EXPECT_TRUE(messages.Texts().empty());
        }
    }
}

// Reading while the parser goes (and dropping what was read) must come to what a walk over the
// whole tree gives, whatever lies between the items.
TEST(FeedParserTest, WalkingAlongTheParserReadsWhatTheWholeTreeGives)
{
    // The internal subset declares desk, whose replacement text holds markup, and more, whose
    // replacement text is a complete item. Both kinds of expansion have to be read in the middle
    // of the walk.
    const std::string doctype =
        "<!DOCTYPE x [<!ENTITY desk \"<em>the desk</em>\"><!ENTITY more "
        "\"<item><title>From an entity</title><link>http://x.example/e</link></item>\">]>\n";
    // Item n is preceded by entry n % 6 of this list, so every filler occurs 500 times across the
    // 3000 items. The &more; filler adds items of its own, and the unknown element puts a title
    // and an item at unusual depths.
    const std::string between[] = {
        "\n  ",
        "<!-- a comment between items -->",
        "<?pi data?>",
        std::string(300, ' ') + "a long text between items" + std::string(300, ' '),
        "&more;",
        "<unknown><title>not the channel's</title><item><title>nested</title></item></unknown>",
    };
    // open carries the channel fields and ends without a newline; item() returns one item whose
    // text uses desk, CDATA and, depending on the kind, dates, an enclosure or Dublin Core
    // elements.
    struct Kind
    {
        const char* root;
        const char* open;
        const char* close;
        std::string (*item)(int number);
    };
    // The dates use n % 9 + 1, so the day digit stays between 1 and 9; for example, n = 9 gives
    // day 1 and n = 8 gives day 9.
    const Kind kinds[] = {
        {"rss", "<rss><channel>\n  <title>T &desk;</title>\n  <link>http://x.example/</link>",
         "</channel></rss>",
         [](int n) {
             const std::string i = std::to_string(n);
             return "<item>\n    <title>Item " + i + "</title>\n    <link>http://x.example/" + i +
                    "</link>\n    <description><![CDATA[<p>" + i +
                    "</p>]]> by &desk;</description>\n"
                    "    <pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate>\n    <enclosure "
                    "url=\"http://x.example/" +
                    i + ".mp3\" length=\"" + i + "\"/>\n  </item>";
         }},
        {"rdf",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>T &desk;</title>"
         "<link>http://x.example/</link></channel>",
         "</rdf:RDF>",
         [](int n) {
             const std::string i = std::to_string(n);
             return "<item>\n  <title>Item " + i + "</title>\n  <link>http://x.example/" + i +
                    "</link>\n  <dc:creator>Desk " + i + "</dc:creator><dc:date>2006-01-0" +
                    std::to_string(n % 9 + 1) + "</dc:date>\n</item>";
         }},
        {"feed", "<feed><title>T</title><subtitle>&desk;</subtitle><link href=\"http://x.example/\"/>",
         "</feed>",
         [](int n) {
             const std::string i = std::to_string(n);
             return "<entry>\n  <title>Item " + i + "</title>\n  <link href=\"http://x.example/" + i +
                    "\"/>\n  <summary>Summary " + i + " &desk;</summary>\n  <updated>2006-01-0" +
                    std::to_string(n % 9 + 1) + "</updated>\n  <modified>2006</modified>\n</entry>";
         }},
    };
    // The three kinds share one file name; each kind writes the file and then parses it in both
    // ways before the next kind overwrites it.
    TempDir dir;
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.root);
        // The same DOCTYPE is prepended to every kind, so desk and more are declared whichever
        // root follows.
        std::string text = doctype + kind.open;
        // The items are numbered from 1, so the filler before the first item is entry 1 of the
        // list, the comment.
        for (int n = 1; n <= 3000; ++n)
        {
            text += between[n % std::size(between)] + kind.item(n);
        }
        text += kind.close;
        const std::string path = dir.Write("feed.xml", text);

        // walked reads the file through ParseFile, while whole is filled by ParseDocument over the
        // root of a tree that CXmlDocument loaded completely; the two are then compared field by
        // field.
        CFeedStore walked;
        CDiskFile file(path.c_str());
        ASSERT_TRUE(walked.ParseFile(file, /*showErrors=*/false));
        EXPECT_FALSE(walked.IsPartialDocument());
        CXmlDocument document;
        ASSERT_TRUE(document.LoadFile(path.c_str()));
        // The reference tree must have loaded without errors; otherwise walked would be compared
        // against an incomplete tree.
        ASSERT_FALSE(document.GetSawErrors());
        CFeedStore whole;
        whole.ParseDocument(new CXmlNode(document.GetDocumentElement()));

        // The count exceeds 3000 because each &more; expansion contributes an extra item.
        ASSERT_GE(whole.GetItems().size(), 3000u);
        // The walked store must find exactly the items the tree walk finds, including the ones
        // that come from entities.
        ASSERT_EQ(walked.GetItems().size(), whole.GetItems().size());
        for (const auto& [field, name] : kAllChannelFields)
        {
            EXPECT_STREQ((walked.GetChannel().*field).GetString(), (whole.GetChannel().*field).GetString())
                << name;
        }
        // Items are compared by index, so order matters as well as content.
        for (size_t i = 0; i < whole.GetItems().size(); ++i)
        {
            for (const auto& [field, name] : kAllItemFields)
            {
                // An RDF item's date is the time of parsing.
                if (field != &CFeedItem::pubDate || std::string(kind.root) != "rdf")
                {
                    // An ASSERT stops at the first mismatch, which keeps thousands of items from
                    // flooding the output.
                    ASSERT_STREQ((walked.GetItems()[i].*field).GetString(),
                                 (whole.GetItems()[i].*field).GetString())
                        << "item " << i << " " << name;
                }
            }
        }
    }
}

// A field named again deeper in the document, in an entity, or nested in itself ends as the walk
// over the whole tree leaves it; so does a channel field that comes after the items.
TEST(FeedParserTest, FieldsNamedAgainEndAsTheWholeTreeLeavesThem)
{
    // The cases are: a nested author, plus updated at feed level after the entries; links with and
    // without href, with channel fields after the entries; RDF items on both sides of the channel;
    // an empty channel title beside an image title; an entity that expands into a title and an
    // item, an upper-case GUID and a nested ttl; and a declared element content model around
    // whitespace-padded names.
    const char* const documents[] = {
        "<feed><author>A<author>inner</author></author><entry><author>E</author><title>t</title></entry>"
        "<updated>2007</updated><entry><updated>2008</updated><link href=\"h\"/></entry></feed>",
        "<feed><link>first</link><link href=\"second\"/><entry><link rel=\"enclosure\" href=\"e.mp3\"/>"
        "<link href=\"x\"/></entry><subtitle>S</subtitle><title>T</title></feed>",
        "<rdf:RDF xmlns:rdf=\"urn:rdf\" "
        "xmlns:dc=\"urn:dc\"><item><title>I1</title><link>l1</link></item><channel><title>C</title>"
        "<dc:date>d1</dc:date></channel><item><dc:date>d2</dc:date><title>I2</title></item></rdf:RDF>",
        "<rdf:RDF xmlns:rdf=\"urn:rdf\"><channel><title></title><image><title>img</title></image></channel>"
        "<item><title>takes the empty title's place</title></item><image><url>u</url></image></rdf:RDF>",
        "<!DOCTYPE rss [<!ENTITY chan \"<title>from an entity</title><item><title>deeper</title></item>\">]>"
        "<rss><channel>&chan;<item><title>i</title><GUID>g</GUID></item><title>last</title>"
        "<ttl>5<ttl>6</ttl></ttl></channel></rss>",
        "<!DOCTYPE feed [<!ELEMENT author (name)><!ELEMENT name (#PCDATA)>]>"
        "<feed><author>\n  <name>N</name>\n</author><entry><author> <name>E</name> </author></entry></feed>",
    };
    // Each document gets a fresh pair of stores, so no items carry over between cases.
    TempDir dir;
    for (const char* document : documents)
    {
        SCOPED_TRACE(document);
        const std::string path = dir.Write("feed.xml", document);
        CFeedStore streamed;
        CDiskFile file(path.c_str());
        // Both loads write their complaints to standard error; the output is captured only to keep
        // it quiet and is discarded below.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(streamed.ParseFile(file, /*showErrors=*/false));
        CXmlDocument tree;
        // The reference tree is loaded with namespace processing switched on.
        ASSERT_TRUE(tree.LoadFile(path.c_str(), /*doNamespaces=*/true));
        testing::internal::GetCapturedStderr();
        CFeedStore whole;
        // ParseDocument gets the tree's document element wrapped in a newly constructed CXmlNode.
        whole.ParseDocument(new CXmlNode(tree.GetDocumentElement()));

        for (const auto& [field, name] : kAllChannelFields)
        {
            EXPECT_STREQ((streamed.GetChannel().*field).GetString(), (whole.GetChannel().*field).GetString())
                << name;
        }
        // This is an ASSERT, so a count mismatch stops the test before the field loop indexes past
        // the shorter list.
        ASSERT_EQ(streamed.GetItems().size(), whole.GetItems().size());
        for (size_t i = 0; i < whole.GetItems().size(); ++i)
        {
            for (const auto& [field, name] : kAllItemFields)
            {
                // pubDate is skipped for every item, because an item without a date is stamped
                // with the time of its own parse, and the two parses run at different moments.
                if (field != &CFeedItem::pubDate)
                {
                    EXPECT_STREQ((streamed.GetItems()[i].*field).GetString(),
                                 (whole.GetItems()[i].*field).GetString())
                        << "item " << i << " " << name;
                }
            }
        }
    }
}

// Texts go on into the program's own XML 1.0 files: what only XML 1.1 can hold is dropped, and
// everything else (characters beyond the basic plane among it) is kept.
TEST(FeedParserTest, TextsOfAnXml11FeedLoseWhatXml10CannotHold)
{
    // Character references to control characters are legal in an XML 1.1 document but not in XML
    // 1.0, so &#x1;, &#x2; and &#x8; must vanish from the texts. &#xD7FF; and &#xE000; sit at
    // either edge of the surrogate block and, like &#x1F600;, must be kept.
    TempDir dir;
    CFeedStore store;
    CDiskFile file(dir.Write("feed.xml",
                             "<?xml version=\"1.1\"?><rss><channel><title>a&#x1;b&#x1F600;</title>"
                             "<item><title>&#x2;x&#xD7FF;&#xE000;</title><link>l&#x8;</link></item>"
                             "</channel></rss>")
                       .c_str());
    // The store drops the unstorable characters; the document is not refused for them, so
    // ParseFile succeeds.
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    // The expected bytes are the UTF-8 encoding of the supplementary-plane character that follows
    // "ab".
    EXPECT_STREQ(store.GetChannel().title.GetString(), "ab\xF0\x9F\x98\x80");
    ASSERT_EQ(store.GetItems().size(), 1u);
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "x\xED\x9F\xBF\xEE\x80\x80");
    // The link loses its trailing &#x8; and keeps the "l".
    EXPECT_STREQ(store.GetItems()[0].link.GetString(), "l");
}

// Other load settings cannot help a document refused for what it holds: it is read once.
TEST(FeedParserTest, ADocumentRefusedForWhatItHoldsIsReadOnce)
{
    // The helper's DOCTYPE is paired below with a reference to its entity e9, once in element text
    // and once in the root's attribute.
    const std::string laughs = quenlark::test::EntityFanOutDoctype("rss", "lol", 9);
    // One 100000-character entity referenced 4000 times expands to 400,000,000 characters from a
    // file of about 120 KB; the refusal must say "more memory".
    std::string large =
        "<!DOCTYPE rss [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><rss><channel><title>";
    for (int i = 0; i < 4000; ++i)
    {
        large += "&big;";
    }
    large += "</title></channel></rss>";
    // Opens one more <a> than kMaxElementDepth, below the rss root, and never closes anything, so
    // the refusal must name the depth rather than the unfinished input.
    std::string deep = "<rss>";
    for (unsigned i = 0; i <= CXmlDocument::kMaxElementDepth; ++i)
    {
        deep += "<a>";
    }
    // reason is a fragment that the error text must contain; only that substring is checked, not
    // the exact wording.
    struct Case
    {
        const char* name;
        std::string document;
        const char* reason;
    } cases[] = {
        {"entity fan-out in the text", laughs + "<rss><channel><title>&e9;</title></channel></rss>",
         "entity expansions"},
        {"entity fan-out in the root's attribute", laughs + "<rss version=\"&e9;\"/>", "entity expansions"},
        {"more memory than the size warrants", large, "more memory"},
        {"nested too deep", deep, "nested more than"},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFeedStore store;
        CDiskFile file(dir.Write("feed.xml", c.document).c_str());
        // Standard error is captured so that the reports each load attempt writes there can be
        // counted below.
        testing::internal::CaptureStderr();
        // A refused document yields no items, so ParseFile returns false here, unlike a partial
        // read.
        EXPECT_FALSE(store.ParseFile(file, /*showErrors=*/false));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
        EXPECT_TRUE(store.GetItems().empty());
        // Finding the case's reason in the error text confirms the document was refused for what
        // it holds and not for a syntax error.
        EXPECT_NE(std::string(store.GetErrorText().GetString()).find(c.reason), std::string::npos)
            << store.GetErrorText().GetString();
        // Each load attempt reports its refusal once on standard error.
        std::size_t reports = 0;
        // Both report forms are counted together; a total of exactly one means that no second load
        // attempt was made with other settings. Searching again from at + 1 moves past each match.
        for (const char* report : {"Fatal Error at file", "Refused XML document"})
        {
            for (std::size_t at = errors.find(report); at != std::string::npos;
                 at = errors.find(report, at + 1))
            {
                ++reports;
            }
        }
        // The captured errors are printed on failure, so a double report shows both messages.
        EXPECT_EQ(reports, 1u) << errors;
    }
}

// Text gathering takes the character data of an entity's expansion, including that of elements
// inside it, keeps CDATA content literally and resolves &amp; and character references. Comments
// contribute nothing.
TEST(FeedParserTest, TextsGatherEntityExpansionsAndCdataButNoComments)
{
    TempDir dir;
    CFeedStore store;
    // The shop entity expands to markup, so "Workshop" can only appear whole if the text inside
    // <b> is gathered too.
    CDiskFile file(dir.Write("feed.xml", "<!DOCTYPE rss [<!ENTITY shop \"Work<b>shop</b>\">]>"
                                         "<rss><channel><title>The &shop; log<!-- not text --></title>"
                                         "<item><title><![CDATA[<i>a</i>]]> &amp; &#233;&shop;</title></item>"
                                         "</channel></rss>")
                       .c_str());
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    // The comment inside the title adds nothing, while the entity's element text joins the
    // surrounding words.
    EXPECT_STREQ(store.GetChannel().title.GetString(), "The Workshop log");
    ASSERT_EQ(store.GetItems().size(), 1u);
    // The CDATA keeps "<i>a</i>" as literal text; &amp; becomes "&", and the character reference
    // becomes its UTF-8 bytes, directly followed by the entity's text.
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "<i>a</i> & \xc3\xa9Workshop");
}

// Wraps inner in levels pairs of wrapper tags inside the root; for example, ("feed", "div", 2,
// "X") gives "<feed><div><div>X</div></div></feed>".
std::string NestedDocument(const char* root, const char* wrapper, unsigned levels, const char* inner)
{
    std::string open = "<" + std::string(wrapper) + ">";
    std::string close = "</" + std::string(wrapper) + ">";
    std::string text = "<" + std::string(root) + ">";
    // Reserving up front avoids repeated growth: 100000 levels of "div" need 1,100,000 characters
    // for the tags alone, and 200 leaves room for the root tags and inner.
    text.reserve(levels * (open.size() + close.size()) + 200);
    for (unsigned i = 0; i < levels; ++i)
    {
        text += open;
    }
    text += inner;
    for (unsigned i = 0; i < levels; ++i)
    {
        text += close;
    }
    // The closing root tag is appended last, after all the wrapper tags have been closed.
    return text + "</" + root + ">";
}

// 100000 nested div elements surround one entry. The test accepts either outcome from ParseFile,
// provided the call returns and leaves the store consistent.
TEST(FeedParserTest, DeeplyNestedFileNeitherCrashesNorHangs)
{
    TempDir dir;
    CFeedStore store;
    CDiskFile file(
        dir.Write("deep.xml", NestedDocument("feed", "div", 100000, "<entry><title>Deep</title></entry>"))
            .c_str());
    // The XML layer refuses documents this deep; whatever it decides, the store must come back.
    const bool parsed = store.ParseFile(file, /*showErrors=*/false);
    // The depth counter must be back at 0 whether the document was read or refused.
    EXPECT_EQ(store.GetParseDepth(), 0);
    // Only a failed parse constrains the status; if the XML layer accepts the document, nothing
    // about the items is asserted.
    if (!parsed)
    {
        EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    }
}

// The channel walk itself must not recurse per level: a tree built in memory is not subject to the
// load's depth limit.
TEST(FeedParserTest, ChannelWalkReachesAnEntryBelowAHundredThousandLevels)
{
    // The tree is built directly through the Xerces DOM, so no load, and therefore no load depth
    // limit, stands between it and ParseDocument.
    CXmlDocument document("feed");
    xercesc::DOMDocument* dom = document.GetDocument();
    ASSERT_NE(dom, nullptr);
    // The loop chains 100000 div elements, each appended to the previous one, so the entry ends up
    // 100001 levels below the feed root.
    xercesc::DOMElement* parent = document.GetDocumentElement();
    for (unsigned i = 0; i < 100000; ++i)
    {
        xercesc::DOMElement* child = dom->createElement(u"div");
        parent->appendChild(child);
        parent = child;
    }
    // The entry and its title are attached below the deepest div, with the title's text as a DOM
    // text node.
    xercesc::DOMElement* entry = dom->createElement(u"entry");
    xercesc::DOMElement* title = dom->createElement(u"title");
    title->appendChild(dom->createTextNode(u"Deep entry"));
    entry->appendChild(title);
    parent->appendChild(entry);

    CFeedStore store;
    // ParseDocument walks the whole in-memory tree; the one entry has to be found at that depth
    // and counted as an item.
    store.ParseDocument(new CXmlNode(document.GetDocumentElement()));
    ASSERT_EQ(store.GetItems().size(), 1u);
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "Deep entry");
    // The title sits far below depth 2, so it is not the channel's.
    EXPECT_TRUE(store.GetChannel().title.IsEmpty());
    // The walk must also leave the depth counter at 0 after descending 100000 levels.
    EXPECT_EQ(store.GetParseDepth(), 0);
}

} // namespace
