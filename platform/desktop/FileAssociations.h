#pragma once

// The program as the desktop's handler for feed (.rss), outline (.opml) and torrent (.torrent)
// files. Every association is kept twice: as the registry values of the program's registry store
// (HKEY_CLASSES_ROOT), and the way this desktop reads it: a desktop entry naming the MIME types,
// shared-MIME declarations for types the system does not know, and the default application per
// type in the user's mimeapps.list (never over the user's own choice without consent). Each file
// and value is written only when it differs from what is there, so a start with nothing to change
// writes nothing. Failures are not reported: without
// write access the associations stay as they were.

#include "foundation/text/CUtf8String.h"

// The program's desktop entry (in the applications folder of $XDG_DATA_HOME) and its id.
constexpr const char* kDesktopEntryId = "quenlark.desktop";
// The shared-MIME package (in the mime/packages folder of $XDG_DATA_HOME).
constexpr const char* kMimePackageName = "quenlark.xml";
// The value that keeps the handler a type had before the program replaced it.
constexpr const char16_t* kBackupValueName = u"Quenlark.Backup";
// Registry key under HKEY_CLASSES_ROOT where a MIME type's backup value is kept:
// this prefix and the type.
constexpr const char16_t* kMimeTypeKeyPrefix = u"MIME\\Database\\Content Type\\";

// Writes the three associations for the program at `programPath`, with the desktop entry (which
// names the types and the program's icon, installed in the user's icon theme). The program becomes
// the default application only of the types the user has chosen none for. With `userConsents` it
// takes the types over from the user's choices too, and the media players' defaults for .mp3 and
// .wpl are put back first; without it those types are left alone.
void RegisterFileTypes(const CUtf8String& programPath, bool userConsents);

// One association: the extension's ProgID, content type and open-with entry, the ProgID's
// description, icon, open command and DDE command; and, for a type the desktop knows by a MIME
// type of ours, the program as that type's default application where none of the user's lists of
// default applications names one, or with `takeOver` in place of the one the user's mimeapps.list
// names, which is kept in the type's backup value.
void RegisterFileType(const CUtf8String& extension, const CUtf8String& progId, const CUtf8String& description,
                      const CUtf8String& contentTypeValueName, const CUtf8String& contentType,
                      const CUtf8String& programPath, int iconIndex, bool takeOver = false);

// Puts a media player's default back: when the extension's handler is set and is not `progId`, the
// handler goes into the backup value and `progId` takes its place. On the desktop, a default
// application the user's mimeapps.list names for the type is kept in the backup value and removed,
// so that the desktop's own player applies again.
void RestoreFileTypeDefault(const CUtf8String& extension, const CUtf8String& progId);

// The shell registration of the program's document type ("Quenlark.Document" for ".opml", in the
// registry store only: the desktop entry covers the type): with `registerTypes` the type, its
// icon, open command and DDE command (with `compat`, also the print commands and the empty new
// file), the extension only when no other program has it; without, all of that removed.
void RegisterShellFileTypesEx(const CUtf8String& programPath, bool compat, bool registerTypes);
