#pragma once

// The outline dialogs as a port: "Import RSS Feeds" over an OPML file or over feeds found on a
// page, and the list chooser
// ("Select List to Export", or another caption). The window layer attaches its dialogs to the frame
// (CFrameServices); without them every dialog answers "cancelled".

#include "foundation/text/CUtf8String.h"

#include <vector>

class IOpmlDialogPort
{
public:
    virtual ~IOpmlDialogPort() = default;
    // The import dialog reads the file itself and lists its feeds with check boxes. True when it
    // ended with "Import": `feeds` holds the checked feed addresses in row order (maybe none),
    // `titles` their rows' titles, and `list` the chosen index into `labels`.
    virtual bool ImportFile(const std::vector<CUtf8String>& labels, const CUtf8String& path,
                            std::vector<CUtf8String>& feeds, std::vector<CUtf8String>& titles, int& list) = 0;
    // The same dialog over feeds found on a page: one row per index of the three arrays (of one
    // length). True on "Import", with the checked rows' links and the chosen list as above.
    virtual bool ChooseFoundFeeds(const std::vector<CUtf8String>& labels,
                                  const std::vector<CUtf8String>& titles,
                                  const std::vector<CUtf8String>& descriptions,
                                  const std::vector<CUtf8String>& links, std::vector<CUtf8String>& feeds,
                                  int& list) = 0;
    // The list chooser with its own caption when `caption` is empty: the chosen index into
    // `labels`, or -1 when cancelled.
    virtual int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) = 0;
};

// The dialogs attached to the frame, or ones that answer "cancelled" when none are (`attached` null).
IOpmlDialogPort& GetOpmlDialogs(IOpmlDialogPort* attached);
