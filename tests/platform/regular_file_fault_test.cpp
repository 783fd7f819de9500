// The open of a regular file when the file system cannot say what it opened: fstat(2) fails
// here on demand (caught where the call reaches the C library, so the platform's own code
// runs unchanged), on a path that stat(2) does not find either.
#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"
#include "TestDevice.h"

namespace {
thread_local int g_fstatError = 0; // the error fstat gives on this thread, 0: the real call
}

extern "C" int fstat(int fd, struct stat* st)
{
    using Fstat = int (*)(int, struct stat*);
    static const Fstat real = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
    if (g_fstatError) {
        errno = g_fstatError;
        return -1;
    }
    return real(fd, st);
}

TEST(RegularFileFault, AnOpenWhoseFileCannotBeLookedAtFailsWithThatErrorAndKeepsNoDescriptor)
{
    TestDevice dev;
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC); // the next descriptor free
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    for (const int error : {EIO, EOVERFLOW}) {
        SCOPED_TRACE(error);
        const std::string path = dev.path("new" + std::to_string(error) + ".rtf"); // stat: not there
        g_fstatError = error;
        errno = 0;
        const int fd = platform::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
        const int e = errno;
        g_fstatError = 0;
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(e, error);
        const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(next, lowest) << "the descriptor opened was closed";
        ::close(next);
    }
}
