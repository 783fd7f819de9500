#pragma once
// Shared pieces of the benchmark programs: child processes, interleaved pairs and the
// figures printed from them.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    double endMs = 0;    // spawn to the end of the process
    long pageFaults = 0; // its minor and major page faults
};

// Runs a program to its end with extra environment entries ("NAME=value" replaces NAME).
// Exits the benchmark when the program fails.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env);

// Starts a program in the background with the device folder `root` and the offscreen
// platform; exits the benchmark when it cannot be started.
int StartProgram(const std::string& program, const std::string& root);

// Median and the spread (lowest and highest) of a set of figures.
struct Figure {
    double median = 0, low = 0, high = 0;
};
Figure Summarise(std::vector<double> v);

// Runs `a` and `b` in interleaved pairs (a, b, a, b...) after one warm-up each, and gives
// the per-pair ratios a / b with the medians of each side.
struct PairResult {
    Figure a, b, ratio;
    int pairs = 0;
};
template <class A, class B>
PairResult Pairs(int count, A&& a, B&& b)
{
    a();
    b();
    std::vector<double> as, bs, rs;
    for (int i = 0; i < count; ++i) {
        double x = a(), y = b();
        as.push_back(x);
        bs.push_back(y);
        rs.push_back(y > 0 ? x / y : 0);
    }
    return PairResult{Summarise(as), Summarise(bs), Summarise(rs), count};
}

// "1.23x (1.10 .. 1.40)"
std::string RatioText(const Figure& r);

// sqlite3_exec that ends the benchmark on failure.
void Exec(sqlite3* db, const std::string& sql);

// A fresh folder below the temporary folder (removed by the caller).
std::string TempFolder(const char* prefix);

} // namespace bench
