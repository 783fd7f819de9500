/*
 * Starts socat to join two pseudo-terminals, linked under a fresh temporary directory, and moves
 * bytes through the peer end for a test. The constructor waits until both links open; if that
 * fails, m_peer stays -1, which is what ok() looks at. Both descriptors are non-blocking, so the
 * transfer loops try first, then wait in poll for at most 50 ms at a time, each under its own
 * steady-clock deadline. The destructor ends socat before it closes the descriptors and removes
 * the directory.
 */
#include "PtyPair.h"

#include "CString.h"
#include "Registry.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int OpenRaw(const std::string& path)
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_CLOEXEC keeps
    // the descriptor out of programs started later.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

int MsLeft(Clock::time_point deadline)
{
    // The cast drops fractions, so 0.4 ms left counts as 0. A passed deadline gives 0 too, because
    // poll takes a negative timeout as no limit.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : int(ms);
}

} // namespace

PtyPair::PtyPair()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/wdl-pty-XXXXXX";
    if (!::mkdtemp(tmpl))
        return;
    m_dir = tmpl;
    m_device = m_dir + "/device";
    const std::string peer = m_dir + "/peer";
    std::string a = "pty,raw,echo=0,link=" + m_device;
    std::string b = "pty,raw,echo=0,link=" + peer;
    const char* argv[] = {"socat", a.c_str(), b.c_str(), nullptr};
    // socat writes nowhere the test's runner reads: a socat that outlived a test that died
    // would otherwise hold the runner's output pipe open, and the runner would wait for it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = ::posix_spawnp(&pid, "socat", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    // Set only once socat has started: the destructor, Stall and Resume test it, since kill with
    // -1 would signal every process it may.
    m_pid = pid;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (std::filesystem::exists(m_device) && std::filesystem::exists(peer)) {
            m_keepDevice = OpenRaw(m_device);
            m_peer = OpenRaw(peer);
            if (m_peer >= 0 && m_keepDevice >= 0)
                return;
            // One end not there yet: both again on the next try.
            for (int* fd : {&m_keepDevice, &m_peer})
                if (*fd >= 0) {
                    ::close(*fd);
                    *fd = -1;
                }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PtyPair::~PtyPair()
{
    if (m_pid > 0) {
        // socat is told to end while both ends are still open, so that the signal finds it
        // waiting, not half-way through the end it starts by itself when an end closes.
        // One that does not end within two seconds is killed.
        Resume();
        ::kill(m_pid, SIGTERM);
        const auto until = Clock::now() + std::chrono::seconds(2);
        // Zero means socat still runs; once it has ended, this call reaps it.
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (Clock::now() > until) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (m_peer >= 0)
        ::close(m_peer);
    if (m_keepDevice >= 0)
        ::close(m_keepDevice);
    if (!m_dir.empty()) {
        std::error_code ec;
        // With an error code, a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
}

void PtyPair::Stall() const
{
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

// The destructor needs this as well: a socat stopped by Stall would not act on SIGTERM until
// continued.
void PtyPair::Resume() const
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

void PtyPair::UsePort(int comNumber) const
{
    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform\\Ports",
                             CString::FromUtf8("COM" + std::to_string(comNumber)),
                             CString::FromUtf8(m_device));
}

void PtyPair::Write(const std::string& bytes) const
{
    size_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (done < bytes.size() && Clock::now() < deadline) {
        // The terminal may take only a part: after 100 of 300 bytes, the next try starts at offset
        // 100.
        ssize_t n = ::write(m_peer, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        pollfd p{m_peer, POLLOUT, 0};
        ::poll(&p, 1, 50);
    }
}

std::string PtyPair::Read(size_t count, int timeoutMs) const
{
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (got.size() < count) {
        // Never takes more than is still wanted, so bytes beyond count stay for the next read.
        ssize_t n = ::read(m_peer, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) {
            got.append(buf, size_t(n));
            continue;
        }
        // The deadline is checked only when nothing is waiting, so a timeout of 0 still collects
        // bytes already there.
        int left = MsLeft(deadline);
        if (left == 0)
            break;
        pollfd p{m_peer, POLLIN, 0};
        ::poll(&p, 1, std::min(left, 50));
    }
    return got;
}

std::string PtyPair::ReadUntilQuiet(int quietMs, int timeoutMs) const
{
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
    char buf[4096];
    while (Clock::now() < deadline && Clock::now() < quietUntil) {
        ssize_t n = ::read(m_peer, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, size_t(n));
            // Each arrival restarts the quiet time: with quietMs 200 and bytes at 0 and 150 ms,
            // reading ends at about 350 ms.
            quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
            continue;
        }
        pollfd p{m_peer, POLLIN, 0};
        ::poll(&p, 1, std::min(MsLeft(quietUntil), 50));
    }
    return got;
}
