/*
 * Runs one showing of the Preferences sheet. BuildPages gives each page a copy of its section of
 * the configuration and sets the page order, Show runs the sheet, and on OK WriteBack checks every
 * page with FindInvalidControl before storing anything. PageOf maps a page kind to its page
 * object, so the ordered list and the page objects stay in step. WriteBack needs BuildPages first,
 * and it compares the pages with the configuration before storing them, so only real torrent and
 * proxy changes reach the engine.
 */
#include "ui/core/preferences/CPreferences.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"
#include "platform/torrent/ITorrentEngine.h"
#include "settings/CConfig.h"
#include "settings/SettingValues.h"
#include "settings/StringTable.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/preferences/IPreferencesSheetPort.h"

namespace
{

// Kind, caption string, dialog number and icon index into the page images; the icon order differs
// from the sheet order, which BuildPages sets.
const CPrefPageInfo kGeneralPage{PrefPageKind::General, kIdsPageGeneral, 203, 1};
const CPrefPageInfo kDownloadPage{PrefPageKind::Download, kIdsPageDownload, 204, 2};
const CPrefPageInfo kDatabasePage{PrefPageKind::Database, kIdsPageDatabase, 254, 7};
const CPrefPageInfo kProxyPage{PrefPageKind::Proxy, kIdsPageProxy, 205, 6};
const CPrefPageInfo kPodcastPage{PrefPageKind::Podcast, kIdsPagePodcast, 206, 5};
const CPrefPageInfo kTorrentPage{PrefPageKind::Torrent, kIdsPageTorrent, 226, 4};
const CPrefPageInfo kPersonalPage{PrefPageKind::Personal, kIdsPagePersonal, 228, 3};

// Compares with what the configuration still holds, so it must run before the new proxy section is
// stored.
bool ProxyChanged(const CProxySettings& before, const CProxySettings& now)
{
    // The SOCKS5 flag counts too: switching it alone changes which proxy the engine must speak to.
    return !before.strHostname.Equals(now.strHostname) || !before.strPort.Equals(now.strPort) ||
           !before.strUsername.Equals(now.strUsername) || !before.strPassword.Equals(now.strPassword) ||
           before.bSock5 != now.bSock5;
}

// Each difference between the torrent section and the page reaches the engine, in this order.
void PushTorrentChanges(ITorrentEngine& engine, const CTorrentSettings& before, const CTorrentSettings& now)
{
    // `before` is the torrent section not yet overwritten, so each setter runs only for a value
    // the user changed.
    if (now.nMaxDownloadRateLimit != before.nMaxDownloadRateLimit)
        engine.SetDownloadRateLimit(now.nMaxDownloadRateLimit);
    if (now.nMaxUploadRateLimit != before.nMaxUploadRateLimit)
        engine.SetUploadRateLimit(now.nMaxUploadRateLimit);
    if (now.nMaxConnections != before.nMaxConnections)
        engine.SetMaxConnections(now.nMaxConnections);
    if (now.nMaxUploadTask != before.nMaxUploadTask)
        engine.SetMaxUploads(now.nMaxUploadTask);
    // A change in either port sets the pair. DHT, below, is set on every write-back, changed or
    // not.
    if (now.nListenPortNumber1 != before.nListenPortNumber1 ||
        now.nListenPortNumber2 != before.nListenPortNumber2)
        engine.SetListenPorts(now.nListenPortNumber1, now.nListenPortNumber2);
    engine.EnableDht(now.bUseDHT);
}

} // namespace

int CPreferences::StartPagePosition(int startPage, bool withEngine)
{
    // Seven pages with the BitTorrent page, six without. With an engine, startPage 6 gives 6
    // (Personal). Without one, 6 is not below 6, so 0 (General). A negative number also gives 0.
    const int pageCount = withEngine ? 7 : 6;
    return startPage > 0 && startPage < pageCount ? startPage : 0;
}

void CPreferences::BuildPages(CConfig& config, bool withEngine)
{
    m_general = std::make_unique<PrefFrameGeneral>(config.GetGeneralSettings());
    m_download = std::make_unique<PrefFrameDownload>(config.GetDownloadSettings());
    m_database = std::make_unique<PrefFrameDatabase>(config.GetDatabaseSettings(), config.GetEnginesFolder());
    m_proxy = std::make_unique<PrefFrameProxy>(config.GetProxySettings());
    m_podcast =
        std::make_unique<PrefFramePodcast>(config.GetPodcastSettings(), CConfig::IsLibraryPlayerAvailable());
    // Without an engine there is no BitTorrent page object. m_pages then leaves the Torrent kind
    // out, so PageOf never hands FindInvalidControl a null page.
    m_torrent = withEngine ? std::make_unique<PrefFrameTorrent>(config.GetTorrentSettings()) : nullptr;
    m_personal = std::make_unique<PrefFramePersonal>(config.GetPersonalSettings(), config.GetCredentials());
    // This order is the sheet order, and it is what the kStart constants and FindInvalidControl's
    // positions count in.
    m_pages = {kGeneralPage, kDownloadPage, kDatabasePage, kProxyPage, kPodcastPage};
    if (withEngine)
        m_pages.push_back(kTorrentPage);
    m_pages.push_back(kPersonalPage);
}

CPrefPage* CPreferences::PageOf(PrefPageKind kind) const
{
    switch (kind)
    {
    case PrefPageKind::General:
        return m_general.get();
    case PrefPageKind::Download:
        return m_download.get();
    case PrefPageKind::Database:
        return m_database.get();
    case PrefPageKind::Proxy:
        return m_proxy.get();
    case PrefPageKind::Podcast:
        return m_podcast.get();
    case PrefPageKind::Torrent:
        return m_torrent.get();
    case PrefPageKind::Personal:
        break;
    }
    return m_personal.get();
}

bool CPreferences::FindInvalidControl(int& page, unsigned& control, CUtf8String* why) const
{
    for (std::size_t position = 0; position < m_pages.size(); ++position)
    {
        const CPrefPage* pageShown = PageOf(m_pages[position].kind);
        const unsigned invalid = pageShown->FindInvalidControl();
        // The first page in sheet order that refuses a control wins; later pages are not asked.
        if (invalid != 0)
        {
            page = static_cast<int>(position);
            control = invalid;
            if (why != nullptr)
                *why = pageShown->DescribeInvalidControl();
            return true;
        }
    }
    return false;
}

void CPreferences::Show(IPreferencesSheetPort* sheet, CFrameMessageRouter* owner, ITorrentEngine* engine,
                        int startPage)
{
    CConfig* config = GetConfig();
    if (config == nullptr || sheet == nullptr)
        return;
    BuildPages(*config, engine != nullptr);
    // Run is true on OK. Cancel skips WriteBack, so the page copies go with this object and the
    // configuration is untouched.
    if (sheet->Run(*this, StartPagePosition(startPage, engine != nullptr)))
        WriteBack(*config, engine, owner);
}

bool CPreferences::WriteBack(CConfig& config, ITorrentEngine* engine, CFrameMessageRouter* owner)
{
    int invalidPage = 0;
    unsigned invalidControl = 0;
    // A null General page means BuildPages has not run. A refused control stops the write-back
    // before any section is stored.
    if (m_general == nullptr || FindInvalidControl(invalidPage, invalidControl))
        return false;

    config.SetGeneralSettings(m_general->GetSettings());
    config.SetDownloadSettings(m_download->GetSettings());

    CPodcastSettings podcast = m_podcast->GetSettings();
    config.SetPodcastSettings(podcast);
    if (!podcast.strPodcastDirectory.IsEmpty())
    {
        if (CDiskFile::IsDirectoryPath(podcast.strPodcastDirectory.GetString()))
        {
            config.SetLibraryFolder(podcast.strPodcastDirectory.GetString());
        }
        else
        {
            // A folder that does not exist is reported, cleared, and the section is stored again
            // without it; the folder setup below still runs.
            GetMessageBoxPort().Show(
                FormatResourceString(kIdsDirectoryMissing, podcast.strPodcastDirectory).GetString(), "",
                kMessageBoxOk);
            podcast.strPodcastDirectory.Empty();
            config.SetPodcastSettings(podcast);
        }
        config.SetupDownloadFolder();
        config.SetupMusicFolder();
        config.SetupMovieFolder();
    }

    // Read here but stored last, so ProxyChanged still sees the old proxy in the configuration.
    const CProxySettings proxy = m_proxy->GetSettings();
    if (m_torrent != nullptr)
    {
        const CTorrentSettings torrent = m_torrent->GetSettings();
        // Pushed before SetTorrentSettings, while the configuration still holds the old values to
        // compare with.
        if (engine != nullptr)
            PushTorrentChanges(*engine, config.GetTorrentSettings(), torrent);
        config.SetTorrentSettings(torrent);
        // The engine hears a proxy change only when the BitTorrent page exists and an engine runs.
        if (engine != nullptr && ProxyChanged(config.GetProxySettings(), proxy))
        {
            int port = 0;
            ParseWholeNumber(proxy.strPort.GetString(), port);
            engine->SetProxy(proxy.strHostname.GetString(), port, proxy.bSock5 ? 1 : 0,
                             proxy.strUsername.GetString(), proxy.strPassword.GetString());
        }
    }
    config.SetProxySettings(proxy);

    config.SetPersonalSettings(m_personal->GetSettings());
    m_personal->ApplyCredentials(config.GetCredentials());

    // The owner's WM_APP_SETTINGS_CHANGED handler applies the new settings to the running frame.
    if (owner != nullptr)
        owner->Send(FrameMessages::WM_APP_SETTINGS_CHANGED);
    return true;
}
