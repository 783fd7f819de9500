// Cold start of WDL_CE to its main screen on a device folder holding 100 000 logs in
// 200 lists, against the start of a bare Qt window program; both offscreen, both
// ending as soon as their first screen is shown (WDL_EXIT_AFTER_START=1).
// Prints the two medians and their ratio (target <= 1.5).
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double shownMs; // spawn to the first screen
    double endMs;   // spawn to the end of the process
};

Run RunOnce(const std::string& program, const std::string& root)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("WDL_DEVICE_ROOT=", 0) && s.rfind("QT_QPA_PLATFORM=", 0) && s.rfind("WDL_EXIT_AFTER_START=", 0))
            env.push_back(s);
    }
    env.push_back("WDL_DEVICE_ROOT=" + root);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("WDL_EXIT_AFTER_START=1");
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", program.c_str(), status);
        std::exit(1);
    }
    size_t at = text.find("WDL_SHOWN ");
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s printed no start mark\n", program.c_str());
        std::exit(1);
    }
    long long shown = std::atoll(text.c_str() + at + 10);
    long long start = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
    return Run{double(shown - start) / 1e6, std::chrono::duration<double, std::milli>(t1 - t0).count()};
}

bool Exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const std::string bin = BENCH_BIN_DIR;
    const std::string wdl = bin + "/WDL_CE", bare = bin + "/bench_bare_qt_window";
    std::string root = (std::filesystem::temp_directory_path() / "wdl_start_bench").string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);

    // The first start makes the database and its tables; then the lists are filled.
    RunOnce(wdl, root);
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/WDL_CE/WDL_CE.cdb").c_str(), &db) != SQLITE_OK)
        return 1;
    Exec(db, "BEGIN");
    sqlite3_stmt* head = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok28, Typ) "
                           "VALUES (?, '', '01.02.2024', 0, ?, ' ')", -1, &head, nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, Akost, Dlzka, Priemer, "
                           "Kubatura) VALUES (?, ?, ?, 'SM', 'V1', 'III', 450, 32, 36)", -1, &log, nullptr);
    long id = 1;
    for (int list = 1; list <= 200; ++list) {
        std::string name = "LES" + std::to_string(list);
        sqlite3_bind_int(head, 1, list);
        sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(head);
        sqlite3_reset(head);
        for (int piece = 0; piece < 500; ++piece, ++id) {
            sqlite3_bind_int64(log, 1, id);
            sqlite3_bind_int(log, 2, list);
            sqlite3_bind_int64(log, 3, id);
            sqlite3_step(log);
            sqlite3_reset(log);
        }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(log);
    Exec(db, "COMMIT");
    sqlite3_close(db);

    // One warm-up each (page cache, fonts), then alternating runs.
    RunOnce(wdl, root);
    RunOnce(bare, root);
    std::vector<double> ws, we, bs, be;
    for (int i = 0; i < 9; ++i) {
        Run w = RunOnce(wdl, root), b = RunOnce(bare, root);
        ws.push_back(w.shownMs);
        we.push_back(w.endMs);
        bs.push_back(b.shownMs);
        be.push_back(b.endMs);
    }
    std::printf("start of WDL_CE (100000 logs in 200 lists) against a bare Qt window, median of %zu:\n", ws.size());
    std::printf("                   to the first screen   to the end of the process\n");
    std::printf("  WDL_CE           %10.1f ms         %10.1f ms\n", Median(ws), Median(we));
    std::printf("  bare Qt window   %10.1f ms         %10.1f ms\n", Median(bs), Median(be));
    std::printf("  ratio            %10.2f            %10.2f     (target <= 1.5 to the first screen)\n",
                Median(ws) / Median(bs), Median(we) / Median(be));
    std::filesystem::remove_all(root);
    return 0;
}
