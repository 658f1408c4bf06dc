#pragma once

// The rules the Download Manager and BitTorrent windows share: which commands of the transfer
// context menu are greyed for a row, which states each command acts on, and the progress a row's
// bar shows.

#include <cstdint>
#include <vector>

// The commands of the Download Manager window's context menu greyed for a row in `state` (a
// TransferState).
std::vector<unsigned> GreyedTransferCommands(int state);

// The commands of the BitTorrent window's context menu greyed for a row in `state` (a TorrentState);
// a `stopped` torrent (held paused before it finished) is greyed as a Stopped download.
std::vector<unsigned> GreyedTorrentCommands(std::uint32_t state, bool stopped = false);

// Whether a transfer command (Start, Stop, Cancel, Delete from List) acts on an item in `state`.
// The Delete button spares Duplicated items that the menu's Delete from List removes.
enum class TransferCommandSource
{
    Menu,
    DeleteButton,
};
bool TransferCommandActsOn(unsigned command, int state,
                           TransferCommandSource source = TransferCommandSource::Menu);

// Whole percent of `done` out of `total` in 64 bits, within 0..100; `unknown` when the total is not
// known (0 or less).
int ProgressPercent(std::int64_t done, std::int64_t total, int unknown);
