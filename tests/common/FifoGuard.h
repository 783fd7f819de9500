#pragma once
// A FIFO for tests of code that must never wait on one. From the deadline on, the guard
// looks again and again (by the FIFO's inode, wherever it has been renamed to) whether
// anything has it open or waits in its open; when so, it says so (Fired) and opens the
// FIFO's both ends itself, draining what is written: whatever waits to open, read or write
// it gets through, so that a regression fails the test rather than hanging it. A FIFO that
// nothing opens never fires, however long the test takes.
#include <chrono>
#include <condition_variable>
#include <cerrno>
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

    // Did something have the FIFO open, or wait to open it, at or after the deadline?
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
        std::signal(SIGPIPE, SIG_IGN); // a writer let through gets EPIPE when the guard lets go
        const std::string self = "/proc/self/fd/" + std::to_string(m_inode);
        while (!m_done) {
            hold.unlock();
            const int drain = OpenWhenAnotherHasIt(self);
            hold.lock();
            if (drain >= 0) {
                m_fired = true;
                hold.unlock();
                LetThrough(drain);
                hold.lock();
            }
            m_wake.wait_for(hold, std::chrono::milliseconds(10), [this] { return m_done; });
        }
    }

    // When another has the FIFO open or waits in its open: both ends of it, open (else -1).
    // A reader, also one that waits in its open for a writer, lets an open to write that
    // does not wait succeed (else ENXIO); a writer, also one that waits for a reader, makes
    // a read that does not wait find no data yet (EAGAIN) instead of the end. Both ends are
    // open before the look ends, so that what it let through finds the other end there.
    static int OpenWhenAnotherHasIt(const std::string& self)
    {
        int look = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        bool another = look >= 0;
        if (!another) {
            look = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (look < 0)
                return -1;
            char c;
            const ssize_t n = ::read(look, &c, 1);
            another = n > 0 || (n < 0 && errno == EAGAIN);
        }
        const int both = another ? ::open(self.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
        ::close(look);
        return both;
    }

    // Drains for a while: whatever waits on the FIFO gets through; then a reader let
    // through sees the end of the file.
    static void LetThrough(int fd)
    {
        char buf[4096];
        for (int i = 0; i < 20; ++i) {
            while (::read(fd, buf, sizeof buf) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    }

    int m_inode = -1;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};
