/*
 * Tests that text is made storable in XML 1.0. Cases() pairs UTF-8 inputs with the text each must
 * become. The first test checks XmlWritableText on each input, then writes, saves and reloads it
 * through SetTextAttribute, AppendTextElement and CXmlDocument. The second test covers the UTF-16
 * overload on surrogates, and the third checks that SaveFile also cleans texts set on the DOM
 * directly.
 */
#include "foundation/xml/XmlWriting.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlString.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

using quenlark::test::TempDir;

namespace
{

// What the cases expect in place of each ill-formed byte sequence.
const std::string kReplacement = "\xEF\xBF\xBD";

struct Case
{
    std::string name;
    std::string text;
    std::string expected;
};

// Every C0 control character XML 1.0 cannot hold and the two non-characters of the BMP are dropped,
// ill-formed UTF-8 is marked; what XML 1.0 can hold stays as it is.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // Codes 1 to 31, less tab, newline and carriage return, give 28 cases named in decimal; NUL is
    // left out because it would end the C string that is passed on.
    for (int c = 1; c < 0x20; ++c)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        cases.push_back({"U+" + std::to_string(c), "a" + std::string(1, static_cast<char>(c)) + "b", "ab"});
    }
    cases.push_back({"U+FFFE", "a\xEF\xBF\xBE", "a"});
    cases.push_back({"U+FFFF", "a\xEF\xBF\xBF", "a"});
    cases.push_back({"ill-formed", "a\xC3(b", "a" + kReplacement + "(b"});
    // A surrogate encoded as three UTF-8 bytes is ill-formed, and each of its bytes becomes one
    // replacement.
    cases.push_back({"encoded surrogate", "a\xED\xA0\x80", "a" + kReplacement + kReplacement + kReplacement});
    // Every character here is one that XML 1.0 allows, so the text passes through unchanged.
    cases.push_back({"kept", "tab\there \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5 \x7F\xC2\x85",
                     "tab\there \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5 \x7F\xC2\x85"});
    return cases;
}

} // namespace

TEST(XmlWritingTest, TextsXmlCannotHoldAreDroppedAndTheDocumentSavesAndLoadsBack)
{
    CXercesPlatformGuard xml;
    TempDir dir;
    for (const Case& c : Cases())
    {
        EXPECT_STREQ(c.expected.c_str(), XmlWritableText(CUtf8String(c.text.c_str())).GetString()) << c.name;

        const std::string path = dir.File("written.xml");
        {
            // Scoped so the document is saved and destroyed before the same path is loaded.
            CXmlDocument document("root");
            ASSERT_NE(nullptr, document.GetDocument());
            SetTextAttribute(document.GetDocumentElement(), u"name", c.text.c_str());
            AppendTextElement(document.GetDocument(), document.GetDocumentElement(), u"title",
                              c.text.c_str());
            ASSERT_TRUE(document.SaveFile(path.c_str()))
                << c.name << ": " << document.GetErrorText().GetString();
        }
        CXmlDocument loaded;
        ASSERT_TRUE(loaded.LoadFile(path.c_str()));
        // No errors on load shows the saved file is well-formed, not only readable.
        ASSERT_FALSE(loaded.GetSawErrors()) << c.name;
        const CXmlString name(loaded.GetDocumentElement()->getAttribute(u"name"));
        const CXmlString title(loaded.GetDocumentElement()->getFirstElementChild()->getTextContent());
        EXPECT_STREQ(c.expected.c_str(), title.GetUtf8()) << c.name;
        if (c.name != "kept") // attribute values fold tabs into blanks when read
        {
            EXPECT_STREQ(c.expected.c_str(), name.GetUtf8()) << c.name;
        }
    }
}

TEST(XmlWritingTest, UnpairedSurrogatesAreReplacedAndPairsKept)
{
    // Lone high or low surrogates are replaced and a pair is kept; controls are dropped in UTF-16
    // too, all but the tab.
    const struct
    {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"a\xD800z", u"a\xFFFDz"},
        {u"a\xDC00", u"a\xFFFD"},
        {u"\xD83C\xDFB5", u"\xD83C\xDFB5"},
        {u"\x0001\x0009\x001F", u"\x0009"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, XmlWritableText(std::u16string_view(c.text)));
}

// A writer that sets its texts directly on the document is covered all the same: the save cleans
// every attribute, text and comment before it serializes.
TEST(XmlWritingTest, ASaveCleansTextsSetDirectlyOnTheDocument)
{
    CXercesPlatformGuard xml;
    TempDir dir;
    const std::string path = dir.File("direct.xml");
    {
        CXmlDocument document("root");
        xercesc::DOMDocument* dom = document.GetDocument();
        ASSERT_NE(nullptr, dom);
        // The literals are split so the following letter is not read into the \x01 hex escape.
        document.GetDocumentElement()->setAttribute(u"name", u"a\x01"
                                                             u"b");
        document.GetDocumentElement()->appendChild(dom->createTextNode(u"c\x1B"
                                                                       u"d"));
        document.GetDocumentElement()->appendChild(dom->createComment(u"e\x02"
                                                                      u"f"));
        ASSERT_TRUE(document.SaveFile(path.c_str())) << document.GetErrorText().GetString();
    }
    CXmlDocument loaded;
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    // A control left in the comment would make the file ill-formed, so this check also covers the
    // comment, which getTextContent below skips.
    ASSERT_FALSE(loaded.GetSawErrors());
    EXPECT_STREQ("ab", CXmlString(loaded.GetDocumentElement()->getAttribute(u"name")).GetUtf8());
    EXPECT_STREQ("cd", CXmlString(loaded.GetDocumentElement()->getTextContent()).GetUtf8());
}
