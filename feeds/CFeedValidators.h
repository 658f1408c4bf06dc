#pragma once

// What a server said about a feed's last answer that lets the next request be conditional: its
// ETag and Last-Modified. A server that finds the feed unchanged then answers 304 with no body, and
// the refresh has nothing to parse or store.
//
// They are kept beside the list database, not in it (other tools read its schema): in the folder
// "<list file>.validators" of the subscription folder, one small file per feed named by the MD5 of
// the feed's address, so that the feed jobs of one list, which run at once, never share a file.
// Each file is written whole (a crash leaves the old validators or the new ones).

#include "foundation/text/CUtf8String.h"

#include <vector>

class CFeedValidators
{
public:
    CUtf8String etag;
    CUtf8String lastModified;

    bool IsEmpty() const { return etag.IsEmpty() && lastModified.IsEmpty(); }

    // The validators of the last response in `headers` (as a transfer captured them, redirects
    // included); a value with a control character, or too long to be one, is left out.
    static CFeedValidators FromHeaders(const CUtf8String& headers);
    // The status of the last response in `headers`; 0 when there is none.
    static long LastStatus(const CUtf8String& headers);

    // "If-None-Match" and "If-Modified-Since" lines for the validators there are.
    std::vector<CUtf8String> RequestHeaders() const;

    // The stored validators of `feed` in the list `listFile` (a name in the subscription folder);
    // empty when there are none or they cannot be read.
    static CFeedValidators Load(const CUtf8String& listFile, const CUtf8String& feed);
    // Stores them; empty validators remove the feed's file. False when the file cannot be written
    // (the next refresh is then simply not conditional).
    bool Save(const CUtf8String& listFile, const CUtf8String& feed) const;

    // The folder of a list's validators; empty without a subscription folder.
    static CUtf8String FolderOf(const CUtf8String& listFile);

private:
    static CUtf8String FileOf(const CUtf8String& listFile, const CUtf8String& feed);
};
