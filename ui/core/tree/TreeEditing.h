#pragma once

// What the subscription tree does to its own nodes, shared by the tree view and the frame's
// handlers: copying a branch, removing one while keeping the lists inside it, the rename rule, and
// the names of new nodes and list databases.

#include "ui/core/frame/ITreePort.h"

// A node with the source's label and images, without a record yet, under `parent` after `after`
// (the InsertItem positions); kNoTreeItem when it cannot be inserted.
TreeItem InsertNodeLike(ITreePort& tree, TreeItem parent, TreeItem after, TreeItem source);

// Fills `target` (a node just inserted with the source's label and images) from `source`: its
// record (handed over on a move, copied otherwise) and its children, copied the same way in
// order. A list gets a copy of its record and no children: one placeholder stands for its feeds,
// which are read again when it is opened. The copy is expanded when the source is selected.
void CopyBranch(ITreePort& tree, TreeItem target, TreeItem source, bool move);

// Deletes the node with its branch. Every list inside it is put back at the top level first
// (label, list image, its record, a placeholder child), so that no list database is dropped from
// the tree with the folder that held it.
bool RemoveBranchKeepingLists(ITreePort& tree, TreeItem item);

// Removal asked for by the user: the first top-level node is never removed (message 3017); any
// other is removed after the question 3016 was answered Yes. True when it was removed.
bool ConfirmAndRemoveBranch(ITreePort& tree, TreeItem item);

// A new label is taken when it is non-empty, the node is not in the directory, and no sibling
// (the other top-level nodes for a top-level node) has that label, compared without regard to case.
bool IsRenameAccepted(const ITreePort& tree, TreeItem item, const CUtf8String& label);

// `base` when no node of the kind has that label, else the first "base n" (n from 1) no node of the
// kind has (compared as FindTreeItem compares labels).
CUtf8String MakeUniqueLabel(const ITreePort& tree, const char* base, int kind);

// The first "user0.mdb", "user1.mdb", ... that does not exist in the folder.
CUtf8String MakeListFileName(const CUtf8String& folder);

// A new list: the template database copied to the first free "user%d.mdb" of the list folder, and
// a "New List" node for it at the end of `parent` with a placeholder child. kNoTreeItem when the
// copy failed (then nothing is added).
TreeItem AddNewListNode(ITreePort& tree, TreeItem parent, const CUtf8String& templatePath,
                        const CUtf8String& listFolder);
