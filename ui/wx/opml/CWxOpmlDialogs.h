#pragma once

// The outline dialogs ("Import RSS Feeds" and the list chooser, OPMLImport and OPMLExport) as the
// frame's outline dialog port, over the window given.

#include "ui/core/opml/IOpmlDialogPort.h"

class wxWindow;

class CWxOpmlDialogs final : public IOpmlDialogPort
{
public:
    explicit CWxOpmlDialogs(wxWindow* parent) : m_parent(parent) {}

    bool ImportFile(const std::vector<CUtf8String>& labels, const CUtf8String& path,
                    std::vector<CUtf8String>& feeds, std::vector<CUtf8String>& titles, int& list) override;
    bool ChooseFoundFeeds(const std::vector<CUtf8String>& labels, const std::vector<CUtf8String>& titles,
                          const std::vector<CUtf8String>& descriptions, const std::vector<CUtf8String>& links,
                          std::vector<CUtf8String>& feeds, int& list) override;
    int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) override;

private:
    wxWindow* m_parent;
};
