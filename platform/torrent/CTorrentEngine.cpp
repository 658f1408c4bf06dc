/*
 * Runs a libtorrent session behind one mutex and keeps a resume file per torrent in its save
 * folder. Public calls lock m_mutex, pump pending alerts, then resolve a key (a .torrent file path
 * or info-hash text) to a session handle before acting. RequestResumeData marks a hash pending,
 * and the matching save alert writes "<hash>.resume" through a temporary file. Resume data is
 * requested when a torrent finishes or is paused, periodically for modified torrents, and for all
 * torrents at destruction. If the session cannot be created, calls that need it return false or do
 * nothing.
 */
#include "platform/torrent/CTorrentEngine.h"

#include "platform/torrent/TorrentRecords.h"

#include <libtorrent/alert_types.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;
using namespace torrentrecords;

namespace
{

constexpr auto kPeriodicSaveInterval = std::chrono::seconds(60);
constexpr auto kShutdownSaveWait = std::chrono::seconds(5);
constexpr const char* kResumeExtension = ".resume";
// Resume data is a few kilobytes per thousand pieces; anything far larger is not ours.
constexpr std::uintmax_t kMaxResumeFileSize = 32 * 1024 * 1024;

// Returns empty for a missing, empty, oversize or unreadable file, which the caller treats as no
// resume data.
std::string ReadResumeFile(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0 || size > kMaxResumeFileSize)
    {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside the target and renamed into place, so a crash never leaves half a resume file.
void WriteWholeFile(const std::string& path, const std::vector<char>& data)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // If the temporary file cannot be opened, nothing is written and the old resume file
        // stays.
        if (!out)
        {
            return;
        }
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // A failed write leaves the stream bad, so flush fails as well and the partial temporary
        // is removed.
        if (!out.flush())
        {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    // If the rename fails, the temporary is dropped and any previous resume file is kept.
    if (ec)
    {
        fs::remove(temporary, ec);
    }
}

} // namespace

CTorrentEngine::CTorrentEngine(int listenPortFirst, int listenPortLast)
{
    try
    {
        lt::settings_pack pack;
        // Only status, error and storage alerts are queued; PumpAlerts drains them.
        pack.set_int(lt::settings_pack::alert_mask,
                     lt::alert_category::status | lt::alert_category::error | lt::alert_category::storage);
        // Nothing reaches out on its own: no DHT, no local discovery broadcasts, no router mapping.
        pack.set_bool(lt::settings_pack::enable_dht, false);
        pack.set_bool(lt::settings_pack::enable_lsd, false);
        pack.set_bool(lt::settings_pack::enable_upnp, false);
        pack.set_bool(lt::settings_pack::enable_natpmp, false);
        // A range that is taken must not quietly become a port the system picks.
        pack.set_bool(lt::settings_pack::listen_system_port_fallback, false);
        m_session = std::make_unique<lt::session>(lt::session_params(std::move(pack)));
        // ApplyListenPorts goes through ApplySettings, which takes m_mutex; the constructor holds
        // no lock here, so there is no self-deadlock.
        ApplyListenPorts(listenPortFirst, listenPortLast);
    }
    catch (...)
    {
        // Any throw, including one from the session constructor, leaves the engine without a
        // session.
        m_session.reset();
    }
    // Starts the first period for PumpAlerts' periodic resume saves.
    m_lastPeriodicSave = std::chrono::steady_clock::now();
}

CTorrentEngine::~CTorrentEngine()
{
    if (!m_session)
    {
        return;
    }
    try
    {
        std::lock_guard lock(m_mutex);
        // Transfers stop first so that the resume data written next is the final word.
        m_session->pause();
        // This waits up to five seconds for save alerts while holding the lock.
        SaveAllResumeData();
    }
    catch (...)
    {
    }
    // The session is destroyed outside the try, so this happens even when saving threw.
    m_session.reset();
}

bool CTorrentEngine::WasDuplicate()
{
    std::lock_guard lock(m_mutex);
    return m_wasDuplicate;
}

void CTorrentEngine::ApplySettings(const lt::settings_pack& pack)
{
    std::lock_guard lock(m_mutex);
    if (!m_session)
    {
        return;
    }
    try
    {
        m_session->apply_settings(pack);
    }
    catch (...)
    {
    }
}

void CTorrentEngine::ApplyListenPorts(int first, int last)
{
    // For example, (0, 70000) becomes 1..65535, and (6890, 6881) becomes 6890..6890 because last
    // is raised to first.
    first = std::clamp(first, 1, 65535);
    last = std::clamp(last, first, 65535);
    const std::string port = std::to_string(first);
    lt::settings_pack pack;
    // Listens on every IPv4 and IPv6 interface at the first port of the range.
    pack.set_str(lt::settings_pack::listen_interfaces, "0.0.0.0:" + port + ",[::]:" + port);
    // A taken port moves the listener one up, at most to the end of the range.
    pack.set_int(lt::settings_pack::max_retry_port_bind, last - first);
    ApplySettings(pack);
}

void CTorrentEngine::SetListenPorts(int first, int last)
{
    ApplyListenPorts(first, last);
}

void CTorrentEngine::SetSavePath(const char* folder)
{
    std::lock_guard lock(m_mutex);
    // A null folder clears the path, and AddTorrent adds nothing while it is empty. Torrents
    // already held keep their own save path.
    m_savePath = folder != nullptr ? folder : "";
}

void CTorrentEngine::SetUploadRateLimit(int bytesPerSecond)
{
    lt::settings_pack pack;
    // A negative rate becomes 0, which the session takes as unlimited.
    pack.set_int(lt::settings_pack::upload_rate_limit, std::max(bytesPerSecond, 0));
    ApplySettings(pack);
}

void CTorrentEngine::SetDownloadRateLimit(int bytesPerSecond)
{
    lt::settings_pack pack;
    pack.set_int(lt::settings_pack::download_rate_limit, std::max(bytesPerSecond, 0));
    ApplySettings(pack);
}

void CTorrentEngine::SetMaxUploads(int count)
{
    lt::settings_pack pack;
    // Zero or less becomes -1, unlimited unchoke slots.
    pack.set_int(lt::settings_pack::unchoke_slots_limit, count > 0 ? count : -1);
    ApplySettings(pack);
}

void CTorrentEngine::SetMaxConnections(int count)
{
    // The session has no "unlimited"; it caps any figure at what the open-file limit allows.
    lt::settings_pack pack;
    pack.set_int(lt::settings_pack::connections_limit, count > 0 ? count : std::numeric_limits<int>::max());
    ApplySettings(pack);
}

void CTorrentEngine::SetProxy(const char* host, int port, int socks5, const char* user, const char* password)
{
    const std::string hostText = host != nullptr ? host : "";
    const std::string userText = user != nullptr ? user : "";
    lt::settings_pack pack;
    // A missing host or an out-of-range port turns the proxy off; the other proxy fields are then
    // left as they were.
    if (hostText.empty() || port <= 0 || port > 65535)
    {
        pack.set_int(lt::settings_pack::proxy_type, lt::settings_pack::none);
    }
    else
    {
        // A non-empty user name selects the login variant; the password may be empty.
        const bool withLogin = !userText.empty();
        if (socks5 != 0)
        {
            pack.set_int(lt::settings_pack::proxy_type,
                         withLogin ? lt::settings_pack::socks5_pw : lt::settings_pack::socks5);
        }
        else
        {
            pack.set_int(lt::settings_pack::proxy_type,
                         withLogin ? lt::settings_pack::http_pw : lt::settings_pack::http);
        }
        pack.set_str(lt::settings_pack::proxy_hostname, hostText);
        pack.set_int(lt::settings_pack::proxy_port, port);
        pack.set_str(lt::settings_pack::proxy_username, userText);
        pack.set_str(lt::settings_pack::proxy_password, password != nullptr ? password : "");
    }
    ApplySettings(pack);
}

void CTorrentEngine::EnableDht(bool enable)
{
    lt::settings_pack pack;
    // This can turn the DHT back on after the constructor switched it off.
    pack.set_bool(lt::settings_pack::enable_dht, enable);
    ApplySettings(pack);
}

std::string CTorrentEngine::ResumeFilePath(const std::string& folder, const lt::sha1_hash& hash)
{
    // For example, folder "downloads" gives "downloads/<hash text>.resume"; the file name depends
    // only on the hash.
    return (fs::path(folder) / (InfoHashText(hash) + kResumeExtension)).string();
}

std::optional<CTorrentEngine::CResolvedKey> CTorrentEngine::Resolve(const char* key, int keyIsHash)
{
    if (key == nullptr || *key == '\0' || !m_session)
    {
        return std::nullopt;
    }
    CResolvedKey resolved;
    if (keyIsHash != 0)
    {
        // A hash key that does not parse resolves to nothing.
        if (!ParseInfoHashText(key, resolved.hash))
        {
            return std::nullopt;
        }
    }
    else
    {
        lt::error_code ec;
        // Any other key is read as a .torrent file path; a read or parse error resolves to
        // nothing.
        auto info = std::make_shared<lt::torrent_info>(std::string(key), ec);
        if (ec)
        {
            return std::nullopt;
        }
        resolved.hash = info->info_hashes().get_best();
        resolved.fileInfo = info;
        // fileInfo stays the file's own info, which is used for adding; info is replaced below by
        // the session's copy when the torrent is held.
        resolved.info = info;
    }
    resolved.handle = m_session->find_torrent(resolved.hash);
    if (resolved.Held())
    {
        if (auto held = resolved.handle.torrent_file())
        {
            resolved.info = std::move(held);
        }
    }
    else if (keyIsHash != 0)
    {
        // A bare hash names nothing once the session has let the torrent go.
        return std::nullopt;
    }
    return resolved;
}

void CTorrentEngine::RequestResumeData(const lt::torrent_handle& handle, const lt::sha1_hash& hash)
{
    // only_if_modified makes an unchanged torrent answer with a failure alert instead of data, and
    // HandleAlert's failure branch then clears its pending entry.
    handle.save_resume_data(lt::torrent_handle::flush_disk_cache | lt::torrent_handle::only_if_modified);
    // The pending set lets SaveAllResumeData tell when every requested save has been answered.
    m_pendingResumeSaves.insert(hash);
}

void CTorrentEngine::HandleAlert(lt::alert* alert)
{
    if (auto* saved = lt::alert_cast<lt::save_resume_data_alert>(alert))
    {
        const lt::sha1_hash hash = saved->params.info_hashes.get_best();
        m_pendingResumeSaves.erase(hash);
        // Data that arrives after the torrent was removed must not bring its resume file back.
        if (m_session->find_torrent(hash).is_valid())
        {
            // The file goes to the save path carried in the params, not m_savePath, so a later
            // SetSavePath does not move it.
            WriteWholeFile(ResumeFilePath(saved->params.save_path, hash),
                           lt::write_resume_data_buf(saved->params));
        }
    }
    else if (auto* failed = lt::alert_cast<lt::save_resume_data_failed_alert>(alert))
    {
        m_pendingResumeSaves.erase(failed->handle.info_hashes().get_best());
    }
    else if (auto* finished = lt::alert_cast<lt::torrent_finished_alert>(alert))
    {
        // A finished torrent has its resume data requested at once instead of at the next periodic
        // round.
        RequestResumeData(finished->handle, finished->handle.info_hashes().get_best());
    }
}

void CTorrentEngine::PumpAlerts()
{
    std::vector<lt::alert*> alerts;
    // Popped alert pointers are valid only until the next pop, so each one is handled here before
    // returning.
    m_session->pop_alerts(&alerts);
    for (lt::alert* alert : alerts)
    {
        HandleAlert(alert);
    }
    const auto now = std::chrono::steady_clock::now();
    // This runs at most once per 60 seconds, and only when some call pumps alerts; torrents with
    // no unsaved changes are skipped.
    if (now - m_lastPeriodicSave >= kPeriodicSaveInterval)
    {
        m_lastPeriodicSave = now;
        for (const lt::torrent_handle& handle : m_session->get_torrents())
        {
            if (handle.need_save_resume_data())
            {
                RequestResumeData(handle, handle.info_hashes().get_best());
            }
        }
    }
}

void CTorrentEngine::SaveAllResumeData()
{
    // Clearing first means the wait below covers only the requests made here.
    m_pendingResumeSaves.clear();
    for (const lt::torrent_handle& handle : m_session->get_torrents())
    {
        RequestResumeData(handle, handle.info_hashes().get_best());
    }
    const auto deadline = std::chrono::steady_clock::now() + kShutdownSaveWait;
    // Ends when every request is answered or five seconds pass, with each wait lasting up to 200
    // ms.
    while (!m_pendingResumeSaves.empty() && std::chrono::steady_clock::now() < deadline)
    {
        if (m_session->wait_for_alert(std::chrono::milliseconds(200)) != nullptr)
        {
            PumpAlerts();
        }
    }
}

bool CTorrentEngine::AddTorrent(const char* key, int keyIsHash)
{
    std::lock_guard lock(m_mutex);
    // Reset on each call, so WasDuplicate reports only the latest AddTorrent.
    m_wasDuplicate = false;
    try
    {
        if (!m_session)
        {
            return false;
        }
        PumpAlerts();
        auto resolved = Resolve(key, keyIsHash);
        if (!resolved)
        {
            return false;
        }
        if (resolved->Held())
        {
            // A torrent held paused (loaded from the torrent folder, or stopped) is taken up again;
            // only one that is already running counts as a duplicate.
            if (resolved->handle.flags() & lt::torrent_flags::paused)
            {
                // Clearing auto_managed stops the session's queue from pausing the torrent again.
                resolved->handle.unset_flags(lt::torrent_flags::auto_managed);
                resolved->handle.resume();
                return true;
            }
            m_wasDuplicate = true;
            return false;
        }
        // A bare hash of a torrent the session does not hold never reaches this point, because
        // Resolve returned nothing for it.
        if (!resolved->fileInfo || m_savePath.empty())
        {
            return false;
        }

        lt::add_torrent_params params;
        const std::string resume = ReadResumeFile(ResumeFilePath(m_savePath, resolved->hash));
        if (!resume.empty())
        {
            lt::error_code ec;
            lt::add_torrent_params fromResume =
                lt::read_resume_data({resume.data(), static_cast<std::ptrdiff_t>(resume.size())}, ec);
            // Resume data for a different hash is ignored, and the torrent starts without it.
            if (!ec && fromResume.info_hashes.get_best() == resolved->hash)
            {
                params = std::move(fromResume);
            }
        }
        // The file's info and the current save folder override whatever the resume data held.
        params.ti = resolved->fileInfo;
        params.save_path = m_savePath;
        // Started at once and paused only on request: the session's queue must not override either.
        params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
        lt::error_code ec;
        lt::torrent_handle handle = m_session->add_torrent(std::move(params), ec);
        if (ec || !handle.is_valid())
        {
            // Only a duplicate-torrent error sets the flag; any other error leaves it false.
            m_wasDuplicate = ec == lt::errors::duplicate_torrent;
            return false;
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CTorrentEngine::WithHeldTorrent(const char* key, int keyIsHash,
                                     const std::function<void(CResolvedKey&)>& action)
{
    std::lock_guard lock(m_mutex);
    try
    {
        if (!m_session)
        {
            return false;
        }
        PumpAlerts();
        auto resolved = Resolve(key, keyIsHash);
        if (!resolved || !resolved->Held())
        {
            return false;
        }
        // The action runs under m_mutex, after the alerts are pumped, and only for a torrent the
        // session holds; anything it throws becomes false.
        action(*resolved);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CTorrentEngine::RemoveTorrent(const char* key, int keyIsHash)
{
    return WithHeldTorrent(key, keyIsHash, [this](CResolvedKey& resolved) {
        // The save path is read before removal, because the resume file lives in the torrent's own
        // folder, which may differ from m_savePath.
        const std::string savePath = resolved.handle.status(lt::torrent_handle::query_save_path).save_path;
        m_session->remove_torrent(resolved.handle);
        // Dropping the pending entry keeps shutdown from waiting on it, and HandleAlert writes
        // nothing for a torrent that is gone.
        m_pendingResumeSaves.erase(resolved.hash);
        std::error_code ignored;
        fs::remove(ResumeFilePath(savePath, resolved.hash), ignored);
    });
}

bool CTorrentEngine::ResumeTorrent(const char* key, int keyIsHash)
{
    return WithHeldTorrent(key, keyIsHash, [](CResolvedKey& resolved) {
        // As in AddTorrent, clearing auto_managed keeps the queue from overriding the resume.
        resolved.handle.unset_flags(lt::torrent_flags::auto_managed);
        resolved.handle.resume();
    });
}

bool CTorrentEngine::PauseTorrent(const char* key, int keyIsHash)
{
    return WithHeldTorrent(key, keyIsHash, [this](CResolvedKey& resolved) {
        resolved.handle.unset_flags(lt::torrent_flags::auto_managed);
        resolved.handle.pause();
        // A stopped torrent's progress is kept at once: it may stay stopped until the
        // program ends.
        RequestResumeData(resolved.handle, resolved.hash);
    });
}
