#include "FakeEngine.h"

#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

using Clock = std::chrono::steady_clock;

Bytes EnginePacket(Bytes body)
{
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = uint16_t(sum + b);
    sum = uint16_t((sum ^ 0xFFFF) + 1);
    body.push_back(uint8_t(sum >> 8));
    body.push_back(uint8_t(sum & 0xFF));
    return body;
}

Bytes EngineAck() { return EnginePacket({0x04, 0xD0, 0x00, 0x00}); }

Bytes DecodePacket(uint8_t codeType, const std::string& label)
{
    Bytes body = {uint8_t(5 + label.size()), 0xF3, 0x00, 0x00, codeType};
    body.insert(body.end(), label.begin(), label.end());
    return EnginePacket(body);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

FakeEngine::FakeEngine(const std::string& folder)
    : m_portPath(folder + "/com3"), m_enginePath(folder + "/engine")
{
    const std::string a = "pty,raw,echo=0,link=" + m_portPath;
    const std::string b = "pty,raw,echo=0,link=" + m_enginePath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"socat", a.c_str(), b.c_str(), nullptr};
    const int rc = posix_spawnp(&m_socat, "socat", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_socat = -1;
        return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!(std::filesystem::exists(m_portPath) && std::filesystem::exists(m_enginePath))) {
        if (Clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_holdFd = open(m_portPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    m_engineFd = open(m_enginePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_engineFd >= 0) {
        termios t {};
        tcgetattr(m_engineFd, &t);
        cfmakeraw(&t);
        tcsetattr(m_engineFd, TCSANOW, &t);
        m_thread = std::thread([this] { Run(); });
    }
}

FakeEngine::~FakeEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_engineFd >= 0)
        close(m_engineFd);
    if (m_holdFd >= 0)
        close(m_holdFd);
    if (m_socat > 0) {
        kill(m_socat, SIGCONT);
        kill(m_socat, SIGTERM);
        waitpid(m_socat, nullptr, 0);
    }
}

void FakeEngine::On(uint8_t opcode, std::vector<Step> steps)
{
    std::lock_guard lock(m_mutex);
    m_script[opcode] = std::move(steps);
}

void FakeEngine::FloodAfter(uint8_t opcode, Bytes packet)
{
    std::lock_guard lock(m_mutex);
    m_floodOpcode = opcode;
    m_floodPacket = std::move(packet);
}

void FakeEngine::StopFlood()
{
    std::lock_guard lock(m_mutex);
    m_floodPacket.clear();
    m_flooding = false;
}

void FakeEngine::StallLink()
{
    if (m_socat > 0)
        kill(m_socat, SIGSTOP);
}

void FakeEngine::ResumeLink()
{
    if (m_socat > 0)
        kill(m_socat, SIGCONT);
}

void FakeEngine::FillOurOutput()
{
    const int flags = fcntl(m_holdFd, F_GETFL);
    fcntl(m_holdFd, F_SETFL, flags | O_NONBLOCK);
    const Bytes zeros(256, 0x00); // skipped by the engine as bytes that start no packet
    while (write(m_holdFd, zeros.data(), zeros.size()) > 0) {
    }
    fcntl(m_holdFd, F_SETFL, flags);
}

Bytes FakeEngine::Received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<Bytes> FakeEngine::Packets()
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}

void FakeEngine::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    m_packets.clear();
}

bool FakeEngine::WaitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_outbox.empty(); });
}

bool FakeEngine::WaitForPackets(size_t n, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_packets.size() >= n; });
}

bool FakeEngine::WaitQueuedAtPort(size_t n, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int queued = 0;
        if (ioctl(m_holdFd, FIONREAD, &queued) == 0 && size_t(queued) >= n)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool FakeEngine::WaitForLast(uint8_t opcode, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return !m_packets.empty() && m_packets.back()[1] == opcode; });
}

void FakeEngine::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_stop)
                return;
            // Scripted answers that are due.
            const auto now = Clock::now();
            for (auto it = m_outbox.begin(); it != m_outbox.end();) {
                if (it->first <= now) {
                    if (write(m_engineFd, it->second.data(), it->second.size()) < 0 && errno != EAGAIN)
                        return;
                    it = m_outbox.erase(it);
                } else {
                    ++it;
                }
            }
            if (m_flooding && !m_floodPacket.empty())
                (void)!write(m_engineFd, m_floodPacket.data(), m_floodPacket.size());
            m_changed.notify_all();
        }
        pollfd p {m_engineFd, POLLIN, 0};
        poll(&p, 1, 2);
        uint8_t buf[512];
        const ssize_t n = read(m_engineFd, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_received.insert(m_received.end(), buf, buf + n);
        m_pending.insert(m_pending.end(), buf, buf + n);
        // Whole packets; the wake byte 0x00 (and anything that starts no packet) is skipped.
        while (!m_pending.empty()) {
            const size_t length = m_pending[0];
            if (length < 4) {
                m_pending.erase(m_pending.begin());
                continue;
            }
            if (m_pending.size() < length + 2)
                break;
            Bytes packet(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length + 2));
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length + 2));
            const uint8_t opcode = packet[1];
            m_packets.push_back(std::move(packet));
            auto script = m_script.find(opcode);
            if (script != m_script.end())
                for (const Step& s : script->second)
                    m_outbox.emplace_back(Clock::now() + std::chrono::milliseconds(s.afterMs), s.bytes);
            if (opcode == m_floodOpcode && !m_floodPacket.empty())
                m_flooding = true;
        }
        m_changed.notify_all();
    }
}
