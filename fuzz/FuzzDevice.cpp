/*
 * Gives the process a throwaway device folder and an offscreen Qt application, and writes input
 * files into that folder. Setup has to run first: it fills g_root, and DevicePath prefixes every
 * relative path with it. While g_root is empty, Setup has not completed its folder, which is also
 * how a repeated call knows to return at once.
 */
#include "FuzzDevice.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace fuzz {

namespace {
std::string g_root;
}

void Setup()
{
    if (!g_root.empty())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("WDL_SLEEP_SCALE", "0", 1);
    setenv("WDL_SOUND", "0", 1);
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string tmpl = base + "/wdl_fuzz_XXXXXX";
    // mkdtemp replaces the six X in place, so tmpl names the real folder only from here on.
    if (!mkdtemp(tmpl.data()))
        std::abort();
    g_root = tmpl;
    setenv("WDL_DEVICE_ROOT", g_root.c_str(), 1);
    std::filesystem::create_directories(g_root + "/WDL_CE/Import");
    std::filesystem::create_directories(g_root + "/WDL_CE/Export");
    // QApplication keeps referring to argc and argv for its whole life, hence the static storage.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    (void)app;
    // The folder goes when the process ends normally.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    });
}

std::string DevicePath(const std::string& rel) { return g_root + "/" + rel; }

void WriteFile(const std::string& path, const unsigned char* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    // An empty input still leaves an empty file, since opening with "wb" has already truncated it.
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace fuzz
