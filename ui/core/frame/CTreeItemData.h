#pragma once

// The record on every node of the subscription tree: what kind of node it is and its one text (a
// list database's file name, a news watch's keywords, a feed's URL). The tree owns the records.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

enum TreeNodeKind : std::uint16_t
{
    TreeNodeChannel = 0,          // top-level group made by New Channel; text empty
    TreeNodeFolder = 1,           // text empty
    TreeNodeWatch = 2,            // text: the keywords
    TreeNodeList = 3,             // text: the list database's file name
    TreeNodeFeed = 4,             // text: the feed URL (read from the list's database)
    TreeNodeDirectoryRoot = 5,    // the directory collection; text empty
    TreeNodeDirectory = 6,        // one directory service
    TreeNodeDirectoryOutline = 7, // an outline folder of a directory's OPML
    TreeNodeDirectoryFeed = 8,    // text: the feed URL
    TreeNodeDirectoryHint = 9,    // the one item of an empty directory collection; opens the browser
};

class CTreeItemData
{
public:
    CTreeItemData(const CUtf8String& text, std::uint16_t kind) : m_kind(kind), m_text(text) {}
    virtual ~CTreeItemData() = default;

    std::uint16_t GetKind() const { return m_kind; }
    const CUtf8String& GetText() const { return m_text; }
    void SetText(const CUtf8String& text) { m_text = text; }

private:
    std::uint16_t m_kind;
    CUtf8String m_text;
};

// Indexes into the tree's image list.
namespace TreeImages
{
constexpr int kChannel = 0;
constexpr int kFolder = 3;
constexpr int kFolderSelected = 4;
constexpr int kList = 5;
constexpr int kListMissing = 6; // the list's database file is missing or empty
constexpr int kWatch = 17;
constexpr int kDirectoryRoot = 20;
constexpr int kCount = 21; // images of the bitmap; channel icons are added after them
} // namespace TreeImages
