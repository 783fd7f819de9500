#include "FontConfigReadAhead.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct ReadAhead {
    enum class Next { Wait, List, Stop };
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    Next next = Next::Wait;

    ~ReadAhead() { Finish(); }
    // The first word given counts.
    void Tell(Next n)
    {
        {
            std::lock_guard lock(mutex);
            if (next == Next::Wait)
                next = n;
        }
        changed.notify_one();
    }
    Next Await()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return next != Next::Wait; });
        return next;
    }
    void Finish()
    {
        Tell(Next::Stop);
        if (thread.joinable())
            thread.join();
        next = Next::Wait; // a later start reads again
    }
} g_readAhead;

} // namespace

void StartReadingFontConfiguration()
{
    if (g_readAhead.thread.joinable())
        return;
    g_readAhead.thread = std::thread([] {
        // FcInit loads the default configuration once per process; a window system that
        // asks for it meanwhile loads its own copy and the first one to finish is kept.
        FcInit();
        // Qt's font database is one per process and guarded by its own lock: a first text
        // drawn meanwhile waits for this listing instead of making its own. The fonts'
        // engines and glyphs are each thread's own and are left to the screens.
        if (g_readAhead.Await() == ReadAhead::Next::List)
            QFontDatabase::families();
    });
}

void ListFontsAhead() { g_readAhead.Tell(ReadAhead::Next::List); }

void FinishReadingFonts() { g_readAhead.Finish(); }

} // namespace platform
