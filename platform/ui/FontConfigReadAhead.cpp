#include "FontConfigReadAhead.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace platform {

namespace {
// Joined at the end of the process; by then the reading has long ended.
struct ReadAhead {
    std::thread thread;
    ~ReadAhead()
    {
        if (thread.joinable())
            thread.join();
    }
} g_readAhead;
} // namespace

void StartReadingFontConfiguration()
{
    if (g_readAhead.thread.joinable())
        return;
    // FcInit loads the default configuration once per process; a window system that asks
    // for it meanwhile loads its own copy and the first one to finish is kept, so nothing
    // waits on this thread.
    g_readAhead.thread = std::thread([] { FcInit(); });
}

} // namespace platform
