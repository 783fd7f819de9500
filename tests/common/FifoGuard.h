#pragma once
// A FIFO for tests of code that must never wait on one. Should the test still run when
// the deadline passes, the guard opens the FIFO's both ends itself, again and again (by
// its inode, wherever the FIFO has been renamed to), draining what is written: whatever
// waits to open, read or write it gets through, so that a regression fails the test
// (Fired) rather than hanging it.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoGuard {
public:
    explicit FifoGuard(const std::string& path, std::chrono::seconds deadline = std::chrono::seconds(60))
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + path);
        m_inode = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        m_thread = std::thread([this, deadline] { Watch(deadline); });
    }
    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        ::close(m_inode);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Did something wait on the FIFO until the deadline?
    bool Fired() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_fired;
    }

private:
    void Watch(std::chrono::seconds deadline)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_wake.wait_for(hold, deadline, [this] { return m_done; }))
            return;
        m_fired = true;
        std::signal(SIGPIPE, SIG_IGN); // a writer let through gets EPIPE when the guard lets go
        const std::string self = "/proc/self/fd/" + std::to_string(m_inode);
        while (!m_done) {
            hold.unlock();
            int fd = ::open(self.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            char buf[4096];
            for (int i = 0; i < 20 && fd >= 0; ++i) {
                while (::read(fd, buf, sizeof buf) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd >= 0)
                ::close(fd); // a reader let through sees the end of the file
            hold.lock();
            m_wake.wait_for(hold, std::chrono::milliseconds(10), [this] { return m_done; });
        }
    }

    int m_inode = -1;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};
