#include "FontConfigReadAhead.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct ReadAhead {
    enum class Next { Wait, List, Stop };
    enum class Configuration { Open, Reading, Read };
    std::thread thread;
    std::mutex mutex;
    // Both waits share it, so every change wakes every waiter.
    std::condition_variable changed;
    Next next = Next::Wait;
    Configuration configuration = Configuration::Read; // nothing read ahead: nothing to wait for
    std::atomic<bool> configurationOpen{false};        // not Read yet (checked before each text)

    ~ReadAhead() { Finish(); }
    // The first word given counts.
    void Tell(Next n)
    {
        {
            std::lock_guard lock(mutex);
            if (next == Next::Wait)
                next = n;
        }
        changed.notify_all();
    }
    Next Await()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return next != Next::Wait; });
        return next;
    }
    // FcInit loads the default configuration once per process, but a second caller while the
    // first one is loading loads a copy of its own (and the first copy to finish is kept).
    // So the configuration is read by whichever thread comes to it first, and a thread that
    // comes while it is being read waits for it.
    void ReadConfiguration()
    {
        {
            std::unique_lock lock(mutex);
            if (configuration == Configuration::Reading)
                changed.wait(lock, [this] { return configuration == Configuration::Read; });
            if (configuration == Configuration::Read)
                return;
            configuration = Configuration::Reading;
        }
        FcInit();
        {
            std::lock_guard lock(mutex);
            configuration = Configuration::Read;
            configurationOpen = false;
        }
        changed.notify_all();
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
    {
        std::lock_guard lock(g_readAhead.mutex);
        g_readAhead.configuration = ReadAhead::Configuration::Open;
        g_readAhead.configurationOpen = true;
    }
    g_readAhead.thread = std::thread([] {
        g_readAhead.ReadConfiguration();
        // Qt's font database is one per process and guarded by its own lock: a first text
        // drawn meanwhile waits for this listing instead of making its own. The fonts'
        // engines and glyphs are each thread's own and are left to the screens.
        if (g_readAhead.Await() == ReadAhead::Next::List)
            QFontDatabase::families();
    });
}

void ListFontsAhead() { g_readAhead.Tell(ReadAhead::Next::List); }

void ReadFontConfigurationBeforeText()
{
    if (g_readAhead.configurationOpen.load())
        g_readAhead.ReadConfiguration();
}

void FinishReadingFonts() { g_readAhead.Finish(); }

} // namespace platform
