/*
 * Runs one piece of work at most once, either on its own thread or on the thread that calls
 * Finish. Both go through Take, which moves the state from Open to Taken under the mutex, so one
 * caller wins. Done then wakes whoever waits in Finish or Cancel.
 */
#include "WorkAhead.h"

namespace platform {

WorkAhead::WorkAhead(std::function<void()> work) : m_work(std::move(work)) {}

WorkAhead::~WorkAhead()
{
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void WorkAhead::Start(std::function<bool()> mayBegin)
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this, mayBegin = std::move(mayBegin)] {
        // mayBegin runs before Take: while it waits the state is still Open, so Finish can do the
        // work itself.
        if (mayBegin && !mayBegin())
            return;
        if (!Take())
            return;
        m_work();
        Done();
    });
}

bool WorkAhead::Take()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Open)
        return false;
    m_state = State::Taken;
    return true;
}

void WorkAhead::Done()
{
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Done;
    }
    m_done.notify_all();
}

void WorkAhead::Finish()
{
    if (Take()) {
        m_work();
        Done();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_state != State::Taken; });
}

bool WorkAhead::Cancel()
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Open || m_state == State::Left) {
        m_state = State::Left;
        return false;
    }
    m_done.wait(lock, [this] { return m_state == State::Done; });
    return true;
}

} // namespace platform
