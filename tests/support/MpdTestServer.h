#pragma once

// An MPD server of the test's own (Debian's mpd program), its files in a temporary folder: a unix
// socket there and, when asked, a loopback TCP port; its music folder is the test's. Stopped with
// the object. Tests skip when the program is not installed.

#include "downloads/CMpdMediaLibrary.h"
#include "foundation/system/CSysProcess.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace quenlark::test
{

inline bool MpdInstalled()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/mpd").c_str(), X_OK) == 0)
            return true;
    return false;
}

// A tiny valid WAV file, so that the server's scan takes it into its library; its folders are made.
inline bool WriteWave(const std::string& path)
{
    const std::uint32_t dataSize = 1600;
    std::string bytes = "RIFF";
    auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    auto put16 = [&bytes](std::uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(8000);  // samples per second
    put32(16000); // bytes per second
    put16(2);
    put16(16);
    bytes += "data";
    put32(dataSize);
    bytes.append(dataSize, '\0');
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

class MpdTestServer
{
public:
    // `music`: the server's music folder (an absolute path without symbolic links); empty: "music"
    // in `dir`. The server's own files ("playlists/", the log) go to `dir`.
    MpdTestServer(const TempDir& dir, std::string music = {}, bool tcp = false)
        : m_dir(dir), m_socket(dir.File("mpd.sock")), m_port(tcp ? FreeLoopbackPort() : 0)
    {
        if (music.empty())
            music = dir.File("music");
        std::ostringstream conf;
        conf << "music_directory \"" << music << "\"\n"
             << "playlist_directory \"" << dir.File("playlists") << "\"\n"
             << "db_file \"" << dir.File("database") << "\"\n"
             << "log_file \"" << dir.File("mpd.log") << "\"\n"
             << "bind_to_address \"" << m_socket << "\"\n";
        if (m_port > 0)
            conf << "bind_to_address \"127.0.0.1\"\nport \"" << m_port << "\"\n";
        conf << "zeroconf_enabled \"no\"\n"
             << "audio_output {\n  type \"null\"\n  name \"silence\"\n}\n";
        std::filesystem::create_directories(dir.File("playlists"));
        m_process = LaunchDetached({"mpd", "--no-daemon", dir.Write("mpd.conf", conf.str())});
    }
    ~MpdTestServer()
    {
        if (m_process <= 0)
            return;
        KillProcess(m_process);
        for (int i = 0; i < 200 && IsProcessRunning(m_process); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MpdTestServer(const MpdTestServer&) = delete;
    MpdTestServer& operator=(const MpdTestServer&) = delete;

    // Until both the socket and the TCP port (when asked for) answer, and the first scan has ended.
    bool WaitUntilAnswering() const
    {
        for (int i = 0; i < 200 && m_process > 0; ++i)
        {
            if (CMpdMediaLibrary(m_socket, 0).Open() &&
                (m_port <= 0 || CMpdMediaLibrary("127.0.0.1", static_cast<unsigned>(m_port)).Open()) &&
                std::filesystem::exists(m_dir.File("database")))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    const std::string& Socket() const { return m_socket; }
    int Port() const { return m_port; }
    std::string Playlist() const { return ReadFileText(m_dir.File("playlists/Quenlark.m3u")); }
    std::string Log() const { return ReadFileText(m_dir.File("mpd.log")); }

private:
    const TempDir& m_dir;
    std::string m_socket;
    int m_port;
    pid_t m_process = 0;
};

} // namespace quenlark::test
