#pragma once
// Work of the start begun ahead on a thread of its own, which the step that needs it may
// also do itself: whoever comes to it first does it, once, and the other waits for its
// end (the step) or leaves it (the thread). A thread that the machine is slow to run
// then never makes the step wait longer than doing the work itself would.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkAhead {
public:
    explicit WorkAhead(std::function<void()> work);
    // Leaves work not yet begun (Cancel) and ends the thread.
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Starts the thread (once). It first calls mayBegin, if given, which may wait and
    // says whether the work may be done at all; then it does the work unless it was
    // taken or left meanwhile.
    void Start(std::function<bool()> mayBegin = {});
    // Does the work on the calling thread unless it was taken already, then waits for
    // its end. After Finish the work is done (by whichever thread), unless it was left.
    void Finish();
    // The work is not to be done any more: not begun, it never will be; begun, its end
    // is waited for. True when it was done.
    bool Cancel();

private:
    bool Take(); // true when the caller is the one to do the work
    void Done();

    enum class State { Open, Taken, Done, Left };
    std::function<void()> m_work;
    std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::Open;
    std::thread m_thread;
};

} // namespace platform
