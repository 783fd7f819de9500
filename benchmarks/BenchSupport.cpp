#include "BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

Figure Summarise(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return Figure{median, v.front(), v.back()};
}

std::string RatioText(const Figure& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2fx (%.2f .. %.2f)", r.median, r.low, r.high);
    return buf;
}

void Exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
        std::exit(1);
    }
}

std::string TempFolder(const char* prefix)
{
    std::string root = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(root.data()))
        std::exit(1);
    return root;
}

} // namespace bench
