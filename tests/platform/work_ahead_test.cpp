// Work begun ahead on a thread of its own, which the step that needs it may do itself.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "WorkAhead.h"

namespace {

// A gate the thread waits at before it may begin (the test opens it when it wants).
struct Gate {
    std::promise<bool> open;
    std::shared_future<bool> opened = open.get_future().share();
    std::function<bool()> MayBegin() { return [f = opened] { return f.get(); }; }
};

} // namespace

TEST(WorkAhead, TheThreadThatComesFirstDoesTheWorkOnceAndTheStepWaitsForItsEnd)
{
    std::atomic<int> runs{0};
    std::atomic<bool> ended{false};
    std::thread::id by;
    std::promise<void> begun, release;
    std::shared_future<void> released = release.get_future().share();
    platform::WorkAhead work([&] {
        by = std::this_thread::get_id();
        ++runs;
        begun.set_value();
        released.wait();
        ended = true;
    });
    work.Start();
    begun.get_future().wait();
    // The step comes while the thread works: it waits for the work's end, it does not redo it.
    auto step = std::async(std::launch::async, [&] {
        work.Finish();
        return ended.load();
    });
    release.set_value();
    EXPECT_TRUE(step.get());
    EXPECT_EQ(runs, 1);
    EXPECT_NE(by, std::this_thread::get_id());
    work.Finish(); // done: nothing more
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(work.Cancel());
}

TEST(WorkAhead, TheStepDoesTheWorkItselfWhenTheThreadHasNotBegunIt)
{
    struct Case {
        const char* what;
        bool gateSays; // what the thread's mayBegin answers once opened
    } cases[] = {{"thread comes later and may begin", true}, {"thread may not begin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> runs{0};
        std::thread::id by;
        Gate gate;
        {
            platform::WorkAhead work([&] {
                by = std::this_thread::get_id();
                ++runs;
            });
            work.Start(gate.MayBegin());
            work.Finish(); // the thread still waits at its gate
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(by, std::this_thread::get_id());
            gate.open.set_value(c.gateSays);
        } // the thread ends: it finds the work taken
        EXPECT_EQ(runs, 1);
    }
}

TEST(WorkAhead, WorkLeftBeforeItBeganIsNeverDone)
{
    std::atomic<int> runs{0};
    Gate gate;
    platform::WorkAhead work([&] { ++runs; });
    work.Start(gate.MayBegin());
    EXPECT_FALSE(work.Cancel());
    gate.open.set_value(true);
    work.Finish(); // left: not done here either
    EXPECT_FALSE(work.Cancel());
    EXPECT_EQ(runs, 0);
}

TEST(WorkAhead, WithoutAThreadTheStepDoesTheWork)
{
    int runs = 0;
    platform::WorkAhead work([&] { ++runs; });
    work.Finish();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(work.Cancel());
}
