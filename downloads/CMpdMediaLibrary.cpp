/*
 * Drives an MPD server through libmpdclient as a media library. Open connects with a bounded wait
 * and learns the server's music folder: configured, asked for, or guessed later from a track's
 * path against a sample of the server's top folder. Each track path is mapped to a URI relative to
 * that folder before it is added or looked up, and a song the server does not know yet is scanned
 * first. Server failures go through Fail, which records the text and drops a connection that
 * cannot recover, so later calls stop at IsOpen with that text kept.
 */
#include "downloads/CMpdMediaLibrary.h"

#include "downloads/CPodcastPlayer.h"
#include "foundation/files/CDiskFile.h"

#include <mpd/client.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// A connection attempt that may outlive the caller's wait: libmpdclient bounds the connect and
// the greeting, but not the host-name look-up before them. Whoever finishes last frees it.
struct CPendingConnection
{
    // Guards the other fields; the worker and the waiting caller each touch them only while
    // holding it.
    std::mutex lock;
    std::condition_variable done;
    mpd_connection* connection = nullptr;
    bool finished = false;
    // Set by a caller that stopped waiting; the worker then frees its connection itself instead of
    // handing it over.
    bool abandoned = false;
};

// Returns the new connection, which may carry an error the caller must check, or null when the
// wait ran out.
mpd_connection* ConnectBounded(const std::string& host, unsigned port, unsigned timeoutMs)
{
    // Shared by the worker and the caller, so the record lives until the later of the two lets go
    // of it.
    auto pending = std::make_shared<CPendingConnection>();
    // Host, port and time-out are captured by value because the detached worker may run after this
    // call has returned.
    std::thread([pending, host, port, timeoutMs] {
        mpd_connection* connection =
            mpd_connection_new(host.empty() ? nullptr : host.c_str(), port, timeoutMs);
        std::lock_guard<std::mutex> hold(pending->lock);
        if (pending->abandoned)
        {
            if (connection != nullptr)
                mpd_connection_free(connection);
            return;
        }
        pending->connection = connection;
        pending->finished = true;
        pending->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> hold(pending->lock);
    // The look-up, the connect and the greeting each have the time-out; allow for their sum.
    const auto limit = std::chrono::milliseconds(3 * static_cast<long>(timeoutMs));
    // The predicate covers spurious wake-ups and a worker that finished before the wait began.
    if (!pending->done.wait_for(hold, limit, [&pending] { return pending->finished; }))
    {
        // Set while the lock is held and finished is still false, so the worker is certain to see
        // it and free its connection.
        pending->abandoned = true;
        return nullptr;
    }
    return pending->connection;
}

constexpr unsigned kScanPollMs = 20;
// Enough entries of the server's top folder to tell its music folder from any other.
constexpr std::size_t kTopFolderSample = 32;

} // namespace

void CMpdMediaLibrary::ConnectionDeleter::operator()(mpd_connection* connection) const
{
    mpd_connection_free(connection);
}

CMpdMediaLibrary::CMpdMediaLibrary(std::string host, unsigned port, CUtf8String musicFolder,
                                   unsigned timeoutMs)
    : m_host(std::move(host)), m_port(port), m_musicFolder(std::move(musicFolder)), m_timeoutMs(timeoutMs)
{
}

CMpdMediaLibrary::~CMpdMediaLibrary() = default;

// Replaces any earlier connection; on success m_musicFolder is as configured, as asked, or empty
// for FindMusicFolder to guess later.
bool CMpdMediaLibrary::Open()
{
    m_connection.reset(ConnectBounded(m_host, m_port, m_timeoutMs));
    if (!m_connection)
    {
        m_errorText = "The MPD server did not answer in time";
        return false;
    }
    // A connection object can exist yet carry the failure of the connect or the greeting.
    if (mpd_connection_get_error(m_connection.get()) != MPD_ERROR_SUCCESS)
        return Fail("Connecting to the MPD server failed");
    mpd_connection_set_timeout(m_connection.get(), m_timeoutMs);
    // A folder given to the constructor is kept, and the server is not asked.
    if (m_musicFolder.IsEmpty())
        AskMusicFolder();
    // A server that refuses the listing keeps the folder unknown; each track then says why.
    if (m_musicFolder.IsEmpty() && m_connection)
        ListTopFolder();
    // Compare against the folder as the file system names it, symbolic links resolved.
    CUtf8String resolved;
    // A folder that cannot be resolved stays as named.
    if (!m_musicFolder.IsEmpty() && CDiskFile(m_musicFolder.GetString()).GetFullPath(resolved))
        m_musicFolder = resolved;
    // Trailing slashes go, so "/music//" becomes "/music"; a lone "/" stays.
    while (m_musicFolder.GetLength() > 1 && m_musicFolder.EndsWith("/"))
        m_musicFolder.Truncate(m_musicFolder.GetLength() - 1);
    // False when one of the steps above dropped the connection.
    return IsOpen();
}

// An earlier error text is kept, so a call after a dropped connection still reports why it
// dropped.
bool CMpdMediaLibrary::IsOpen()
{
    if (!m_connection)
    {
        if (m_errorText.IsEmpty())
            m_errorText = "Not connected to an MPD server";
        return false;
    }
    return true;
}

// Always returns false, so callers can return its result directly.
bool CMpdMediaLibrary::Fail(const char* what)
{
    mpd_connection* connection = m_connection.get();
    m_errorText = what;
    if (connection == nullptr)
        return false;
    // The connection's own message follows the caller's text after ": ".
    const char* message = mpd_connection_get_error_message(connection);
    if (message != nullptr)
    {
        m_errorText += ": ";
        m_errorText += message;
    }
    // Server refusals leave the connection usable; a broken or timed-out one is dropped.
    if (!mpd_connection_clear_error(connection))
        m_connection.reset();
    return false;
}

// True only for a server answer that the object does not exist, cleared so the connection stays
// usable; any other error is left for Fail.
bool CMpdMediaLibrary::ClearMissing()
{
    mpd_connection* connection = m_connection.get();
    if (connection == nullptr || mpd_connection_get_error(connection) != MPD_ERROR_SERVER ||
        mpd_connection_get_server_error(connection) != MPD_SERVER_ERROR_NO_EXIST)
        return false;
    return mpd_connection_clear_error(connection);
}

// Fills m_musicFolder from the server's "config" reply; after any failure it is empty.
void CMpdMediaLibrary::AskMusicFolder()
{
    mpd_connection* connection = m_connection.get();
    // Only local (unix socket) clients may ask; others are refused and the folder stays unknown.
    if (!mpd_send_command(connection, "config", nullptr))
    {
        Fail("Asking the MPD server for its music folder failed");
        return;
    }
    // Every pair is read and returned, even after the folder is found, so the whole response is
    // consumed before the next command.
    while (mpd_pair* pair = mpd_recv_pair(connection))
    {
        if (m_musicFolder.IsEmpty() && CUtf8String(pair->name).Equals("music_directory"))
            m_musicFolder = pair->value;
        mpd_return_pair(connection, pair);
    }
    // A folder read before a failed end of the response is not kept.
    if (!mpd_response_finish(connection))
    {
        m_musicFolder.Empty();
        // A server refusal only has its error cleared and is not reported; other errors go through
        // Fail.
        if (mpd_connection_get_error(connection) == MPD_ERROR_SERVER)
            mpd_connection_clear_error(connection);
        else
            Fail("Asking the MPD server for its music folder failed");
    }
}

// Fills m_topFolder with at most 32 names of the server's top-level directories and songs, for
// FindMusicFolder.
bool CMpdMediaLibrary::ListTopFolder()
{
    mpd_connection* connection = m_connection.get();
    // An earlier sample is dropped, so a failed listing leaves the sample empty or partial.
    m_topFolder.clear();
    if (!mpd_send_list_meta(connection, nullptr))
        return Fail("Listing the MPD server's music folder failed");
    while (mpd_entity* entity = mpd_recv_entity(connection))
    {
        const char* name = nullptr;
        if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_DIRECTORY)
            name = mpd_directory_get_path(mpd_entity_get_directory(entity));
        else if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG)
            name = mpd_song_get_uri(mpd_entity_get_song(entity));
        // Stored playlists are listed too, but do not live in the music folder.
        if (name != nullptr && m_topFolder.size() < kTopFolderSample)
            m_topFolder.emplace_back(name);
        // Entities beyond the sample are still read and freed, so the response is consumed to its
        // end.
        mpd_entity_free(entity);
    }
    if (!mpd_response_finish(connection))
        return Fail("Listing the MPD server's music folder failed");
    return true;
}

// Guesses the music folder from a track's resolved path, using the names ListTopFolder sampled.
bool CMpdMediaLibrary::FindMusicFolder(const CUtf8String& track)
{
    // The folders around the track, nearest first: the first one holding everything the server
    // lists at its top is the server's music folder as this machine sees it.
    CUtf8String folder = track;
    // With no sample, nothing can be checked and the error below is set at once.
    while (!m_topFolder.empty())
    {
        const int slash = folder.ReverseFind('/');
        // Stops once no folder is left above: for "/a" the slash is at position 0, and the root
        // itself is never tried.
        if (slash <= 0)
            break;
        // For "/home/u/Music/pod/a.mp3" the folder tried first is "/home/u/Music/pod", then
        // "/home/u/Music".
        folder.Truncate(static_cast<unsigned>(slash));
        bool holdsAll = true;
        for (const CUtf8String& name : m_topFolder)
            holdsAll = holdsAll && CDiskFile(folder.GetString(), name.GetString()).Exists();
        if (holdsAll)
        {
            // Kept, so later tracks on this object skip the guess.
            m_musicFolder = folder;
            return true;
        }
    }
    m_errorText.Format("The MPD server does not name its music folder to this connection, and no folder "
                       "around \"%s\" holds its library",
                       track.GetString());
    return false;
}

// Turns a local path into the URI relative to the music folder, by which MPD names its songs.
bool CMpdMediaLibrary::MapPath(const CUtf8String& path, CUtf8String& uri)
{
    if (path.IsEmpty() || !CPodcastPlayer::IsSingleLine(path))
    {
        m_errorText = "The MPD server cannot name an empty path or one holding a line break";
        return false;
    }
    CUtf8String full;
    // A path that cannot be resolved is compared as given.
    if (!CDiskFile(path.GetString()).GetFullPath(full))
        full = path;
    if (m_musicFolder.IsEmpty() && !FindMusicFolder(full))
        return false;
    CUtf8String prefix = m_musicFolder;
    if (!prefix.EndsWith("/"))
        prefix += '/';
    // With folder "/music", "/music/pod/a.mp3" maps to "pod/a.mp3"; the added slash makes
    // "/musical/a.mp3" fail the test, and "/music/" itself is refused as naming no file.
    if (!full.StartsWith(prefix) || full.GetLength() == prefix.GetLength())
    {
        m_errorText.Format("\"%s\" is not inside the MPD server's music folder \"%s\"", full.GetString(),
                           m_musicFolder.GetString());
        return false;
    }
    uri = CUtf8String(full.GetString(), prefix.GetLength(), full.GetLength() - prefix.GetLength());
    return true;
}

// Playlists are identified by their names, so each match adds the name itself as its id; ids is
// cleared first.
bool CMpdMediaLibrary::FindPlaylists(const CUtf8String& name, std::vector<CUtf8String>& ids)
{
    ids.clear();
    if (!IsOpen())
        return false;
    mpd_connection* connection = m_connection.get();
    if (!mpd_send_list_playlists(connection))
        return Fail("Listing the MPD playlists failed");
    while (mpd_playlist* playlist = mpd_recv_playlist(connection))
    {
        if (name.Equals(mpd_playlist_get_path(playlist)))
            ids.push_back(name);
        mpd_playlist_free(playlist);
    }
    if (!mpd_response_finish(connection))
        return Fail("Listing the MPD playlists failed");
    return true;
}

// Asks nothing of the server; once the name is checked as storable, the id is the name itself.
bool CMpdMediaLibrary::CreatePlaylist(const CUtf8String& name, CUtf8String& id)
{
    if (!IsOpen())
        return false;
    if (name.IsEmpty() || name.Contains("/") || !CPodcastPlayer::IsSingleLine(name))
    {
        m_errorText = "Not a name MPD can store a playlist under";
        return false;
    }
    id = name;
    return true;
}

bool CMpdMediaLibrary::DeletePlaylist(const CUtf8String& id)
{
    if (!IsOpen())
        return false;
    // A playlist the server does not have counts as deleted.
    if (mpd_run_rm(m_connection.get(), id.GetString()) || ClearMissing())
        return true;
    return Fail("Deleting the MPD playlist failed");
}

bool CMpdMediaLibrary::ClearPlaylist(const CUtf8String& id)
{
    if (!IsOpen())
        return false;
    // A playlist MPD has not stored yet is empty already.
    if (mpd_run_playlist_clear(m_connection.get(), id.GetString()) || ClearMissing())
        return true;
    return Fail("Emptying the MPD playlist failed");
}

// Maps the path, makes sure the server knows the song (scanning it when needed), then adds its URI
// to the playlist named by id.
bool CMpdMediaLibrary::AppendTrack(const CUtf8String& id, const CUtf8String& path)
{
    CUtf8String uri;
    if (!IsOpen() || !MapPath(path, uri))
        return false;
    // A file the server has not scanned yet is unknown to it: it is scanned first.
    bool known = false;
    // A failed check, or a scan that never yields the song, stops here with the text KnowsSong or
    // Rescan set.
    if (!KnowsSong(uri, known) || (!known && !Rescan(uri)))
        return false;
    if (mpd_run_playlist_add(m_connection.get(), id.GetString(), uri.GetString()))
        return true;
    return Fail("Adding the track to the MPD playlist failed");
}

// Sets known when listing the URI yields a song entity; a URI the server does not have is no
// error, only known false.
bool CMpdMediaLibrary::KnowsSong(const CUtf8String& uri, bool& known)
{
    known = false;
    mpd_connection* connection = m_connection.get();
    if (!mpd_send_list_meta(connection, uri.GetString()))
        return Fail("Asking the MPD server for the track failed");
    while (mpd_entity* entity = mpd_recv_entity(connection))
    {
        known = known || mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG;
        mpd_entity_free(entity);
    }
    if (mpd_response_finish(connection))
        return true;
    known = false;
    // True, with known false, when the server only said the URI does not exist.
    return ClearMissing() || Fail("Asking the MPD server for the track failed");
}

// Starts a database update of the URI and polls until the song is known, the update is over, or
// kScanTimeoutMs has passed.
bool CMpdMediaLibrary::Rescan(const CUtf8String& uri)
{
    // An update id of zero means the request itself failed.
    const unsigned job = mpd_run_update(m_connection.get(), uri.GetString());
    if (job == 0)
        return Fail("Asking the MPD server to scan the track failed");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kScanTimeoutMs);
    for (;;)
    {
        bool known = false;
        if (!KnowsSong(uri, known))
            return false;
        if (known)
            return true;
        // The jobs run in order: once none runs, or a later one, this track's scan has ended.
        mpd_status* status = mpd_run_status(m_connection.get());
        if (status == nullptr)
            return Fail("Reading the MPD server's status failed");
        const unsigned running = mpd_status_get_update_id(status);
        mpd_status_free(status);
        // With job 5 queued, a running id of 0 or 6 means job 5 is over, while 4 or 5 means
        // polling goes on.
        if (running == 0 || running > job)
        {
            // Checked once more, since the scan may have ended between the last check and the
            // status read.
            if (!KnowsSong(uri, known))
                return false;
            if (known)
                return true;
            m_errorText.Format("The MPD server scanned \"%s\" but does not take it as a song",
                               uri.GetString());
            return false;
        }
        // Checked after the status read, so the last poll before the deadline still counts.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            m_errorText.Format("The MPD server did not finish scanning \"%s\" in time", uri.GetString());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kScanPollMs));
    }
}

// True only when the playlist lists the track's URI; a playlist the server does not have gives
// false and leaves the error text as it was.
bool CMpdMediaLibrary::ContainsTrack(const CUtf8String& id, const CUtf8String& path)
{
    CUtf8String uri;
    if (!IsOpen() || !MapPath(path, uri))
        return false;
    mpd_connection* connection = m_connection.get();
    if (!mpd_send_list_playlist(connection, id.GetString()))
        return Fail("Reading the MPD playlist failed");
    bool found = false;
    // Only the "file" pairs of the listing are received; each is returned to the connection after
    // the comparison.
    while (mpd_pair* pair = mpd_recv_pair_named(connection, "file"))
    {
        found = found || uri.Equals(pair->value);
        mpd_return_pair(connection, pair);
    }
    // A not-found answer is cleared so the connection stays usable; any other error goes through
    // Fail.
    if (!mpd_response_finish(connection))
    {
        if (!ClearMissing())
            Fail("Reading the MPD playlist failed");
        return false;
    }
    return found;
}
