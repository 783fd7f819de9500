/*
 * Rebuilds a colon-separated option string, copying each suppression file on the way: for
 * LSAN_OPTIONS and dir /t, "a=1:suppressions=/x/l" becomes
 * "a=1:suppressions=/t/LSAN_OPTIONS.supp".
 */
#include "SanitizerCopies.h"

#include <filesystem>
#include <sstream>

std::string WithSuppressionCopies(const std::string& name, const std::string& options, const std::string& dir)
{
    namespace fs = std::filesystem;
    const std::string key = "suppressions=";
    std::istringstream parts(options);
    std::string result;
    for (std::string part; std::getline(parts, part, ':');) {
        if (part.rfind(key, 0) == 0) {
            const std::string copy = dir + "/" + name + ".supp";
            std::error_code ec;
            fs::copy_file(part.substr(key.size()), copy, fs::copy_options::overwrite_existing, ec);
            // The copy takes over the source's mode, which may shut other users out, so reading is
            // opened to all.
            fs::permissions(copy, fs::perms(0644), ec);
            part = key + copy;
        }
        result += (result.empty() ? "" : ":") + part;
    }
    return result;
}
