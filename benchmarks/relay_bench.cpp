// An application key as the user presses it: the shell starts "Slave U", which sends the
// key-down of the up arrow to the running WDL_CE and ends once the program has taken it.
// The yardstick: a bare C++ program that connects to the same socket, checks the peer's
// user, sends the same frame and waits for the answer (bare_relay_client.cpp). Both are
// timed from their start to their end, in interleaved pairs, with no program running
// (nothing is sent) and with WDL_CE running. Printed: medians, the median of the per-pair
// ratios with its spread, and each side's page faults (what it maps and touches: its
// libraries above all). Target: at most 2x.
#include "BenchSupport.h"
#include "ProgramWindow.h"
#include "ClassClient.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void Measure(const char* title, const std::string& relay, const std::string& bare, const std::string& root, int pairs)
{
    const std::vector<std::string> env{"WDL_DEVICE_ROOT=" + root};
    long relayFaults = 0, bareFaults = 0;
    auto r = bench::Pairs(
        pairs,
        [&] {
            bench::ChildRun run = bench::RunChild(relay, {"U"}, env);
            relayFaults = run.pageFaults;
            return run.endMs;
        },
        [&] {
            bench::ChildRun run = bench::RunChild(bare, {}, env);
            bareFaults = run.pageFaults;
            return run.endMs;
        });
    std::printf("%-22s  %9.2f  %9.2f  %-22s  %8ld  %7ld\n", title, r.a.median, r.b.median,
                bench::RatioText(r.ratio).c_str(), relayFaults, bareFaults);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // --pairs N: N pairs in each case (default 200); --relay PATH: another relay program.
    int pairs = 200;
    std::string relay = std::string(BENCH_BIN_DIR) + "/Slave";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pairs" && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
        } else if (a == "--relay" && i + 1 < argc) {
            relay = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--pairs N] [--relay PATH]\n", argv[0]);
            return 2;
        }
    }
    const std::string bare = std::string(BENCH_BIN_DIR) + "/bench_bare_relay_client";
    const std::string wdl = std::string(BENCH_BIN_DIR) + "/WDL_CE";
    const std::string root = bench::TempFolder("wdl-relay-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);

    std::printf("\"Slave U\" against a bare C++ client of the same socket, start to end of each process;\n"
                "%d interleaved pairs after one warm-up each; ratio = median of per-pair ratios (lowest .. highest)\n\n",
                pairs);
    std::printf("%-22s  %9s  %9s  %-22s  %8s  %7s\n", "", "Slave ms", "bare ms", "ratio", "Slave pf", "bare pf");

    Measure("no program running", relay, bare, root, pairs);

    const pid_t pid = pid_t(bench::StartProgram(wdl, root));
    const std::optional<platform::ClassWindow> win = bench::WaitForProgramWindow();
    if (!win) {
        std::fprintf(stderr, "WDL_CE did not come up\n");
        kill(pid, SIGKILL);
        return 1;
    }
    Measure("WDL_CE running", relay, bare, root, pairs);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    std::printf("\ntarget: <= 2x\n");
    std::filesystem::remove_all(root);
    return 0;
}
