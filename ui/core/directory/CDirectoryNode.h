#pragma once

// What the directory functions are handed: the directory list file to read, the tree they fill
// (the main window's subscription tree or the directory browser's own), the item new directories
// go under, and where a directory's title is shown (the directory browser's caption; nothing for
// the main window, whose title stays its own).

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

#include <functional>

class CDirectoryNode
{
public:
    using CaptionSink = std::function<void(const CUtf8String& caption)>;

    CDirectoryNode() = default;
    virtual ~CDirectoryNode() = default;

    // `tree` is not owned and must outlive the use of this record; `parent` kNoTreeItem is the top
    // level.
    void Set(const CUtf8String& path, ITreePort* tree, TreeItem parent, CaptionSink caption = CaptionSink())
    {
        m_path = path;
        m_tree = tree;
        m_parent = parent;
        m_caption = std::move(caption);
    }

    const CUtf8String& GetPath() const { return m_path; }
    ITreePort* GetTree() const { return m_tree; }
    TreeItem GetParent() const { return m_parent; }
    void ShowCaption(const CUtf8String& caption) const
    {
        if (m_caption)
            m_caption(caption);
    }

private:
    CUtf8String m_path;
    ITreePort* m_tree = nullptr;
    TreeItem m_parent = kNoTreeItem;
    CaptionSink m_caption;
};
