/*
 * Turns an environment setting into one absolute path string, with the working directory as base
 * for a relative one.
 */
#include "DeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string DeviceRoot()
{
    namespace fs = std::filesystem;
    const char* r = std::getenv("WDL_DEVICE_ROOT");
    const std::string root = (r && *r) ? r : "device";
    std::error_code ec;
    const fs::path p = fs::absolute(root, ec);
    std::string s = (ec ? fs::path(root) : p).lexically_normal().string();
    // The size test keeps a bare "/".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace platform
