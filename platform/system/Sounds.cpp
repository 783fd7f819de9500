/*
 * Logs each sound request and, where it can, hands the file to an external player process.
 * PlaySound records first, then maps the device path to a host path and passes it to PlayFile,
 * which gives up silently when sound is off, the file is missing or no player is found. The log is
 * shared by all threads and guarded by g_mutex. The volume functions do not touch it; they read
 * and write one registry value.
 */
#include "Sounds.h"
#include "DeviceFiles.h"
#include "Registry.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex g_mutex;
std::vector<platform::SoundEvent> g_log;

void Record(platform::SoundEvent e)
{
    std::lock_guard lock(g_mutex);
    g_log.push_back(std::move(e));
}

std::string FindPlayer()
{
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    // The names are the outer loop, so a paplay in the last PATH directory still wins over an
    // aplay in the first. With "/usr/bin:/bin" the entries start at 0 and 9; start then becomes
    // 14, past the size of 13, and the search moves on.
    for (const char* name : {"paplay", "aplay"}) {
        size_t start = 0;
        while (start <= p.size()) {
            size_t end = p.find(':', start);
            if (end == std::string::npos)
                end = p.size();
            std::string cand = p.substr(start, end - start) + "/" + name;
            // An empty entry, as in "/a::/b", has end equal to start and is skipped; it would
            // otherwise look for the player in the root directory.
            if (end > start && ::access(cand.c_str(), X_OK) == 0)
                return cand;
            start = end + 1;
        }
    }
    return {};
}

bool SoundEnabled()
{
    const char* s = std::getenv("WDL_SOUND");
    if (s && std::strcmp(s, "0") == 0)
        return false;
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    return !(qpa && std::strncmp(qpa, "offscreen", 9) == 0);
}

// Starts the player on a file and reaps it in the background; a synchronous
// request waits at most a few seconds.
void PlayFile(const std::string& host, bool sync)
{
    if (!SoundEnabled())
        return;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Looked up once per process: a later change of PATH has no effect, and an empty result is
    // kept too.
    static const std::string player = FindPlayer();
    if (player.empty())
        return;
    std::string a0 = player, a1 = host;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int err = ::posix_spawn(&pid, player.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0)
        return;
    std::thread reaper([pid] {
        int st;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    });
    if (sync) {
        // At most 300 polls of 10 ms, about 3 seconds. The reaper waits for the same child: if it
        // wins, kill finds no process and the loop ends.
        for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i) {
            int st;
            if (::waitpid(pid, &st, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    reaper.detach();
}

const CString kVolumeKey = platform::kLayerKey;

} // namespace

BOOL PlaySound(LPCWSTR sound, HMODULE, DWORD flags)
{
    Record({platform::SoundEvent::Play, CString(sound ? sound : L""), flags});
    if (sound && !(flags & (SND_MEMORY | SND_ALIAS))) {
        std::string host;
        if (platform::MapDevicePath(CString(sound), host))
            PlayFile(host, !(flags & SND_ASYNC));
    }
    return TRUE;
}

BOOL sndPlaySound(LPCWSTR sound, UINT flags) { return PlaySound(sound, nullptr, flags | SND_FILENAME); }

namespace platform {

void SystemBeep(UINT type) { Record({SoundEvent::Beep, CString(), DWORD(type)}); }

std::vector<SoundEvent> SoundLog()
{
    std::lock_guard lock(g_mutex);
    return g_log;
}

void ClearSoundLog()
{
    std::lock_guard lock(g_mutex);
    g_log.clear();
}

} // namespace platform

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume)
{
    if (device || !volume)
        return MMSYSERR_INVALPARAM;
    DWORD v;
    *volume = platform::RegReadDword(HKEY_LOCAL_MACHINE, kVolumeKey, L"Volume", v) ? v : 0xFFFFFFFFu;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    if (device)
        return MMSYSERR_INVALPARAM;
    return platform::RegWriteDword(HKEY_LOCAL_MACHINE, kVolumeKey, L"Volume", volume) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
