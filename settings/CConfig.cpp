/*
 * Holds the program's settings and folders for the whole process. Construction finds the user's
 * Documents folder and creates the data folder and its subfolders, seeding the subscription folder
 * from the program folder, then loads the settings and reads the site credentials. Settings
 * records are copied in and out under m_lock, and each folder getter returns a snapshot,
 * recreating the folder on disk when it has gone. Problems never throw; they build up in one error
 * text read with GetErrorText. The single object is made by GetConfig and saved and destroyed by
 * DeleteConfig.
 */
#include "settings/CConfig.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "platform/desktop/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr char kDataFolderName[] = "Quenlark";
constexpr char kSubscriptionName[] = "subscription";
// The tree file is a config.xml inside the subscription folder, not the data folder's own
// config.xml.
constexpr char kTreeFileName[] = "config.xml";
constexpr char kDirectoryFileName[] = "directory.xml";
constexpr char kConfigFileName[] = "config.xml";
constexpr char kCredentialsFileName[] = "auth.xml";
// Appended to an unreadable file's name when it is moved aside before being overwritten.
constexpr char kBrokenSuffix[] = ".broken";

// Function-local statics, made on first use; the player check is shared by every CConfig object
// and has its own lock, separate from m_lock.
std::mutex& PlayerCheckLock()
{
    static std::mutex lock;
    return lock;
}

CConfig::PlayerCheck& InstalledPlayerCheck()
{
    static CConfig::PlayerCheck check;
    return check;
}

std::mutex g_configLock;
std::unique_ptr<CConfig> g_config;

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings records

template <typename T> T CConfig::CopyLocked(const T& member) const
{
    // Returns by value, so the caller gets a snapshot that a concurrent Store cannot tear.
    std::lock_guard<std::mutex> hold(m_lock);
    return member;
}

template <typename T> void CConfig::StoreLocked(T& member, const T& value)
{
    std::lock_guard<std::mutex> hold(m_lock);
    member = value;
}

// Cleared zeroes the limits and the interval scheduler; otherwise timer i is set to now + (i + 1)
// * 7200 seconds, so the first timer is two hours ahead, the second four.
CDownloadSettings::CDownloadSettings(Init init)
{
    if (init == Init::Cleared)
    {
        nMinFreeSpace = 0;
        nMaxScanningThreads = 0;
        nMaxDownloadingThreads = 0;
        bIntervalScheduler = false;
        nSchedulerInterval = 0;
        return;
    }
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < kTimerCount; ++i)
    {
        timer[i] = now + static_cast<std::time_t>(i + 1) * 7200;
    }
}

void CPodcastSettings::Reset()
{
    strPodcastDirectory.Empty();
    strPostProcessCommand.Empty();
    nFormatPlayLists = 0;
    bUseExternalPlayer = false;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

void CConfig::SetLibraryPlayerCheck(PlayerCheck check)
{
    std::lock_guard<std::mutex> hold(PlayerCheckLock());
    InstalledPlayerCheck() = std::move(check);
}

// The check is copied under the lock and called outside it, so a slow check blocks no setter. With
// no check installed the answer is false.
bool CConfig::IsLibraryPlayerAvailable()
{
    PlayerCheck check;
    {
        std::lock_guard<std::mutex> hold(PlayerCheckLock());
        check = InstalledPlayerCheck();
    }
    return check && check();
}

CConfig::CConfig() : CConfig(GetAppFolder().GetString()) {}

// A null program folder counts as empty: then there is no engines folder and no subscription seed.
CConfig::CConfig(const char* programFolder) : m_programFolder(programFolder != nullptr ? programFolder : "")
{
    if (!m_programFolder.IsEmpty())
    {
        m_enginesFolder = CDiskFile(m_programFolder.GetString(), "engines");
    }
    // LayOutDataFolder comes first because m_dataFolder, empty unless it succeeds, decides the
    // config and credentials paths.
    LayOutDataFolder();
    Load();
    if (!m_dataFolder.GetPath().IsEmpty())
    {
        m_downloadLog = CDiskFile(m_dataFolder.GetPath().GetString(), "download.log");
        const CDiskFile credentials = GetCredentialsFilePath();
        // A credentials file that exists but cannot be read is flagged, so SaveCredentials moves
        // it aside instead of overwriting it.
        if (credentials.Exists() && !m_credentials.LoadSiteCredentials(credentials.GetPath().GetString()))
        {
            StoreLocked(m_credentialsUnreadable, true);
            AddError(m_credentials.GetErrorText());
        }
    }
}

// Errors while saving end up only in the error text.
CConfig::~CConfig()
{
    SaveCredentials();
    Save();
}

void CConfig::LayOutDataFolder()
{
    CUtf8String error;
    const CUtf8String documents = GetUserDocumentsFolder();
    // Only an absolute path is used; otherwise m_dataFolder stays empty and nothing is saved.
    if (documents.IsEmpty() || documents.GetAt(0) != CDiskFile::kPathSeparator)
    {
        error.Format("No usable Documents folder (\"%s\"): preferences are not kept", documents.GetString());
        AddError(error);
        return;
    }
    // The Documents folder itself is made when missing, as the desktop would.
    if (!EnsureFolder(CDiskFile(documents.GetString())))
    {
        return;
    }
    const CDiskFile data(documents.GetString(), kDataFolderName);
    if (!EnsureFolder(data))
    {
        return;
    }
    // Set only once the folder exists on disk.
    m_dataFolder = data;
    const char* root = data.GetPath().GetString();

    m_tempFolder = CDiskFile(root, "temp");
    m_iconsFolder = CDiskFile(root, "icons");
    m_libraryFolder = CDiskFile(root, "library");
    EnsureFolder(m_tempFolder);
    EnsureFolder(m_iconsFolder);
    // Without a library folder, the download, music, movie and archive folders stay empty. A
    // subfolder that cannot be made falls back to the library itself, and the download folder is
    // always the library itself.
    if (EnsureFolder(m_libraryFolder))
    {
        m_myDownloadFolder = SubFolderOrLibrary("My Download");
        m_musicFolder = SubFolderOrLibrary("My Music");
        m_movieFolder = SubFolderOrLibrary("My Movie");
        m_archiveFolder = CDiskFile(m_libraryFolder.GetPath().GetString(), "My Archive");
        EnsureFolder(m_archiveFolder);
        m_downloadFolder = m_libraryFolder;
    }

    SeedSubscriptionFolder();

    m_cacheFolder = CDiskFile(root, "cache");
    m_torrentFolder = CDiskFile(root, "torrent");
    EnsureFolder(m_cacheFolder);
    EnsureFolder(m_torrentFolder);
}

// A first run copies the whole seed folder; later runs copy back only the tree and directory files
// that have gone missing, never replacing one that exists.
void CConfig::SeedSubscriptionFolder()
{
    m_subscriptionFolder = CDiskFile(m_dataFolder.GetPath().GetString(), kSubscriptionName);
    const char* target = m_subscriptionFolder.GetPath().GetString();
    CDiskFile seed;
    if (!m_programFolder.IsEmpty())
    {
        seed = CDiskFile(m_programFolder.GetString(), kSubscriptionName);
    }
    const bool haveSeed = seed.IsDirectory();
    CUtf8String error;

    if (!m_subscriptionFolder.IsDirectory())
    {
        if (haveSeed && !CDiskFile::CopyDirectoryFiles(seed.GetPath().GetString(), target))
        {
            error.Format("Not every entry of \"%s\" could be copied to \"%s\"", seed.GetPath().GetString(),
                         target);
            AddError(error);
        }
        // Made even without a seed, so that the tree file can be written later.
        EnsureFolder(m_subscriptionFolder);
    }

    m_treeFile = CDiskFile(target, kTreeFileName);
    if (!haveSeed)
    {
        return;
    }
    for (const char* name : {kTreeFileName, kDirectoryFileName})
    {
        const CDiskFile from(seed.GetPath().GetString(), name);
        const CDiskFile to(target, name);
        if (from.IsFile() && !to.Exists() &&
            !CDiskFile::CopyFileByPolicy(from.GetPath().GetString(), to.GetPath().GetString(),
                                         CDiskFile::kCopyIfMissing))
        {
            error.Format("Cannot copy \"%s\" to \"%s\"", from.GetPath().GetString(),
                         to.GetPath().GetString());
            AddError(error);
        }
    }
}

bool CConfig::EnsureFolder(const CDiskFile& folder)
{
    if (folder.GetPath().IsEmpty())
    {
        return false;
    }
    if (folder.IsDirectory())
    {
        return true;
    }
    // Works on a copy because folder is const; the result of CreateDirectories is not trusted, and
    // success is judged by checking IsDirectory again.
    CDiskFile creator(folder);
    creator.CreateDirectories();
    if (folder.IsDirectory())
    {
        return true;
    }
    CUtf8String error;
    error.Format("Cannot create the folder \"%s\"", folder.GetPath().GetString());
    AddError(error);
    return false;
}

// Empty texts are ignored. A text already contained anywhere in m_errorText, even inside a longer
// message, is not added again; entries are joined by newlines.
void CConfig::AddError(const CUtf8String& text)
{
    if (text.IsEmpty())
    {
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // Folder accessors run for every download: a folder that keeps failing is recorded once.
    if (m_errorText.Find(text) >= 0)
    {
        return;
    }
    if (!m_errorText.IsEmpty())
    {
        m_errorText << "\n";
    }
    m_errorText << text;
}

// m_saveError keeps only the latest failure; an empty text clears it without touching the error
// text.
void CConfig::SaveFailed(const CUtf8String& text)
{
    AddError(text);
    std::lock_guard<std::mutex> hold(m_lock);
    m_saveError = text;
}

CUtf8String CConfig::GetSaveErrorText() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_saveError;
}

CUtf8String CConfig::GetErrorText() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_errorText;
}

// ---------------------------------------------------------------------------------------------
// Folders

CDiskFile CConfig::GetConfigFilePath() const
{
    if (m_dataFolder.GetPath().IsEmpty())
    {
        return CDiskFile();
    }
    return CDiskFile(m_dataFolder.GetPath().GetString(), kConfigFileName);
}

CDiskFile CConfig::GetCredentialsFilePath() const
{
    if (m_dataFolder.GetPath().IsEmpty())
    {
        return CDiskFile();
    }
    return CDiskFile(m_dataFolder.GetPath().GetString(), kCredentialsFileName);
}

// The library path is copied under the lock, and the disk work runs outside it; EnsureFolder's
// AddError takes m_lock itself, and std::mutex is not recursive.
CDiskFile CConfig::SubFolderOrLibrary(const char* name)
{
    CDiskFile library;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        library = m_libraryFolder;
    }
    const CDiskFile folder(library.GetPath().GetString(), name);
    return EnsureFolder(folder) ? folder : library;
}

// Returns the path even when it cannot be recreated; that failure is recorded once in the error
// text.
CDiskFile CConfig::CreatedCopy(const CDiskFile& folder)
{
    CDiskFile copy;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        copy = folder;
    }
    EnsureFolder(copy);
    return copy;
}

CDiskFile CConfig::GetDownloadFolder()
{
    return CreatedCopy(m_downloadFolder);
}

CDiskFile CConfig::GetLibraryFolder()
{
    return CreatedCopy(m_libraryFolder);
}

CDiskFile CConfig::GetMyDownloadFolder()
{
    return CreatedCopy(m_myDownloadFolder);
}

CDiskFile CConfig::GetMusicFolder()
{
    return CreatedCopy(m_musicFolder);
}

CDiskFile CConfig::GetMovieFolder()
{
    return CreatedCopy(m_movieFolder);
}

CDiskFile CConfig::GetIconsFolder()
{
    return CreatedCopy(m_iconsFolder);
}

CDiskFile CConfig::GetArchiveFolder()
{
    return CreatedCopy(m_archiveFolder);
}

CDiskFile CConfig::GetCacheFolder()
{
    return CreatedCopy(m_cacheFolder);
}

// Only the library path changes; the subfolder members keep their old paths until the Setup
// functions run.
void CConfig::SetLibraryFolder(const char* path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_libraryFolder = CDiskFile(path != nullptr ? path : "");
}

// member picks the field to update. Nothing changes when the library is not a directory, and the
// lock is dropped around SubFolderOrLibrary, which takes it itself.
void CConfig::SetupLibrarySubFolder(CDiskFile CConfig::*member, const char* name)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_libraryFolder.IsDirectory())
        {
            return;
        }
    }
    const CDiskFile folder = SubFolderOrLibrary(name);
    std::lock_guard<std::mutex> hold(m_lock);
    this->*member = folder;
}

void CConfig::SetupDownloadFolder()
{
    SetupLibrarySubFolder(&CConfig::m_myDownloadFolder, "My Download");
}

void CConfig::SetupMusicFolder()
{
    SetupLibrarySubFolder(&CConfig::m_musicFolder, "My Music");
}

void CConfig::SetupMovieFolder()
{
    SetupLibrarySubFolder(&CConfig::m_movieFolder, "My Movie");
}

// ---------------------------------------------------------------------------------------------
// Settings records, copied under the lock

void CConfig::GetWindowRect(CWindowRect& out) const
{
    // Copies only the position and size fields of the window settings.
    std::lock_guard<std::mutex> hold(m_lock);
    out.left = m_window.left;
    out.top = m_window.top;
    out.width = m_window.width;
    out.height = m_window.height;
}

CWindowSettings CConfig::GetWindowSettings() const
{
    return CopyLocked(m_window);
}

void CConfig::SetWindowSettings(const CWindowSettings& value)
{
    StoreLocked(m_window, value);
}

CGeneralSettings CConfig::GetGeneralSettings() const
{
    return CopyLocked(m_general);
}

void CConfig::SetGeneralSettings(const CGeneralSettings& value)
{
    StoreLocked(m_general, value);
}

CDownloadSettings CConfig::GetDownloadSettings() const
{
    return CopyLocked(m_download);
}

void CConfig::SetDownloadSettings(const CDownloadSettings& value)
{
    StoreLocked(m_download, value);
}

CProxySettings CConfig::GetProxySettings() const
{
    return CopyLocked(m_proxy);
}

void CConfig::SetProxySettings(const CProxySettings& value)
{
    StoreLocked(m_proxy, value);
}

CPodcastSettings CConfig::GetPodcastSettings() const
{
    return CopyLocked(m_podcast);
}

void CConfig::SetPodcastSettings(const CPodcastSettings& value)
{
    StoreLocked(m_podcast, value);
}

CTorrentSettings CConfig::GetTorrentSettings() const
{
    return CopyLocked(m_torrent);
}

void CConfig::SetTorrentSettings(const CTorrentSettings& value)
{
    StoreLocked(m_torrent, value);
}

CPersonalSettings CConfig::GetPersonalSettings() const
{
    return CopyLocked(m_personal);
}

void CConfig::SetPersonalSettings(const CPersonalSettings& value)
{
    StoreLocked(m_personal, value);
}

CDatabaseSettings CConfig::GetDatabaseSettings() const
{
    return CopyLocked(m_database);
}

void CConfig::SetDatabaseSettings(const CDatabaseSettings& value)
{
    StoreLocked(m_database, value);
}

// ---------------------------------------------------------------------------------------------
// Files that could not be read

bool CConfig::KeepUnreadableFile(const CDiskFile& file, bool CConfig::*unreadable)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Nothing to do unless the file was flagged unreadable when loaded.
        if (!(this->*unreadable))
        {
            return true;
        }
    }
    if (file.Exists())
    {
        // "auth.xml" is kept as "auth.xml.broken". If the rename fails, the flag stays set and
        // false tells the caller not to overwrite the file.
        CUtf8String kept(file.GetPath());
        kept << kBrokenSuffix;
        if (std::rename(file.GetPath().GetString(), kept.GetString()) != 0)
        {
            CUtf8String error;
            error.Format("Cannot keep the unreadable \"%s\" aside (%s); it is left as it is",
                         file.GetPath().GetString(), std::strerror(errno));
            SaveFailed(error);
            return false;
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    this->*unreadable = false;
    return true;
}

bool CConfig::SaveCredentials()
{
    // Clears the previous save failure, so GetSaveErrorText reports only this attempt.
    SaveFailed(CUtf8String());
    const CDiskFile file = GetCredentialsFilePath();
    if (file.GetPath().IsEmpty())
    {
        SaveFailed("No data folder: the site credentials are not saved");
        return false;
    }
    if (!KeepUnreadableFile(file, &CConfig::m_credentialsUnreadable))
    {
        return false;
    }
    if (!m_credentials.SaveSiteCredentials(file.GetPath().GetString()))
    {
        SaveFailed(m_credentials.GetErrorText());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The one object

CConfig* GetConfig()
{
    std::lock_guard<std::mutex> hold(g_configLock);
    // Made lazily under g_configLock; on bad_alloc the caller gets nullptr and the next call tries
    // again.
    if (!g_config)
    {
        try
        {
            g_config = std::make_unique<CConfig>();
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    return g_config.get();
}

void DeleteConfig()
{
    // Destroyed under the lock: a GetConfig meanwhile waits until both files are written instead
    // of reading them half-way.
    std::lock_guard<std::mutex> hold(g_configLock);
    // reset runs the destructor, which saves the credentials and the settings.
    g_config.reset();
}
