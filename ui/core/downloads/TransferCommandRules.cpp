/*
 * Maps a transfer's state to the context-menu commands greyed for it and to whether a command acts
 * on it, and turns byte counts into a bar percent. GreyedTorrentCommands maps torrent states onto
 * the download rules and reuses the Stopped list for a stopped, unfinished torrent. The range
 * tests compare state numbers with <= and >=, so they depend on the order of the TransferState and
 * TorrentState values.
 */
#include "ui/core/downloads/TransferCommandRules.h"

#include "downloads/TransferState.h"
#include "platform/torrent/ITorrentEngine.h"
#include "ui/core/frame/FrameCommandIds.h"

using namespace FrameCommandIds;

std::vector<unsigned> GreyedTransferCommands(int state)
{
    switch (state)
    {
    case TransferNew:
    case TransferStopped:
    case TransferFailed:
    case TransferCancelled:
    case TransferOutdated:
        return {kTransferShowLocation, kTransferLaunch, kTransferCancel, kTransferStop};
    case TransferQueued:
    case TransferDownloading:
    case TransferDownloaded:
        return {kTransferShowLocation, kTransferLaunch, kTransferStart, kTransferDelete};
    case TransferComplete:
        // Nothing is left to start: the file is filed.
        return {kTransferStart, kTransferCancel, kTransferStop};
    default:
        return {};
    }
}

std::vector<unsigned> GreyedTorrentCommands(std::uint32_t state, bool stopped)
{
    // Every state numbered at or below TorrentStateDownloading counts as unfinished here, in both
    // tests.
    if (stopped && state <= TorrentStateDownloading)
        return GreyedTransferCommands(TransferStopped);
    if (state <= TorrentStateDownloading)
        return {kTransferShowLocation, kTransferLaunch, kTransferStart};
    if (state == TorrentStateFinished || state == TorrentStateSeeding)
        return {kTransferCancel, kTransferStop};
    return {};
}

bool TransferCommandActsOn(unsigned command, int state, TransferCommandSource source)
{
    switch (command)
    {
    case kTransferCancel:
    case kTransferStop:
        return state >= TransferQueued && state <= TransferDownloaded;
    case kTransferStart:
        return state == TransferNew || (state >= TransferStopped && state <= TransferCancelled);
    case kTransferDelete:
    {
        // The menu's range runs on to TransferDuplicated, while the Delete button's range stops at
        // TransferOutdated.
        const int last = source == TransferCommandSource::Menu ? TransferDuplicated : TransferOutdated;
        return state == TransferNew || (state >= TransferComplete && state <= last);
    }
    default:
        return false;
    }
}

int ProgressPercent(std::int64_t done, std::int64_t total, int unknown)
{
    // A total of 0 or less returns `unknown` whatever done is. Otherwise done 512 of total 1024
    // gives 51200 / 1024 = 50.
    if (total <= 0)
        return unknown;
    if (done <= 0)
        return 0;
    // A file that grew past its announced size shows full.
    if (done >= total)
        return 100;
    // done * 100 stays within 64 bits below 92 PB.
    return static_cast<int>(done * 100 / total);
}
