// The tests' FIFO guard speaks only of what it guards: it fires when something has the FIFO
// open or waits on it past its deadline, and lets that through; a FIFO that nothing opens
// never fires, however long the test takes.
#include "FifoGuard.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool FiresWithin(const FifoGuard& guard, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!guard.Fired() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return guard.Fired();
}

TEST(FifoGuard, FiresOnlyForWhatHasTheFifoOpenOrWaitsOnIt)
{
    TestDevice dev;
    FifoGuard untouched(dev.path("untouched"), std::chrono::seconds(1));
    FifoGuard read(dev.path("read"), std::chrono::seconds(1));
    FifoGuard written(dev.path("written"), std::chrono::seconds(1));

    // A reader waits in its open, a writer too; the guard lets both through.
    std::thread reader([&] {
        char c;
        const int fd = ::open(dev.path("read").c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::read(fd, &c, 1), 0) << "the end of the file once the guard lets go";
        ::close(fd);
    });
    std::thread writer([&] {
        const int fd = ::open(dev.path("written").c_str(), O_WRONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    });
    reader.join();
    writer.join();
    EXPECT_TRUE(FiresWithin(read, std::chrono::seconds(10)));
    EXPECT_TRUE(FiresWithin(written, std::chrono::seconds(10)));
    EXPECT_FALSE(untouched.Fired()) << "nothing opened it, though its deadline has passed";
}

} // namespace
