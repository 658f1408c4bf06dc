#pragma once

// The Preferences sheet's runner: one per showing, built by the frame's handlers on the stack.
// It takes a private copy of each section of the preferences into its page, runs the sheet, and on
// OK writes the pages back in a fixed order: General, Download, Podcast (and the library folder),
// BitTorrent with its changes pushed to the running torrent engine (and a changed proxy), Proxy,
// Personal with the Password Manager's changes; then the owner frame hears
// WM_APP_SETTINGS_CHANGED. The Database page is never written back. Cancel keeps nothing.

#include "ui/core/preferences/PrefFrameDatabase.h"
#include "ui/core/preferences/PrefFrameDownload.h"
#include "ui/core/preferences/PrefFrameGeneral.h"
#include "ui/core/preferences/PrefFramePersonal.h"
#include "ui/core/preferences/PrefFramePodcast.h"
#include "ui/core/preferences/PrefFrameProxy.h"
#include "ui/core/preferences/PrefFrameTorrent.h"

#include <memory>
#include <vector>

class CConfig;
class CFrameMessageRouter;
class IPreferencesSheetPort;
class ITorrentEngine;

enum class PrefPageKind
{
    General,
    Download,
    Database,
    Proxy,
    Podcast,
    Torrent,
    Personal,
};

// A page of the sheet: its caption, its dialog's number, and its icon in the page images (a strip
// of eight 16 x 16 images, bitmap 202).
struct CPrefPageInfo
{
    PrefPageKind kind;
    unsigned caption; // the page's name in the string table
    unsigned dialog;
    int icon;
};

class CPreferences
{
public:
    // Start pages as the frame asks for them: 0 General, 1 Download, 2 Database, 3 Proxy, 4 Podcast,
    // 5 BitTorrent, 6 Personal with a torrent engine; without one the Personal page is 5. Any other
    // number opens General.
    static constexpr int kStartGeneral = 0;
    static constexpr int kStartPersonalWithEngine = 6;
    static constexpr int kStartPersonalWithoutEngine = 5;

    CPreferences() = default;
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;

    // Builds the pages from the preferences, runs `sheet` on the start page, and on OK writes the
    // pages back (see above), pushing torrent changes to `engine` (null: no BitTorrent page), and
    // sends WM_APP_SETTINGS_CHANGED to `owner` when there is one. Nothing without a sheet.
    void Show(IPreferencesSheetPort* sheet, CFrameMessageRouter* owner, ITorrentEngine* engine,
              int startPage);

    // The page position the start page names.
    static int StartPagePosition(int startPage, bool withEngine);

    // The pages, in the sheet's order (built by Show, or by BuildPages for a sheet shown elsewhere).
    const std::vector<CPrefPageInfo>& GetPages() const { return m_pages; }
    CPrefPage& GetPage(PrefPageKind kind) { return *PageOf(kind); }
    PrefFrameGeneral& General() { return *m_general; }
    PrefFrameDownload& Download() { return *m_download; }
    PrefFrameDatabase& Database() { return *m_database; }
    PrefFrameProxy& Proxy() { return *m_proxy; }
    PrefFramePodcast& Podcast() { return *m_podcast; }
    PrefFrameTorrent* Torrent() { return m_torrent.get(); }
    PrefFramePersonal& Personal() { return *m_personal; }

    // The first page (its position) and control holding a value its page cannot take, and the
    // page's words for why when asked; false when every page can be taken.
    bool FindInvalidControl(int& page, unsigned& control, CUtf8String* why = nullptr) const;

    // Each page takes its copy of its section; the BitTorrent page only `withEngine`.
    void BuildPages(CConfig& config, bool withEngine);
    // The write-back of an OK, in order; nothing when a page holds a value it cannot take.
    bool WriteBack(CConfig& config, ITorrentEngine* engine, CFrameMessageRouter* owner);

private:
    CPrefPage* PageOf(PrefPageKind kind) const;

    std::vector<CPrefPageInfo> m_pages;
    std::unique_ptr<PrefFrameGeneral> m_general;
    std::unique_ptr<PrefFrameDownload> m_download;
    std::unique_ptr<PrefFrameDatabase> m_database;
    std::unique_ptr<PrefFrameProxy> m_proxy;
    std::unique_ptr<PrefFramePodcast> m_podcast;
    std::unique_ptr<PrefFrameTorrent> m_torrent;
    std::unique_ptr<PrefFramePersonal> m_personal;
};
