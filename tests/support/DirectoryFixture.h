#pragma once

// What the directory collection's tests share: a directory's OPML document, directory lists, file
// ages for the one-day cache, and the tree as one line of text.

#include "ui/core/frame/ITreePort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::test
{

// A directory's OPML: a folder with a feed (type in capitals), a link and an outline whose address
// is a local file; then an outline without any text whose feed is lifted to the top.
inline std::string DirectoryOpml(const std::string& title, const std::string& feedTitle = "Daily")
{
    return "<?xml version=\"1.0\"?>\n<opml version=\"1.1\"><head><title> " + title +
           " </title></head><body>\n"
           "<outline text=\"News\">"
           "<outline type=\"RSS\" text=\"" +
           feedTitle +
           "\" xmlUrl=\"http://a.example/daily.xml\"/>"
           "<outline type=\"link\" title=\"More\" url=\"http://b.example/more.opml\"/>"
           "<outline type=\"rss\" description=\"Local\" xmlUrl=\"file:///etc/passwd\"/>"
           "</outline>\n"
           "<outline><outline type=\"rss\" text=\"Lifted\" "
           "xmlUrl=\"http://c.example/lifted.xml\"/></outline>\n"
           "</body></opml>\n";
}

// The branch DirectoryOpml gives, as DescribeTree writes it.
inline std::string DirectoryBranch(const std::string& feedTitle = "Daily")
{
    return "News[7]+{" + feedTitle +
           "[8:http://a.example/daily.xml];More[8:http://b.example/more.opml];Local[7];};"
           "Lifted[8:http://c.example/lifted.xml];";
}

// A "directory.xml" of (name, URL, expanded) entries.
inline std::string DirectoryList(const std::vector<std::pair<std::string, std::string>>& directories,
                                 const std::vector<bool>& expanded = {})
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuenlarkDirectory>\n";
    for (std::size_t n = 0; n < directories.size(); ++n)
    {
        xml += "  <directory name=\"" + directories[n].first + "\" url=\"" + directories[n].second + "\"";
        if (n < expanded.size() && expanded[n])
            xml += " status=\"Expand\"";
        xml += "/>\n";
    }
    return xml + "</QuenlarkDirectory>\n";
}

// Sets a file's modification time to `seconds` before `now`.
inline void SetFileAge(const std::string& path, std::time_t now, std::time_t seconds)
{
    const timespec when[2] = {{now - seconds, 0}, {now - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0) << path;
}

// Label, "[kind:text]" ("[kind]" with an empty text, nothing for a placeholder), "+" when
// expanded, children in braces.
inline std::string DescribeTree(const ITreePort& tree, TreeItem first)
{
    std::string out;
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        out += tree.GetItemText(item).GetString();
        if (const CTreeItemData* data = tree.GetItemData(item))
        {
            out += "[" + std::to_string(data->GetKind());
            if (!data->GetText().IsEmpty())
                out += std::string(":") + data->GetText().GetString();
            out += "]";
        }
        if (tree.IsExpanded(item))
            out += "+";
        if (tree.ItemHasChildren(item))
            out += "{" + DescribeTree(tree, tree.GetChildItem(item)) + "}";
        out += ";";
    }
    return out;
}

} // namespace quenlark::test
