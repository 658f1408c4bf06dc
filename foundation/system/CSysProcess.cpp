/*
 * Starts children with posix_spawnp through one helper, Spawn, which returns 0 on any failure. A
 * child the caller does not wait for goes to a detached thread that waits on that id alone.
 * CSysProcess adds a pipe to one standard stream and a state that Launch and Terminate advance.
 * The free functions read /proc to test, kill or find processes.
 */
#include "foundation/system/CSysProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace
{

// Closes a descriptor once, when the holder goes.
class ScopedFd
{
public:
    // -1 means nothing is held. Release gives up ownership, so the destructor leaves that
    // descriptor open.
    explicit ScopedFd(int fd = -1) : m_fd(fd) {}
    ~ScopedFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int Get() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool WaitForChild(pid_t processId)
{
    int status = 0;
    // Retries a wait cut short by a signal; any other error, such as no such child, gives false.
    while (waitpid(processId, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// A waiter thread per child: simple, and it reaps exactly its own child, so nothing else in the
// process (a toolkit's own child watch) loses an exit status to a catch-all waitpid(-1).
void ReapInBackground(pid_t processId)
{
    try
    {
        std::thread([processId] { WaitForChild(processId); }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the child stays a zombie until this process ends.
    }
}

// Starts the child with `stdinFd` / `stdoutFd` in place of its standard streams (-1 keeps ours).
// Every descriptor of ours is close-on-exec, so the child gets only the three standard streams.
pid_t Spawn(const std::vector<std::string>& arguments, int stdinFd, int stdoutFd)
{
    if (arguments.empty() || arguments[0].empty())
        return 0;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    // Any failed setup step leaves ready false, so posix_spawnp is skipped and 0 is returned after
    // the cleanup below.
    bool ready = true;
    if (stdinFd >= 0)
        ready = ready && posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO) == 0;
    if (stdoutFd >= 0)
        ready = ready && posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO) == 0;
    // The child starts with default signal handling and nothing blocked, whatever this process
    // ignores (an ignored SIGPIPE would otherwise be inherited).
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ready = ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t processId = 0;
    if (ready && posix_spawnp(&processId, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        processId = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return processId;
}

int OpenDevNull(int flags)
{
    return open("/dev/null", flags | O_CLOEXEC);
}

std::string BaseName(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable name of a process: the target of its exe link, or, when that cannot be read
// (another user's process), the first word of its command line.
std::string ExecutableName(const std::string& processDir)
{
    char target[4096];
    // readlink adds no terminating NUL, so the text is built from the returned length.
    const ssize_t length = readlink((processDir + "/exe").c_str(), target, sizeof(target) - 1);
    if (length > 0)
    {
        std::string path(target, static_cast<std::size_t>(length));
        const std::string deleted = " (deleted)";
        // The kernel appends " (deleted)" when the executable was removed or replaced after start;
        // stripping it keeps the name comparable.
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return BaseName(path);
    }
    std::ifstream commandLine(processDir + "/cmdline", std::ios::binary);
    std::string first;
    // cmdline holds NUL-separated arguments, so this reads argument 0, which BaseName reduces to
    // its last path component.
    std::getline(commandLine, first, '\0');
    return BaseName(first);
}

} // namespace

CSysProcess::CSysProcess(const CUtf8String& program, std::vector<std::string> arguments)
    : m_commandLine(program), m_arguments(std::move(arguments)), m_processId(0), m_pipe(-1),
      m_state(kStateNew), m_startTime(0), m_reaped(false)
{
}

CSysProcess::~CSysProcess()
{
    if (m_pipe >= 0)
        close(m_pipe);
    if (m_processId > 0 && !m_reaped)
        ReapInBackground(m_processId);
}

int CSysProcess::Launch(const char* mode)
{
    // Refuses a second launch and any mode other than exactly "r" or "w".
    if (m_processId > 0 || !mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "w") != 0))
        return -1;
    const bool reading = mode[0] == 'r';
    int ends[2];
    // Both ends are close-on-exec, so the child keeps only the end that Spawn duplicates onto its
    // standard stream.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    ScopedFd readEnd(ends[0]);
    ScopedFd writeEnd(ends[1]);

    std::vector<std::string> arguments;
    arguments.reserve(m_arguments.size() + 1);
    arguments.emplace_back(m_commandLine.GetString());
    arguments.insert(arguments.end(), m_arguments.begin(), m_arguments.end());
    // For reading, the child writes its standard output into writeEnd and this side keeps readEnd;
    // writing is the reverse.
    const pid_t processId =
        reading ? Spawn(arguments, -1, writeEnd.Get()) : Spawn(arguments, readEnd.Get(), -1);
    if (processId <= 0)
        return -1;
    m_processId = processId;
    m_state = kStateRunning;
    m_startTime = std::time(nullptr);
    // Release keeps the returned end, and the other ScopedFd closes this process's copy on return.
    // In mode "r", reads then see end of input once the child closes its output. On spawn failure
    // both ends close.
    m_pipe = reading ? readEnd.Release() : writeEnd.Release();
    return m_pipe;
}

bool CSysProcess::Terminate()
{
    if (m_processId <= 0)
        return false;
    if (m_reaped)
        return true;
    int status = 0;
    pid_t result;
    // A non-blocking check: the result is the child's id when it has already exited, and 0 while
    // it runs.
    while ((result = waitpid(m_processId, &status, WNOHANG)) < 0 && errno == EINTR)
    {
    }
    if (result == m_processId)
    {
        m_state = kStateEnded;
    }
    else
    {
        // Any result other than the child's id, an error included, leads here. The blocking wait
        // after SIGKILL reaps the child so it leaves no zombie.
        kill(m_processId, SIGKILL);
        WaitForChild(m_processId);
        m_state = kStateKilled;
    }
    m_reaped = true;
    return true;
}

pid_t LaunchDetached(const std::vector<std::string>& arguments)
{
    ScopedFd devNull(OpenDevNull(O_RDONLY));
    // When /dev/null cannot be opened the descriptor is -1, and the child keeps this process's
    // standard input. The parent's copy closes when devNull goes.
    const pid_t processId = Spawn(arguments, devNull.Get(), -1);
    if (processId <= 0)
        return 0;
    ReapInBackground(processId);
    return processId;
}

bool SpawnProcess(const std::vector<std::string>& arguments, bool wait)
{
    const pid_t processId = Spawn(arguments, -1, -1);
    if (processId <= 0)
        return false;
    if (wait)
        return WaitForChild(processId);
    ReapInBackground(processId);
    return true;
}

int ReadPipeLine(char* buffer, int size, int fd)
{
    if (!buffer || size <= 0)
        return -1;
    int count = 0;
    // Stops one byte short of size to leave room for the NUL. Example: size 4 with input "abcdef"
    // and LF stores "abc" and returns 3; the next call continues at "d".
    while (count < size - 1)
    {
        char byte;
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            buffer[count] = '\0';
            return -1;
        }
        if (got == 0)
            break;
        buffer[count++] = byte;
        if (byte == '\n')
            break;
    }
    buffer[count] = '\0';
    return count;
}

bool IsProcessRunning(pid_t processId)
{
    if (processId <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // "pid (comm) S ...": the name may hold blanks and parentheses, the state follows the last ')'.
    const std::string::size_type close = line.rfind(')');
    // Example: in "42 (a) b) S 1" the last ')' comes before " S", so the state is line[close + 2].
    // A line that ends at the ')' fails the bounds check.
    if (close == std::string::npos || close + 2 >= line.size())
        return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

bool KillProcess(pid_t processId)
{
    if (processId <= 0 || !IsProcessRunning(processId))
        return false;
    // SIGKILL cannot be caught or ignored; a process that ends between the check and kill makes
    // kill fail.
    return kill(processId, SIGKILL) == 0;
}

pid_t FindOtherInstance(const char* name)
{
    if (!name || !*name)
        return 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    const pid_t self = getpid();
    pid_t found = 0;
    while (dirent* entry = readdir(proc))
    {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Skips non-numeric entries such as "self" or ".", where strtol stops before the end, and
        // skips this process.
        if (*end != '\0' || id <= 0 || id == self)
            continue;
        const std::string executable = ExecutableName(std::string("/proc/") + entry->d_name);
        // Stops at the first match in directory order; a zombie with the name is passed over.
        if (!executable.empty() && strcasecmp(executable.c_str(), name) == 0 &&
            IsProcessRunning(static_cast<pid_t>(id)))
        {
            found = static_cast<pid_t>(id);
            break;
        }
    }
    closedir(proc);
    return found;
}
