#pragma once

// The other end of a test's transfers: a plain libtorrent session on 127.0.0.1, with DHT, local
// peer discovery, UPnP and NAT-PMP off, that seeds or joins torrents and dials the engine itself.

#include <libtorrent/session.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quenlark::test
{

class CLoopbackPeer
{
public:
    CLoopbackPeer();

    // Seeds the payload under `folder` (checked as complete without hashing) or, with `seed`
    // false, joins with nothing to offer. The torrent comes from a .torrent file or as its bytes.
    void Add(const std::string& torrentPath, const std::string& folder, bool seed = true);
    void AddBencoded(const std::string& bencoded, const std::string& folder, bool seed = true);

    // Connects every torrent of the session to a peer listening on 127.0.0.1:port.
    void Dial(int port);

    int ListenPort() const { return m_session->listen_port(); }

private:
    void AddInfo(std::shared_ptr<lt::torrent_info> info, const std::string& folder, bool seed);

    std::unique_ptr<lt::session> m_session;
    std::vector<lt::torrent_handle> m_handles;
};

} // namespace quenlark::test
