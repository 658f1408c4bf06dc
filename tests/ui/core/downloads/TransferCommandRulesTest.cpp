// The download windows' tables: which context-menu commands are greyed for a row, which states each
// command acts on, the progress a bar shows, and the BitTorrent window's time-left and ratio texts.

#include "ui/core/downloads/TransferCommandRules.h"
#include "ui/core/downloads/FormatTimeLeft.h"
#include "ui/core/frame/FrameCommandIds.h"

#include "downloads/TransferState.h"
#include "platform/torrent/ITorrentEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace FrameCommandIds;

namespace
{

constexpr unsigned kMenu[] = {kTransferShowLocation, kTransferLaunch, kTransferStart,
                              kTransferStop,         kTransferCancel, kTransferDelete};

// "+" for an enabled command, "-" for a greyed one, in the order of kMenu.
std::string Row(const std::vector<unsigned>& greyed)
{
    std::string row;
    for (unsigned command : kMenu)
        row += std::find(greyed.begin(), greyed.end(), command) == greyed.end() ? '+' : '-';
    return row;
}

} // namespace

TEST(TransferCommandRulesTest, TheDownloadMenuGreysByTheStateTheRowShows)
{
    //                                 Show Launch Start Stop Cancel Delete
    const char* const expected[] = {
        "--+--+", // 0 New
        "---++-", // 1 Queued
        "---++-", // 2 Downloading
        "---++-", // 3 Downloaded
        "++---+", // 4 Complete
        "--+--+", // 5 Stopped
        "--+--+", // 6 Failed
        "--+--+", // 7 Cancelled
        "--+--+", // 8 Outdated
        "++++++", // 9 Duplicated
    };
    for (int state = TransferNew; state <= TransferDuplicated; ++state)
        EXPECT_EQ(Row(GreyedTransferCommands(state)), expected[state]) << GetTransferStateName(state);
}

TEST(TransferCommandRulesTest, EachCommandActsOnlyOnItsStates)
{
    // One character per state 0 to 9: "x" where the command acts.
    struct Case
    {
        unsigned command;
        TransferCommandSource source;
        const char* states;
    };
    const Case cases[] = {
        {kTransferStart, TransferCommandSource::Menu, "x....xxx.."},
        {kTransferStop, TransferCommandSource::Menu, ".xxx......"},
        {kTransferCancel, TransferCommandSource::Menu, ".xxx......"},
        {kTransferDelete, TransferCommandSource::Menu, "x...xxxxxx"},
        {kTransferDelete, TransferCommandSource::DeleteButton, "x...xxxxx."},
        {kTransferLaunch, TransferCommandSource::Menu, ".........."},
    };
    for (const Case& entry : cases)
    {
        std::string acts;
        for (int state = TransferNew; state <= TransferDuplicated; ++state)
            acts += TransferCommandActsOn(entry.command, state, entry.source) ? 'x' : '.';
        EXPECT_EQ(acts, entry.states) << entry.command;
    }
}

TEST(TransferCommandRulesTest, TheTorrentMenuGreysByTheTorrentsState)
{
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateQueued)), "---+++");
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateDownloading)), "---+++");
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateFinished)), "+++--+");
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateSeeding)), "+++--+");
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateAllocating)), "++++++");
    // Held paused before it finished: greyed as a Stopped download, so Start acts.
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateQueued, /*stopped=*/true)), "--+--+");
    EXPECT_EQ(Row(GreyedTorrentCommands(TorrentStateSeeding, /*stopped=*/true)), "+++--+");
}

TEST(TransferCommandRulesTest, ProgressIsComputedIn64BitsAndStaysWithinTheBar)
{
    constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
    struct Case
    {
        std::int64_t done;
        std::int64_t total;
        int percent;
    };
    const Case cases[] = {
        {kGiB * 5 / 2, kGiB * 5, 50}, // the 32-bit product wrapped past 21 MB
        {kGiB * 5 - 1, kGiB * 5, 99},
        {30 * 1024 * 1024, 40 * 1024 * 1024, 75},
        {0, 100, 0},
        {150, 100, 100}, // a file larger than announced
        {-5, 100, 0},
        {123, 0, 1}, // size unknown
        {123, -1, 1},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(ProgressPercent(entry.done, entry.total, /*unknown=*/1), entry.percent)
            << entry.done << "/" << entry.total;
}

TEST(TransferCommandRulesTest, TimeLeftAndTheShareRatioReadAsTheWindowShowsThem)
{
    const std::pair<double, const char*> cases[] = {
        {59.5, "59.50 s"}, {60, "60.00 s"}, {0, "0.00 s"},     {-3, "0.00 s"},   {125, "2m 5s"},
        {3600, "60m 0s"},  {7200, "2h 0m"}, {86400, "24h 0m"}, {90000, "1d 1h"}, {4294967295.0, "49710d 6h"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_STREQ(FormatTimeLeft(seconds).GetString(), text) << seconds;

    // At no download rate the time left has no end; a torrent with nothing left needs no time.
    const struct
    {
        double remaining;
        double rate;
        const char* text;
    } torrents[] = {{1048576, 0, "INF"}, {0, 0, "0.00 s"}, {1048575, 1023, "17m 3s"}};
    for (const auto& t : torrents)
        EXPECT_STREQ(FormatTorrentTimeLeft(t.remaining, t.rate).GetString(), t.text) << t.remaining;

    EXPECT_STREQ(FormatShareRatio(500, 0).GetString(), "INF");
    EXPECT_STREQ(FormatShareRatio(0, 0).GetString(), "INF");
    EXPECT_STREQ(FormatShareRatio(3, 2).GetString(), "1.50");
}
