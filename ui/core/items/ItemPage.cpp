/*
 * Builds HTML pages for the browser pane: an item's page from a template chosen by kind, or a
 * plain page when there is none, and a channel's image page. Every feed text goes through the
 * ItemHtml escaping, link checks or sanitizing before it is written. Descriptions are capped in
 * size before they are sanitized.
 */
#include "ui/core/items/ItemPage.h"

#include "feeds/CFeedChannel.h"
#include "foundation/files/CDiskFile.h"
#include "settings/StringTable.h"
#include "ui/core/items/ItemAttachments.h"
#include "ui/core/items/ItemHtml.h"

#include <cstring>

namespace
{

// More than a reader reads in one item, and about what the page builder and the browser pane get
// through in a moment.
constexpr unsigned kMaxDescriptionBytes = 512 * 1024;

// The charset meta makes the browser read the page's bytes as UTF-8; callers escape the title
// themselves.
constexpr const char* kPageHead =
    "<html><head><meta content=\"text/html;charset=utf-8\" http-equiv=\"Content-Type\">"
    "<title>";
constexpr const char* kPageBody = "</title></head><body>";
constexpr const char* kPageEnd = "</body></html>";

CUtf8String MakePage(const CUtf8String& escapedTitle, const CUtf8String& body)
{
    CUtf8String page(kPageHead);
    page << escapedTitle << kPageBody << body << kPageEnd;
    return page;
}

// A width or height: digits only, or nothing.
CUtf8String Dimension(const CUtf8String& text)
{
    // Empty text passes as empty. "640" is kept, while "640px" or "-1" gives an empty string.
    for (unsigned i = 0; i < text.GetLength(); ++i)
    {
        if (text.GetAt(i) < '0' || text.GetAt(i) > '9')
            return CUtf8String();
    }
    return text;
}

// The description as inert markup, cut (at a character boundary, with a note saying so) when it is
// larger than one item's page may cost to build and to show.
CUtf8String DescriptionHtml(const CUtf8String& description, const CUtf8String& link)
{
    // Length and limit are counted in bytes.
    if (description.GetLength() <= kMaxDescriptionBytes)
        return SanitizeFeedHtml(description, link);
    unsigned cut = kMaxDescriptionBytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. For
    // example, if byte 524288 is a continuation byte and byte 524287 is its lead byte, cut becomes
    // 524287 and the whole character is left out.
    while (cut > 0 && (static_cast<unsigned char>(description.GetAt(cut)) & 0xC0) == 0x80)
        --cut;
    CUtf8String html = SanitizeFeedHtml(CUtf8String(description.GetString(), 0, cut), link);
    html << "<p class=\"quenlark-cut\"><i>"
         << EscapeHtml(
                FormatResourceString(kIdsDescriptionCut, CUtf8String() << static_cast<long>(cut / 1024)))
         << "</i></p>";
    return html;
}

} // namespace

// Kinds without a template give null, and BuildItemPage then makes the plain page.
const char* GetItemTemplateName(int kind)
{
    switch (kind)
    {
    case kItemNews:
        return "news.template";
    case kItemAudio:
        return "audio.template";
    case kItemVideo:
    case kItemStream:
        return "video.template";
    case kItemFile:
    case kItemTorrent:
        return "cdrom.template";
    default:
        return nullptr;
    }
}

CUtf8String FillItemTemplate(const CUtf8String& templateText, const CItemPageFields& fields)
{
    struct PlaceHolder
    {
        const char* name;
        CUtf8String value;
    };
    // All four values are made up front, whether or not the template uses them. The description is
    // sanitized against the item's link as its base, and the enclosure may be a local file link.
    const PlaceHolder placeHolders[] = {
        {"##title##", EscapeHtml(fields.title)},
        {"##description##", DescriptionHtml(fields.description, fields.link)},
        {"##enclosure##", EscapeHtml(SafeProgramLink(fields.enclosure))},
        {"##link##", EscapeHtml(SafeLink(fields.link))},
    };
    CUtf8String page;
    const char* text = templateText.GetString();
    const unsigned length = templateText.GetLength();
    unsigned run = 0;
    unsigned at = 0;
    while (at < length)
    {
        const PlaceHolder* found = nullptr;
        // Placeholders are tried only at a '#'; an unknown "##x##" is copied as text. Values are
        // never scanned again, so a title holding "##link##" stays text. For example,
        // "<h1>##title##</h1>" with title "A&B" gives "<h1>A&amp;B</h1>".
        if (text[at] == '#')
        {
            for (const PlaceHolder& candidate : placeHolders)
            {
                const unsigned size = static_cast<unsigned>(std::strlen(candidate.name));
                if (length - at >= size && std::memcmp(text + at, candidate.name, size) == 0)
                {
                    found = &candidate;
                    break;
                }
            }
        }
        if (found == nullptr)
        {
            ++at;
            continue;
        }
        // `run` marks where literal text not yet copied starts; it is copied in one piece before
        // each value and once at the end.
        page.Append(text, run, at - run);
        page << found->value;
        at += static_cast<unsigned>(std::strlen(found->name));
        run = at;
    }
    page.Append(text, run, length - run);
    return page;
}

CUtf8String MakeFallbackPage(const CUtf8String& title, const CUtf8String& description)
{
    return MakePage(EscapeHtml(title), DescriptionHtml(description, CUtf8String()));
}

CUtf8String BuildItemPage(const CUtf8String& templateFolder, int kind, const CItemPageFields& fields)
{
    const char* name = GetItemTemplateName(kind);
    CUtf8String templateText;
    if (name != nullptr)
    {
        CDiskFile file(templateFolder.GetString(), name);
        // A failed open or read, like an empty file, leaves the template empty, which leads to the
        // plain page.
        if (!file.Open() || !file.ReadAll(templateText))
            templateText.Empty();
        file.Close();
    }
    if (templateText.IsEmpty())
        return MakePage(EscapeHtml(fields.title), DescriptionHtml(fields.description, fields.link));
    return FillItemTemplate(templateText, fields);
}

CUtf8String MakeChannelImagePage(const CFeedChannel& channel)
{
    // Both the image URL and the image link are needed, or there is no page.
    if (channel.imageUrl.IsEmpty() || channel.imageLink.IsEmpty())
        return CUtf8String();
    CUtf8String image("<center><a ");
    if (!channel.imageTitle.IsEmpty())
        image << "alt=\"" << EscapeHtml(channel.imageTitle) << "\"";
    // A dangerous link gives an empty attribute value.
    image << " href=\"" << EscapeHtml(SafeLink(channel.imageLink)) << "\"><img src=\""
          << EscapeHtml(SafeLink(channel.imageUrl)) << "\" border=0";
    const CUtf8String width = Dimension(channel.imageWidth);
    const CUtf8String height = Dimension(channel.imageHeight);
    // Width and height are written unquoted; Dimension lets only digits through.
    if (!width.IsEmpty())
        image << " width=" << width;
    if (!height.IsEmpty())
        image << " height=" << height;
    image << "></a></center>\n";
    return MakePage(EscapeHtml(channel.title), image);
}
