#pragma once

// The preferences object of the process: lays out the per-user data folder ("Quenlark" in the
// Documents folder), seeds its subscription folder from the program's own copy, reads
// "config.xml" and "auth.xml" when built and writes both back when destroyed.
//
// It is shared by the user-interface thread and the worker threads. Everything that can change
// after construction (the library folder and the folders below it, the settings records, the
// error text) sits behind one lock, and is handed out as copies: a reader never holds a reference
// into a text that another thread may be replacing. The folders fixed at construction are handed
// out by reference. The credential list guards itself.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"
#include "settings/CSiteCredentialList.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>

// Position and size of the main window, and the item list's sort and filter.
struct CWindowSettings
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0; // 0: no stored size
    std::int32_t height = 0;
    std::int32_t nSortColumn = 0;
    std::int32_t nSortOrder = 0;
    std::int32_t nFilterList = 0;
};

struct CWindowRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct CGeneralSettings
{
    std::int32_t nRefreshRate = 5;      // minutes between refresh passes
    std::int32_t nDefaultTimeout = 300; // seconds
    std::int32_t nPurgeDayToLive = 7;
    std::int32_t nStartupMode = 1;
    bool bNotifyUponNewArrival = true;
    bool bAutoPurge = true;
    bool bPurgeItemOldThan = true;
    bool bStartupAtLogon = false;
};

struct CDownloadSettings
{
    static constexpr int kTimerCount = 6;

    enum class Init
    {
        Defaults, // the table's defaults; timer N at now + 2N hours
        Cleared   // zeros and false throughout, the six times included
    };

    explicit CDownloadSettings(Init init = Init::Defaults);

    bool bAutoDownload = false;
    std::int32_t nMinFreeSpace = 200;
    std::int32_t nMaxScanningThreads = 2;
    std::int32_t nMaxDownloadingThreads = 2;
    bool bIntervalScheduler = true; // true: every nSchedulerInterval minutes; false: the six timers
    std::int32_t nSchedulerInterval = 60;
    bool bEnableTimer[kTimerCount] = {};
    std::time_t timer[kTimerCount] = {};
};

struct CProxySettings
{
    CUtf8String strHostname; // no proxy when empty
    CUtf8String strPort;
    CUtf8String strUsername;
    CUtf8String strPassword;
    bool bSock5 = false; // SOCKS5 instead of an HTTP proxy
};

struct CPodcastSettings
{
    // Player kinds of nFormatPlayLists.
    static constexpr std::int32_t kPlayerSystem = 0;
    static constexpr std::int32_t kPlayerM3u = 1;
    static constexpr std::int32_t kPlayerLibrary = 2;

    CPodcastSettings() { Reset(); }
    void Reset();

    CUtf8String strPodcastDirectory; // replaces the library folder when it names a folder
    CUtf8String strPostProcessCommand;
    std::int32_t nFormatPlayLists = 0;
    bool bUseExternalPlayer = false;
};

struct CTorrentSettings
{
    std::int32_t nMaxDownloadRateLimit = 0;
    std::int32_t nMaxUploadRateLimit = 56000;
    std::int32_t nMaxConnections = 20;
    std::int32_t nMaxUploadTask = 10;
    std::int32_t nListenPortNumber1 = 6881;
    std::int32_t nListenPortNumber2 = 6889;
    bool bUseDHT = false;
};

struct CPersonalSettings
{
    CUtf8String strServerSMTP;
    CUtf8String strEmailAdress;
    CUtf8String strEmailName;
};

struct CDatabaseSettings
{
    CUtf8String strDatabase = "Kestrel"; // engine name
    CUtf8String strUsername;
    CUtf8String strPassword = "morvak"; // of the list databases
    CUtf8String strHostname;
    std::int32_t nPort = 0;
};

class CConfig
{
public:
    // Answers whether the media-library player (nFormatPlayLists 2) can be used on this machine.
    using PlayerCheck = std::function<bool()>;

    // Installs the check that Load consults; until one is installed the library player counts as
    // unavailable, so a stored 2 loads as 1. Install it before the first GetConfig.
    static void SetLibraryPlayerCheck(PlayerCheck check);
    // The installed check's answer; false without one. The Podcast page offers the library player
    // only when it is true.
    static bool IsLibraryPlayerAvailable();

    // Program folder: the running program's folder.
    CConfig();
    // Program folder given (the folder whose "subscription" and "engines" folders are used).
    explicit CConfig(const char* programFolder);
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;
    // Writes auth.xml, then config.xml.
    virtual ~CConfig();

    // Folders fixed at construction; empty when the data folder could not be laid out.
    const CDiskFile& GetDataFolder() const { return m_dataFolder; }
    const CDiskFile& GetTempFolder() const { return m_tempFolder; }
    const CDiskFile& GetTreeFile() const { return m_treeFile; }
    const CDiskFile& GetSubscriptionFolder() const { return m_subscriptionFolder; }
    const CDiskFile& GetEnginesFolder() const { return m_enginesFolder; }
    const CUtf8String& GetProgramFolder() const { return m_programFolder; }
    const CDiskFile& GetTorrentFolderPath() const { return m_torrentFolder; } // never created here
    const CDiskFile& GetDownloadLogPath() const { return m_downloadLog; }
    CDiskFile GetConfigFilePath() const;
    CDiskFile GetCredentialsFilePath() const;

    // Each creates its folder (with parents) when missing and returns the path.
    CDiskFile GetDownloadFolder();
    CDiskFile GetLibraryFolder();
    CDiskFile GetMyDownloadFolder();
    CDiskFile GetMusicFolder();
    CDiskFile GetMovieFolder();
    CDiskFile GetIconsFolder();
    CDiskFile GetArchiveFolder();
    CDiskFile GetCacheFolder();

    // The preferences change the library folder to an existing podcast folder and then re-derive
    // the folders below it.
    void SetLibraryFolder(const char* path);
    // Each: nothing when the library folder does not exist; otherwise library\My Download (My
    // Music, My Movie), created when missing, or the library folder itself when that fails.
    void SetupDownloadFolder();
    void SetupMusicFolder();
    void SetupMovieFolder();

    // Settings records, copied out and back whole.
    void GetWindowRect(CWindowRect& out) const;
    CWindowSettings GetWindowSettings() const;
    void SetWindowSettings(const CWindowSettings& value);
    CGeneralSettings GetGeneralSettings() const;
    void SetGeneralSettings(const CGeneralSettings& value);
    CDownloadSettings GetDownloadSettings() const;
    void SetDownloadSettings(const CDownloadSettings& value);
    CProxySettings GetProxySettings() const;
    void SetProxySettings(const CProxySettings& value);
    CPodcastSettings GetPodcastSettings() const;
    void SetPodcastSettings(const CPodcastSettings& value);
    CTorrentSettings GetTorrentSettings() const;
    void SetTorrentSettings(const CTorrentSettings& value);
    CPersonalSettings GetPersonalSettings() const;
    void SetPersonalSettings(const CPersonalSettings& value);
    CDatabaseSettings GetDatabaseSettings() const;
    void SetDatabaseSettings(const CDatabaseSettings& value);

    CSiteCredentialList& GetCredentials() { return m_credentials; }

    // Resets every setting to its default, then reads config.xml when it exists and parses.
    bool Load();
    // Writes config.xml from the settings (mode 0600, atomically). False, with the reason in the
    // error text, when there is no data folder or the file cannot be written; the old file stays.
    bool Save();
    // Writes auth.xml from the credential list, the same way.
    bool SaveCredentials();

    // Set-up and file problems met so far, one per line; nothing is shown to the user.
    CUtf8String GetErrorText() const;
    // Why the last Save or SaveCredentials failed; empty after one that succeeded.
    CUtf8String GetSaveErrorText() const;

private:
    void LayOutDataFolder();
    void SeedSubscriptionFolder();
    // Creates a folder with its parents when missing; records the failure. True when it exists.
    bool EnsureFolder(const CDiskFile& folder);
    // library\name, created when missing; the library folder itself when that fails.
    CDiskFile SubFolderOrLibrary(const char* name);
    void SetupLibrarySubFolder(CDiskFile CConfig::*member, const char* name);
    // A copy of a folder member taken under the lock, created when missing.
    CDiskFile CreatedCopy(const CDiskFile& folder);
    template <typename T> T CopyLocked(const T& member) const;
    template <typename T> void StoreLocked(T& member, const T& value);
    void AddError(const CUtf8String& text);
    // Records the text as the error and as the reason of the running save (empty: a save starts).
    void SaveFailed(const CUtf8String& text);
    // A file that could not be read is kept beside itself as "<name>.broken" before it is
    // replaced; false (and the file left alone) when that fails.
    bool KeepUnreadableFile(const CDiskFile& file, bool CConfig::*unreadable);

    CDiskFile m_dataFolder;
    CDiskFile m_tempFolder;
    CDiskFile m_treeFile;
    CDiskFile m_subscriptionFolder;
    CDiskFile m_iconsFolder;
    CDiskFile m_downloadFolder;
    CDiskFile m_libraryFolder;
    CDiskFile m_myDownloadFolder;
    CDiskFile m_musicFolder;
    CDiskFile m_movieFolder;
    CDiskFile m_cacheFolder;
    CDiskFile m_archiveFolder;
    CDiskFile m_torrentFolder;
    CDiskFile m_enginesFolder;
    CUtf8String m_programFolder;
    CSiteCredentialList m_credentials;
    CWindowSettings m_window;
    CGeneralSettings m_general;
    CProxySettings m_proxy;
    CPodcastSettings m_podcast;
    CTorrentSettings m_torrent;
    CPersonalSettings m_personal;
    CDownloadSettings m_download;
    CDatabaseSettings m_database;
    CDiskFile m_downloadLog; // the path is set; nothing writes the log

    mutable std::mutex m_lock; // guards the library folders, the records and the flags below
    CUtf8String m_errorText;
    CUtf8String m_saveError;              // under m_lock
    bool m_configUnreadable = false;      // config.xml exists but could not be read
    bool m_credentialsUnreadable = false; // the same for auth.xml
};

// The one preferences object, created on first use (thread-safe); null only when it could not be
// allocated.
CConfig* GetConfig();
// Destroys it (which saves both files); the next GetConfig makes a new one.
void DeleteConfig();
