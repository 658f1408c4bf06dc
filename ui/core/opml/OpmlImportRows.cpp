#include "ui/core/opml/OpmlImportRows.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/files/CDiskFile.h"
#include "settings/StringTable.h"

namespace
{

void AddOutlineRows(const std::vector<COpmlOutline>& outlines, std::vector<COpmlImportRow>& rows)
{
    for (const COpmlOutline& outline : outlines)
    {
        if (outline.type.EqualsNoCase("rss"))
        {
            const CUtf8String& feed = outline.xmlUrl.IsEmpty() ? outline.url : outline.xmlUrl;
            if (IsImportableFeedUrl(feed) && (!outline.title.IsEmpty() || !outline.text.IsEmpty()))
                rows.push_back({outline.title.IsEmpty() ? outline.text : outline.title, outline.description,
                                feed, outline.htmlUrl});
        }
        else if (outline.type.EqualsNoCase("link"))
        {
            if (IsImportableFeedUrl(outline.url))
                rows.push_back({outline.title, outline.description, outline.url, CUtf8String()});
        }
        AddOutlineRows(outline.children, rows);
    }
}

} // namespace

bool IsImportableFeedUrl(const CUtf8String& url)
{
    if (IsWebUrl(url))
        return true;
    constexpr const char* kFileScheme = "file://";
    constexpr unsigned kFileSchemeLength = 7;
    return url.GetLength() > kFileSchemeLength &&
           CUtf8String(url.GetString(), 0, kFileSchemeLength).EqualsNoCase(kFileScheme);
}

std::vector<COpmlImportRow> CollectImportRows(const COpmlOutlineReader& reader)
{
    std::vector<COpmlImportRow> rows;
    AddOutlineRows(reader.GetOutlines(), rows);
    return rows;
}

bool ReadImportFile(const CUtf8String& path, std::vector<COpmlImportRow>& rows, CUtf8String& title)
{
    rows.clear();
    title.Empty();
    if (!CDiskFile(path.GetString()).Exists())
        return false;
    COpmlOutlineReader reader;
    if (!reader.ReadFile(path.GetString()))
    {
        const unsigned message =
            reader.GetResult() == OpmlReadResult::NotOpml ? kIdsInvalidOpml : kIdsParseFailed;
        GetMessageBoxPort().Show(LoadResourceString(message).GetString(), "", kMessageBoxOk);
        return false;
    }
    title = reader.GetTitle();
    rows = CollectImportRows(reader);
    return true;
}

std::vector<COpmlImportRow> PageFeedRows(const std::vector<CUtf8String>& titles,
                                         const std::vector<CUtf8String>& descriptions,
                                         const std::vector<CUtf8String>& links)
{
    std::vector<COpmlImportRow> rows;
    if (titles.size() != descriptions.size() || titles.size() != links.size())
        return rows;
    for (std::size_t n = 0; n < titles.size(); ++n)
        rows.push_back({titles[n], descriptions[n], links[n], CUtf8String()});
    return rows;
}
