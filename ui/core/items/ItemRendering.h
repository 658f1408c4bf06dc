#pragma once

// What the frame does with one row of the item list: rendering it into the browser pane, opening
// it, marking it read, its archive flag, deleting it, and downloading its attachment.
//
// Nothing here waits for the network or for a list database another writer holds: pages are made,
// marks written and attachments fetched in the lanes of the frame's CItemWork, and what they find
// reaches the list, the tree and the browser pane afterwards on the UI thread (a row is found again
// by its link and list, so a list changed meanwhile takes no wrong row).
//
// Handlers: FrameHandlersItems.cpp.

class CMainFrameCore;

// Renders the row's item from its template (read away from the UI thread) and marks it read; the
// feed node selected in the tree is then relabelled with its unread count. Nothing for a row
// without a list database.
void RenderItems(CMainFrameCore& frame, int row);
// The click on the selected row; on its state icon it also toggles the archive flag.
void OnItemClicked(CMainFrameCore& frame, bool onStateIcon);
// Up renders the row above the selected one, Down the row below; nothing past either end.
void OnItemKeyDown(CMainFrameCore& frame, long key);
// The selected row's page: its archived copy when it has one, else its link; marked read; a
// downloaded file's folder is opened.
void OpenItem(CMainFrameCore& frame);

// Switches the row's archive flag: on fetches the page into the archive, off deletes the copy.
void ToggleItemArchive(CMainFrameCore& frame, int row);
// Sets the row's archive flag and fetches the page into the archive.
void ArchiveItem(CMainFrameCore& frame, int row);
// Removes the row; its transfer, enclosure and downloaded file go and the item is hidden.
void DeleteItem(CMainFrameCore& frame, int row);
// Delete while the item list has the focus: its selected row goes as DeleteItem removes it. False
// when the list is not the active pane, so the command goes on to the tree.
bool DeleteActiveItemRow(CMainFrameCore& frame);
// The attachment's folder when it is downloaded; otherwise its transfer, started at once (`now`)
// or queued.
void DownloadAttachment(CMainFrameCore& frame, int row, bool now);

// Every downloaded enclosure of every list to the player of the preferences.
void ExportPodcast(CMainFrameCore& frame);
