// An item's page: the program's templates by media kind, the fallback page, the one-pass
// substitution, and feed texts that try to run or to command the program.

#include "ui/core/items/ItemPage.h"

#include "feeds/CFeedChannel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "ui/core/items/ItemAttachments.h"
#include "ui/core/items/ItemHtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace quenlark::test;

namespace
{

std::string Text(const CUtf8String& text)
{
    // Takes exactly GetLength bytes, so the comparisons cover the whole text even past a zero
    // byte.
    return std::string(text.GetString(), text.GetLength());
}

std::string Lower(std::string text)
{
    // Casts to unsigned char so bytes above 127 never reach tolower as negative values;
    // lowercasing lets the banned fragments match whatever case the markup used.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

CUtf8String ProgramTemplates()
{
    // The templates that ship with the program, from its own folder.
    return (ProgramFolder() + "/template").c_str();
}

} // namespace

TEST(ItemPageTest, EachKindTakesItsTemplateAndOtherKindsTheFallbackPage)
{
    // One media kind, with a marker the page must contain when that kind has a template of its
    // own.
    struct Case
    {
        int kind;
        const char* marker; // null: the fallback page
    };
    // Stream shares the video template, and file and torrent share the cdrom one. The unknown kind
    // and the value 7 have none.
    const Case cases[] = {
        {kItemNews, "quenlark-news"},   {kItemAudio, "quenlark-audio"},
        {kItemVideo, "quenlark-video"}, {kItemStream, "quenlark-video"},
        {kItemFile, "quenlark-cdrom"},  {kItemTorrent, "quenlark-cdrom"},
        {kItemUnknown, nullptr},        {7, nullptr},
    };
    // The fields in order are title, description, enclosure and item link, as the checks below
    // bear out.
    const CItemPageFields fields{"Episode 12", "<p>Show notes</p>", "http://x/e12.mp3", "http://x/e12"};
    for (const Case& c : cases)
    {
        const std::string page = Text(BuildItemPage(ProgramTemplates(), c.kind, fields));
        EXPECT_NE(page.find("<title>Episode 12</title>"), std::string::npos) << c.kind;
        EXPECT_NE(page.find("<p>Show notes</p>"), std::string::npos) << c.kind;
        if (c.marker == nullptr)
        {
            // The fallback page is only a head with the title and a body with the description.
            EXPECT_EQ(page,
                      "<html><head><meta content=\"text/html;charset=utf-8\" http-equiv=\"Content-Type\">"
                      "<title>Episode 12</title></head><body><p>Show notes</p></body></html>")
                << c.kind;
            continue;
        }
        EXPECT_NE(page.find(c.marker), std::string::npos) << c.kind;
        EXPECT_NE(page.find("href=\"http://x/e12\""), std::string::npos) << c.kind;
        // No "##" is left, so every place-holder in the shipped templates is filled.
        EXPECT_EQ(page.find("##"), std::string::npos) << c.kind;
        // Only the non-news templates link the enclosure.
        if (c.kind != kItemNews)
        {
            EXPECT_NE(page.find("href=\"http://x/e12.mp3\""), std::string::npos) << c.kind;
        }
    }

    TempDir empty;
    // A folder without template files gives the fallback page.
    const std::string missing = Text(BuildItemPage(empty.Path().c_str(), kItemNews, fields));
    EXPECT_EQ(missing.rfind("<html><head><meta content=", 0), 0u)
        << "a missing template gives the fallback page";
}

TEST(ItemPageTest, PlaceHoldersAreReplacedInOnePassWithEscapedTexts)
{
    // The template mixes known place-holders, an unknown ##other##, which stays as written, and a
    // link of its own.
    const CUtf8String templateText =
        "<a href=\"##link##\">##title##</a>|##title##|##enclosure##|##description##|"
        "##other##|<a href=\"app:refresh\">Refresh</a>";
    // The title and description themselves contain place-holders, to show that substituted values
    // are not searched again. The "&" in the link and the enclosure becomes "&amp;", and the
    // title's markup is escaped.
    const CItemPageFields fields{"##description## & <b>bold</b>", "said \"##title##\"", "http://x/?a=1&b=2",
                                 "http://x/item?id=1&p=2"};
    EXPECT_EQ(Text(FillItemTemplate(templateText, fields)),
              "<a href=\"http://x/item?id=1&amp;p=2\">##description## &amp; &lt;b&gt;bold&lt;/b&gt;</a>|"
              "##description## &amp; &lt;b&gt;bold&lt;/b&gt;|http://x/?a=1&amp;b=2|said \"##title##\"|"
              "##other##|<a href=\"app:refresh\">Refresh</a>")
        << "values are never searched for place-holders; the template's own links stay";
}

TEST(ItemPageTest, HostileFeedTextsShowAsTextOrInertMarkup)
{
    struct Case
    {
        const char* description;
        const char* expected;
    };
    // Event attributes, script elements with their content, and forms, frames and metadata
    // elements go. Links with script, app, file or data:text/html addresses, or relative ones with
    // no base, lose their address. Attribute values come out quoted, and stray "<" and ">" come
    // out escaped.
    const Case cases[] = {
        {"<p onclick=\"steal()\" class=x>Hi</p>", "<p class=\"x\">Hi</p>"},
        {"before<script>document.title='owned'</script>after", "beforeafter"},
        {"a<SCRIPT type=text/javascript>x</script >b", "ab"},
        {"<img src=x onerror=\"document.title='owned'\">", "<img src=\"x\">"},
        {"<a href=\"javascript:alert(1)\">js</a>", "<a>js</a>"},
        {"<a href=\" JaVa&#x09;Script:alert(1)\">js</a>", "<a>js</a>"},
        {"<a href='app:exit'>quit</a>", "<a>quit</a>"},
        {"<a href=\"&#97;pp:exit\">quit</a>", "<a>quit</a>"},
        {"<a href=\"a&#x0A;pp:exit\">quit</a>", "<a>quit</a>"},
        {"<a href=\"http://x/\" target=_top>ok</a>", "<a href=\"http://x/\" target=\"_top\">ok</a>"},
        // Not a scheme: a relative link, which without the item's address is dropped.
        {"<a href=\"javascript&colon;alert(1)\">lit</a>", "<a>lit</a>"},
        // Relative links would lead from the page's local address to the reader's files.
        {"<a href=\"/etc/passwd\">a</a><a href=\"../../x\">b</a><a href=\"//host/x\">c</a>"
         "<a href=\"#top\">d</a><a href=\"?q\">e</a><a href=\"1x:y\">f</a>",
         "<a>a</a><a>b</a><a>c</a><a href=\"#top\">d</a><a>e</a><a>f</a>"},
        {"<form action=\"app:exit\"><button formaction='javascript:x()'>go</button></form>", "go"},
        // Forms and their controls go, their text stays: no sign-in form in the reader's pane.
        {"<form action=\"https://evil.test/login\" method=post><p>Session expired</p>"
         "<input name=pw type=password><button formaction=\"https://evil.test/\">Sign in</button></form>",
         "<p>Session expired</p>Sign in"},
        {"<isindex prompt=\"Password\" action=\"https://evil.test/\">after", "after"},
        {"<select name=s><option>One</option></select><textarea>typed</textarea><keygen name=k>", "Onetyped"},
        // Every entry of a list of URLs counts, and pings go whatever they hold.
        {"<a href=\"http://x/\" ping=\"http://a.test/ app:exit\">p</a>", "<a href=\"http://x/\">p</a>"},
        {"<svg><animate attributeName=fill values=\"red;javascript:alert(1)\"/></svg>",
         "<svg><animate attributename=\"fill\"/></svg>"},
        // Animating a link's address goes altogether.
        {"<svg><animate attributeName=href values=\"http://x/;/etc/passwd\"/><set attributeName=XLink:Href "
         "to=\"/etc/passwd\"/></svg>",
         "<svg></svg>"},
        {"<svg><animate values=\"0;1;0\" dur=1s /></svg>",
         "<svg><animate values=\"0;1;0\" dur=\"1s\"/></svg>"},
        // A feed's links never lead to the reader's own files.
        {"<a href=\"file:///etc/passwd\">p</a><a href=\" FiLe&#58;/etc/passwd\">q</a>", "<a>p</a><a>q</a>"},
        // In SVG and MathML "/>" ends the element, so what follows stays its sibling.
        {"<svg><circle r=\"1\"/><rect width=2 /><path d=\"M0\"></path></svg>after",
         "<svg><circle r=\"1\"/><rect width=\"2\"/><path d=\"M0\"></path></svg>after"},
        {"<math><mspace width=\"1em\"/><mi>x</mi></math>", "<math><mspace width=\"1em\"/><mi>x</mi></math>"},
        {"<svg><foreignObject><br/><div/>t</foreignObject></svg>",
         "<svg><foreignobject><br><div>t</foreignobject></svg>"},
        {"<p/>x<br/>", "<p>x<br>"},
        {"<a href=\"data:text/html,<script>x</script>\">d</a><img src=\"data:image/png;base64,AA==\">",
         "<a>d</a><img src=\"data:image/png;base64,AA==\">"},
        {"<iframe src=\"app:exit\"></iframe><object data=x></object><embed src=y>t", "t"},
        {"<meta http-equiv=refresh content=\"0;url=app:exit\"><base href=\"http://evil/\">t", "t"},
        {"<title>Owned</title>text", "Ownedtext"},
        {"<svg><a xlink:href=\"javascript:x()\">s</a></svg>", "<svg><a>s</a></svg>"},
        {"<div style=\"background:url(javascript:x)\">s</div>", "<div>s</div>"},
        {"<!-- <script>x</script> -->shown", "shown"},
        {"1 < 2 > 0 &amp; <3", "1 &lt; 2 &gt; 0 &amp; &lt;3"},
        {"</div></body><b>bold", "<b>bold</b>"},
        {"<a title='x\" onmouseover=\"y()'>q</a>", "<a title=\"x&quot; onmouseover=&quot;y()\">q</a>"},
        {"<p>unclosed <img src=\"x", "<p>unclosed </p>"},
    };
    // Each case is checked twice: exactly, through the sanitizer, and through the fallback page in
    // lower case, which must hold none of the banned fragments.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(SanitizeFeedHtml(c.description)), c.expected) << c.description;
        const std::string page = Lower(Text(MakeFallbackPage("t", c.description)));
        for (const char* banned :
             {"<script", "onerror", "onclick", "javascript:", "\"app:", "<iframe", "<meta http"})
            EXPECT_EQ(page.find(banned), std::string::npos) << c.description << " kept " << banned;
    }
}

TEST(ItemPageTest, AFeedsLinksAndTitleCannotLeaveTheirPlaces)
{
    // Title, description, enclosure and link, with a title that tries to close its attribute and a
    // link and enclosure that are dangerous addresses.
    const CItemPageFields fields{"<img src=x onerror=alert(1)>\"", "d", "app:exit", "javascript:alert(1)"};
    const std::string page =
        Text(FillItemTemplate("<a href=\"##link##\" title=\"##title##\">##enclosure##</a>", fields));
    // The title's quote becomes "&quot;" inside the attribute, and both dangerous addresses come
    // out empty.
    EXPECT_EQ(page, "<a href=\"\" title=\"&lt;img src=x onerror=alert(1)&gt;&quot;\"></a>");
    // A feed's item link to a local file is dropped; the program's own link to its downloaded copy stays.
    const CItemPageFields local{"t", "d", "file:///home/me/Music/e.mp3", "file:///etc/passwd"};
    // The item link to a local file is dropped, while the enclosure's local file address stays.
    EXPECT_EQ(Text(FillItemTemplate("##link##|##enclosure##", local)), "|file:///home/me/Music/e.mp3");
    // For an audio item, a file address as the second argument with an empty third gives an empty
    // reference.
    EXPECT_EQ(Text(GetEnclosureReference(kItemAudio, "file:///etc/passwd", "")), "");
    // A story's relative links are taken against the item's address, and only a web address.
    const char* relative = "<a href=\"/a\">1</a><a href=\" b?c\">2</a><a href=\"//h.test/c\">3</a>";
    // Each relative link is resolved against the item's web address. "/a" takes the site root, "
    // b?c" loses its space and takes the "/news/" folder, and "//h.test/c" takes https.
    EXPECT_EQ(Text(SanitizeFeedHtml(relative, "https://site.test/news/item?id=1")),
              "<a href=\"https://site.test/a\">1</a><a href=\"https://site.test/news/b?c\">2</a>"
              "<a href=\"https://h.test/c\">3</a>");
    // With a file address as the base, no relative link is resolved, and all three lose their
    // address.
    EXPECT_EQ(Text(SanitizeFeedHtml(relative, "file:///home/me/")), "<a>1</a><a>2</a><a>3</a>");
    const CItemPageFields story{"t", "<a href=\"/etc/passwd\">p</a>", "", "https://site.test/news/1"};
    // The description's relative link is resolved against the story's own link, so it stays on the
    // site.
    EXPECT_EQ(Text(FillItemTemplate("##description##", story)),
              "<a href=\"https://site.test/etc/passwd\">p</a>");
    // A leading control byte and space and upper case still count as the app scheme, but "apps"
    // does not. A data image is allowed as a source, and data HTML is refused as a link.
    EXPECT_TRUE(IsDangerousUrl("\x01 APP:x", /*navigable=*/false));
    EXPECT_FALSE(IsDangerousUrl("apps:x", /*navigable=*/true));
    EXPECT_FALSE(IsDangerousUrl("data:image/png,", /*navigable=*/false));
    EXPECT_TRUE(IsDangerousUrl("data:text/html,", /*navigable=*/true));
    EXPECT_EQ(Text(SafeLink("https://x/")), "https://x/");
}

TEST(ItemPageTest, TheChannelImagePageLinksTheImageWithItsSize)
{
    CFeedChannel channel;
    channel.title = "News & more";
    channel.imageUrl = "http://x/logo.png";
    // With only an image address and no image link, there is no page.
    EXPECT_TRUE(MakeChannelImagePage(channel).IsEmpty()) << "no image link";
    channel.imageLink = "http://x/";
    channel.imageTitle = "Logo \"x\"";
    channel.imageWidth = "88";
    channel.imageHeight = "31px";
    // The title and alt are escaped. The width "88" is kept, while the height "31px" does not
    // appear in the page.
    EXPECT_EQ(
        Text(MakeChannelImagePage(channel)),
        "<html><head><meta content=\"text/html;charset=utf-8\" http-equiv=\"Content-Type\"><title>News &amp; "
        "more</title></head><body><center><a alt=\"Logo &quot;x&quot;\" href=\"http://x/\"><img "
        "src=\"http://x/logo.png\" border=0 width=88></a></center>\n</body></html>");
}

TEST(ItemPageTest, AVeryLargeDescriptionIsShownCutWithANote)
{
    // A two-byte character across the cut: the page ends at a character boundary.
    std::string large = "a";
    // The leading "a" puts every two-byte character at an odd offset, so a cut at an even byte
    // count such as 511 × 1024 would split one.
    while (large.size() < 600 * 1024)
        large += "\xC3\xA9";
    const std::string page = Text(MakeFallbackPage("Big", large.c_str()));
    // The note paragraph marks where the shown description ends.
    const std::size_t note = page.find("<p class=\"quenlark-cut\"><i>");
    ASSERT_NE(note, std::string::npos);
    EXPECT_NE(page.find("only its first 511 KB are shown", note), std::string::npos) << page.substr(note);
    const std::string shown = page.substr(0, note);
    // The shown part is the cut description plus the page head, under 513 KB.
    EXPECT_LT(shown.size(), 513u * 1024);
    // The shown text ends on a whole two-byte character, not on half of one.
    EXPECT_EQ(shown.substr(shown.size() - 2), "\xC3\xA9");

    // 400 KB is under the limit, so that page gets no note.
    const std::string small(400 * 1024, 'b');
    EXPECT_EQ(Text(MakeFallbackPage("Small", small.c_str())).find("quenlark-cut"), std::string::npos);
}
