#pragma once

// States of a queued transfer. The numbers are stored in download.xml and shown by the Download
// Manager window, so they never change.
enum TransferState : int
{
    TransferNew = 0,         // queued, nothing done yet
    TransferQueued = 1,      // put back for another try after a failure
    TransferDownloading = 2, // file transfer running, or torrent handed to the engine
    TransferDownloaded = 3,  // file (or .torrent) fetched; not yet filed
    TransferComplete = 4,    // filed into the media folder and recorded in the feed store
    TransferStopped = 5,     // stopped by the user
    TransferFailed = 6,      // transfer or header request failed, or the engine refused the torrent
    TransferCancelled = 7,   // cancelled by the user; files deleted
    TransferOutdated = 8,    // its enclosure row no longer exists in the list database
    TransferDuplicated = 9   // the engine already had this torrent
};

// "New", "Queued", ...; empty for a number outside the table.
inline const char* GetTransferStateName(int state)
{
    static const char* const kNames[] = {"New",     "Queued", "Downloading", "Downloaded", "Complete",
                                         "Stopped", "Failed", "Cancelled",   "Outdated",   "Duplicated"};
    return state >= 0 && state <= 9 ? kNames[state] : "";
}
