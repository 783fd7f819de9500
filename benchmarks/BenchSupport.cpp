/*
 * Starts child processes for the benchmarks, condenses their figures and sets up databases and
 * folders. RunChild and StartProgram share Environment and Spawn, but RunChild waits for the
 * child, while StartProgram returns its process number at once and leaves ending and reaping it to
 * the caller. A start, SQL statement or folder that fails ends the whole benchmark with status 1.
 */
#include "BenchSupport.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace bench {

namespace {

// The environment with entries replaced or added ("NAME=value").
std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        bool replaced = false;
        // The name is compared together with its '=', so "PATH=x" replaces "PATH=/bin" but not
        // "PATHS=y". Each extra entry needs an '=': without one the compared length is 0 and every
        // inherited entry counts as replaced.
        for (const auto& x : extra)
            if (s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0)
                replaced = true;
        if (!replaced)
            env.push_back(s);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env)
{
    std::vector<char*> envp;
    // The pointers lead into `env` itself, so the vector must not change once they are taken.
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStore)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    return pid;
}

} // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env)
{
    const std::vector<std::string> all = Environment(env);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(program, args, all);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    const auto t1 = std::chrono::steady_clock::now();
    // The raw wait status is printed: an exit code of 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", program.c_str(), status);
        std::exit(1);
    }
    return ChildRun{std::chrono::duration<double, std::milli>(t1 - t0).count(), use.ru_minflt + use.ru_majflt};
}

int StartProgram(const std::string& program, const std::string& root)
{
    return int(Spawn(program, {}, Environment({"WDL_DEVICE_ROOT=" + root, "QT_QPA_PLATFORM=offscreen"})));
}

Figure Summarise(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // For 4, 1, 3, 2 the sorted middle pair is v[1] = 2 and v[2] = 3, so the median is 2.5.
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
    // mkdtemp writes the chosen letters over the X's in place, so `root` then holds the real name.
    if (!mkdtemp(root.data()))
        std::exit(1);
    return root;
}

} // namespace bench
