#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "feeds/CFeedStore.h"
#include "foundation/CDiskFile.h"
#include "foundation/CXmlDocument.h"
#include "foundation/IMessageBoxPort.h"
#include "tests/support/TempDir.h"

namespace
{

using quenlark::test::TempDir;

std::string DataFile(const char* name)
{
    const char* root = std::getenv("QUENLARK_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/feeds/" + name;
}

class CRecordingMessageBox : public IMessageBoxPort
{
public:
    CRecordingMessageBox() { SetMessageBoxPort(this); }
    ~CRecordingMessageBox() override { SetMessageBoxPort(nullptr); }
    int Show(const char* text, const char* caption, unsigned style) override
    {
        m_texts.emplace_back(text);
        return kMessageBoxResultOk;
    }
    std::vector<std::string> m_texts;
};

using ChannelField = CUtf8String CFeedChannel::*;
using ItemField = CUtf8String CFeedItem::*;

// Item fields the parsers fill that have no fixed value: the pubDate fall-back is the time of parsing.
constexpr const char* kNow = "<now>";

struct ItemExpectation
{
    std::vector<std::pair<ItemField, const char*>> fields; // fields not listed must be empty
};

struct FeedCase
{
    const char* file;
    std::vector<std::pair<ChannelField, const char*>> channel; // fields not listed must be empty
    std::vector<ItemExpectation> items;
};

void PrintTo(const FeedCase& feedCase, std::ostream* out)
{
    *out << feedCase.file;
}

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

bool IsRecentLocalTime(const std::string& text)
{
    std::tm parsed{};
    if (!std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")) ||
        strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parsed) == nullptr)
    {
        return false;
    }
    parsed.tm_isdst = -1;
    const double age = std::difftime(std::time(nullptr), std::mktime(&parsed));
    return age >= -2 && age < 120;
}

// Records are copied into the store and the window lists field by field: a field left out of the
// copy or the clear would silently lose data.
TEST(FeedRecordTest, CopyCarriesEveryItemFieldAndClearEmptiesEveryChannelField)
{
    CFeedItem item;
    for (const auto& [field, name] : kAllItemFields)
    {
        item.*field = name;
    }
    item.read = true;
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
    channel.Clear();
    for (const auto& [field, name] : kAllChannelFields)
    {
        EXPECT_TRUE((channel.*field).IsEmpty()) << name;
    }
}

class FeedKindTest : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(FeedKindTest, FillsChannelAndItemsAsTheFeedKindDefines)
{
    const FeedCase& feedCase = GetParam();
    CFeedStore store;
    CDiskFile file(DataFile(feedCase.file).c_str());
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
    EXPECT_EQ(store.GetParseDepth(), 0);

    for (const auto& [field, name] : kAllChannelFields)
    {
        EXPECT_STREQ((store.GetChannel().*field).GetString(), Expected<CFeedChannel>(feedCase.channel, field))
            << "channel " << name;
    }
    ASSERT_EQ(store.GetItems().size(), feedCase.items.size());
    for (size_t i = 0; i < feedCase.items.size(); ++i)
    {
        const CFeedItem& item = store.GetItems()[i];
        EXPECT_FALSE(item.read);
        for (const auto& [field, name] : kAllItemFields)
        {
            const std::string actual = (item.*field).GetString();
            const char* expected = Expected<CFeedItem>(feedCase.items[i].fields, field);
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
        // titles sit at the same depth; unlimited rows see item elements (dc:creator) too; item
        // dates are always the time of parsing and an item without a title stays untitled.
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
                    {&CFeedItem::pubDate, kNow}}},
                  {{{&CFeedItem::link, "http://journal.example/2"},
                    {&CFeedItem::description, "Described the Dublin Core way"},
                    {&CFeedItem::pubDate, kNow}}}}},
        // Atom: title and subtitle joined; the channel takes the first link of the feed (here the
        // self link's href); the last summary in document order (an entry's) is the description;
        // a rel-less entry link is the entry's own link; enclosure type guessed from the URL.
        FeedCase{"atom.xml",
                 {{&CFeedChannel::title, "Workshop Log - Things made of wood"},
                  {&CFeedChannel::link, "http://workshop.example/feed.atom"},
                  {&CFeedChannel::description, "Chopping mortises"},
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
                    {&CFeedItem::pubDate, "2005-07-31T12:29:29Z"},
                    {&CFeedItem::description, "Cutting dovetails"},
                    {&CFeedItem::content, "Saw, chisel, patience."}}},
                  {{{&CFeedItem::title, "Mortises"},
                    {&CFeedItem::link, "http://workshop.example/mortises"},
                    {&CFeedItem::description, "Chopping mortises"},
                    {&CFeedItem::pubDate, kNow}}}}}));

TEST(FeedParserTest, RootNameDecidesTheKindIgnoringCase)
{
    struct RootCase
    {
        const char* document;
        size_t items;
        const char* channelTitle;
    };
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

TEST(FeedParserTest, UnparsableFileSetsStatusAndTextAndKeepsWhatWasParsed)
{
    TempDir dir;
    CRecordingMessageBox messages;
    CFeedStore store;
    CDiskFile good(DataFile("rss20.xml").c_str());
    ASSERT_TRUE(store.ParseFile(good, /*showErrors=*/false));

    CDiskFile bad(dir.Write("bad.xml", "this is not XML at all").c_str());
    EXPECT_FALSE(store.ParseFile(bad, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    EXPECT_STREQ(store.GetErrorText().GetString(), "Failed to load/parse XML Document");
    EXPECT_TRUE(messages.m_texts.empty());
    EXPECT_STREQ(store.GetChannel().title.GetString(), "Night Shift Radio");
    EXPECT_EQ(store.GetItems().size(), 4u);

    CDiskFile empty(dir.Write("empty.xml", "").c_str());
    EXPECT_FALSE(store.ParseFile(empty, /*showErrors=*/true));
    ASSERT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(messages.m_texts[0], "Failed to load/parse XML Document");

    // A missing file changes nothing, not even the status of the failure before it.
    CDiskFile missing(dir.File("missing.xml").c_str());
    EXPECT_FALSE(store.ParseFile(missing, /*showErrors=*/true));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    EXPECT_EQ(messages.m_texts.size(), 1u);
    EXPECT_EQ(store.GetItems().size(), 4u);

    store.Reset();
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
    EXPECT_TRUE(store.GetItems().empty());
    EXPECT_TRUE(store.GetChannel().title.IsEmpty());
    CDiskFile missingAfterReset(dir.File("missing.xml").c_str());
    EXPECT_FALSE(store.ParseFile(missingAfterReset, /*showErrors=*/false));
    EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusOk);
}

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

TEST(FeedParserTest, DoctypeThatBreaksEveryLoadIsStrippedForTheLastAttempt)
{
    // A public identifier without a system literal is not well-formed: no attempt gets a root.
    const std::string doctype =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Example//DTD RSS 0.91//EN\">\n";
    const std::string items = "<item><title>One</title><link>http://x.example/1</link></item>"
                              "<item><title>Two</title><link>http://x.example/2</link></item>";
    struct Case
    {
        std::string document;
        std::vector<const char*> links;
    };
    const Case cases[] = {
        {doctype + "<rss><channel><title>T</title>" + items + "</channel></rss>",
         {"http://x.example/1", "http://x.example/2"}},
        // Without the DOCTYPE nothing declares the entity, so the tree ends at the reference: the
        // items before it are kept.
        {doctype + "<rss><channel><title>T</title>" + items +
             "<item><title>Three&nbsp;</title><link>http://x.example/3</link></item></channel></rss>",
         {"http://x.example/1", "http://x.example/2", ""}},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        CFeedStore store;
        CDiskFile file(dir.Write("feed.xml", c.document).c_str());
        ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
        EXPECT_STREQ(store.GetChannel().title.GetString(), "T");
        ASSERT_EQ(store.GetItems().size(), c.links.size());
        for (size_t i = 0; i < c.links.size(); ++i)
        {
            EXPECT_STREQ(store.GetItems()[i].link.GetString(), c.links[i]);
        }
    }
}

TEST(FeedParserTest, TextsGatherEntityExpansionsAndCdataButNoComments)
{
    TempDir dir;
    CFeedStore store;
    CDiskFile file(dir.Write("feed.xml", "<!DOCTYPE rss [<!ENTITY shop \"Work<b>shop</b>\">]>"
                                         "<rss><channel><title>The &shop; log<!-- not text --></title>"
                                         "<item><title><![CDATA[<i>a</i>]]> &amp; &#233;&shop;</title></item>"
                                         "</channel></rss>")
                       .c_str());
    ASSERT_TRUE(store.ParseFile(file, /*showErrors=*/false));
    EXPECT_STREQ(store.GetChannel().title.GetString(), "The Workshop log");
    ASSERT_EQ(store.GetItems().size(), 1u);
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "<i>a</i> & \xc3\xa9Workshop");
}

std::string NestedDocument(const char* root, const char* wrapper, unsigned levels, const char* inner)
{
    std::string open = "<" + std::string(wrapper) + ">";
    std::string close = "</" + std::string(wrapper) + ">";
    std::string text = "<" + std::string(root) + ">";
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
    return text + "</" + root + ">";
}

TEST(FeedParserTest, DeeplyNestedFileNeitherCrashesNorHangs)
{
    TempDir dir;
    CFeedStore store;
    CDiskFile file(
        dir.Write("deep.xml", NestedDocument("feed", "div", 100000, "<entry><title>Deep</title></entry>"))
            .c_str());
    // The XML layer refuses documents this deep; whatever it decides, the store must come back.
    const bool parsed = store.ParseFile(file, /*showErrors=*/false);
    EXPECT_EQ(store.GetParseDepth(), 0);
    if (!parsed)
    {
        EXPECT_EQ(store.GetStatus(), CFeedStore::kStatusParseFailed);
    }
}

// The channel walk itself must not recurse per level: a tree built in memory is not subject to the
// load's depth limit.
TEST(FeedParserTest, ChannelWalkReachesAnEntryBelowAHundredThousandLevels)
{
    CXmlDocument document("feed");
    xercesc::DOMDocument* dom = document.GetDocument();
    ASSERT_NE(dom, nullptr);
    xercesc::DOMElement* parent = document.GetDocumentElement();
    for (unsigned i = 0; i < 100000; ++i)
    {
        xercesc::DOMElement* child = dom->createElement(u"div");
        parent->appendChild(child);
        parent = child;
    }
    xercesc::DOMElement* entry = dom->createElement(u"entry");
    xercesc::DOMElement* title = dom->createElement(u"title");
    title->appendChild(dom->createTextNode(u"Deep entry"));
    entry->appendChild(title);
    parent->appendChild(entry);

    CFeedStore store;
    store.ParseDocument(new CXmlNode(document.GetDocumentElement()));
    ASSERT_EQ(store.GetItems().size(), 1u);
    EXPECT_STREQ(store.GetItems()[0].title.GetString(), "Deep entry");
    // The title sits far below depth 2, so it is not the channel's.
    EXPECT_TRUE(store.GetChannel().title.IsEmpty());
    EXPECT_EQ(store.GetParseDepth(), 0);
}

} // namespace
