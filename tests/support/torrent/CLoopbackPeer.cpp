/*
 * Runs a libtorrent session bound to a loopback port and keeps a handle for each torrent added to
 * it, so that Dial can point every one of them at a single peer port. Add and AddBencoded both
 * build a torrent_info and pass it to AddInfo, which starts it. Dial reaches only the torrents
 * already added, so it has to be called after them.
 */
#include "tests/support/torrent/CLoopbackPeer.h"

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/settings_pack.hpp>

#include <cstdint>
#include <utility>

namespace quenlark::test
{

CLoopbackPeer::CLoopbackPeer()
{
    lt::settings_pack pack;
    // Port 0 lets the system pick a free port, which ListenPort then reports.
    pack.set_str(lt::settings_pack::listen_interfaces, "127.0.0.1:0");
    pack.set_bool(lt::settings_pack::enable_dht, false);
    pack.set_bool(lt::settings_pack::enable_lsd, false);
    pack.set_bool(lt::settings_pack::enable_upnp, false);
    pack.set_bool(lt::settings_pack::enable_natpmp, false);
    m_session = std::make_unique<lt::session>(lt::session_params(std::move(pack)));
}

void CLoopbackPeer::Add(const std::string& torrentPath, const std::string& folder, bool seed)
{
    AddInfo(std::make_shared<lt::torrent_info>(torrentPath), folder, seed);
}

void CLoopbackPeer::AddBencoded(const std::string& bencoded, const std::string& folder, bool seed)
{
    AddInfo(std::make_shared<lt::torrent_info>(bencoded, lt::from_span), folder, seed);
}

void CLoopbackPeer::AddInfo(std::shared_ptr<lt::torrent_info> info, const std::string& folder, bool seed)
{
    lt::add_torrent_params params;
    params.ti = std::move(info);
    params.save_path = folder;
    // Clearing paused and auto_managed starts the torrent at once and keeps the session's queueing
    // from pausing it.
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    if (seed)
        params.flags |= lt::torrent_flags::seed_mode;
    m_handles.push_back(m_session->add_torrent(std::move(params)));
}

void CLoopbackPeer::Dial(int port)
{
    for (lt::torrent_handle& handle : m_handles)
        handle.connect_peer({boost::asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
}

} // namespace quenlark::test
