#pragma once

// What a run that was killed leaves in the data folder, and its removal at the next start.
//
// Removed at once (nothing of ours has them open before the lists and the queue are):
// - "temp<N>.mdb" of an interrupted compaction in the subscription folder, with the rollback
//   journal SQLite keeps beside it while the copy is written, unless its lock file "temp<N>.ldb"
//   says that a connection has it open;
// - the save temporaries of the atomic XML writer, ".<name>.<8 hex digits>.tmp", in the data, the
//   subscription and the cache folders; the torrent engine's "<info-hash>.resume.tmp" in the
//   torrent folder;
// - "download.tmp" of an interrupted save of the download list. It is complete (written whole
//   before it got its name), so when download.xml is missing it becomes download.xml instead.
// Removed once they are older than a day, a file together with its ".part-url" resume marker and
// only when neither changed within the day:
// - the feed fetches' files in the temp folder, "<MD5>" and "<MD5>.<n>";
// - the channel icons being fetched in the icons folder, "<MD5>[.<ext>].part-<process>-<n>";
// - the pages being archived, ".<MD5>.html.<6 letters or digits>", in the archive folder and the
//   channel folders in it;
// - the markers of those names whose file has gone.
// Nothing else: not another name, not another folder (the enclosure downloads in the temp
// folder's sub-folders keep their partial files to resume), not a link or a folder of such a name.

#include "settings/CConfig.h"

// Call it at start-up after the single-instance check (a second instance must not touch the
// running one's files) and before any list database is opened or the download manager is made.
// Returns the number of files removed; what cannot be removed is tried again at the next start.
int RemoveCrashLeftovers(CConfig& config);
