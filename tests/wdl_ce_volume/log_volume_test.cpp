/*
 * Checks the log volume calculation against the tables loaded from WDL_DATA_DIR. Calc fills a
 * LogInput with a length and diameter in centimetres, runs CalcLog and hands back the volume in
 * hundredths of a cubic metre, the bark value zrazka in ten-thousandths, the log group and the
 * diameter class. BarkVolume, TimesCount, DiameterClass and MakeSortMerg are also called alone, to
 * pin down rounding, clamping and text layout. The last test sweeps a grid of sizes and compares
 * neighbouring volumes. The loaded tables are shared by the tests and only read after the first
 * use.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "LogTables.h"
#include "LogVolume.h"

namespace {

// The outcome of the load is kept in a static, so a failed load fails each later test that asks
// for the tables, not just the first one.
const LogTables& Tables() {
    static LogTables tables;
    // Must come after tables: the lambda fills that static, which needs no capture, and runs once.
    static bool loaded = [] {
        TableError err;
        bool ok = LoadLogTables(WDL_DATA_DIR, tables, err);
        EXPECT_TRUE(ok) << err.Text().ToUtf8();
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return tables;
}

// The defaults stand for a single log with a blank kind, which gets the plain classes without an a
// or b half. Fields not set here, such as druhEntered, keep the defaults of LogInput.
LogResult Calc(const wchar_t* species, const wchar_t* sort, const wchar_t* odkor, long L, long d, long n = 1,
               const wchar_t* druh = L" ") {
    LogInput in;
    in.species = species;
    in.sortiment = sort;
    in.odkor = odkor;
    in.druh = druh;
    in.length = L;
    in.diameter = d;
    in.count = n;
    return CalcLog(in, Tables());
}

}  // namespace

// The first row is 400 x 0.6519 x 0.1 = 26.076, stored as 26; the KO row is the full cylinder,
// 0.2827 m3, stored as 28. A zero volume does not mean a zero bark value: a size missing from a
// volume table still reports zrazka and its group. With Vy, KO reports group 0 and no bark value,
// while Vc with KO keeps the group. At 20 cm the plain rule gives 11.47, so 11, and the listed
// correction 12.
TEST(LogVolume, KnownLogs) {
    struct Case {
        const char* what;
        const wchar_t *species, *sort, *odkor;
        long L, d, n;
        long volume, zrazka;
        int group;
    } cases[] = {
        {"bark rule", L"SM", L"Vy", L"KK", 400, 30, 1, 26, 6519, 1},
        {"correction over bark rule (11)", L"SM", L"Vy", L"KK", 400, 20, 1, 12, 2868, 1},
        {"correction times count", L"SM", L"Vy", L"KK", 400, 24, 3, 51, BarkValue(Tables(), 1, 24), 1},
        {"group 3 correction", L"BO", L"Vy", L"KK", 600, 60, 1, 152, 25527, 3},
        {"group 5 correction", L"BK", L"Vy", L"KK", 300, 53, 1, 63, BarkValue(Tables(), 5, 53), 5},
        {"KO: cylinder over bark", L"SM", L"Vy", L"KO", 400, 30, 1, 28, 0, 0},
        {"KO in a table group: no lookup", L"SC", L"Vy", L"KO", 400, 30, 1, 28, 0, 0},
        {"SC table", L"SC", L"Vy", L"KK", 400, 30, 1, 23, 6519, 7},
        {"SC table, length not a row", L"SC", L"Vy", L"KK", 455, 30, 1, 0, 6519, 7},
        {"TP table times count", L"TS", L"Vy", L"KK", 400, 130, 2, 910, 72828, 8},
        {"JD table", L"JD", L"Vy", L"KK", 400, 30, 1, 26, 6519, 2},
        {"JD 0,00 cell", L"JD", L"Vy", L"KK", 2950, 45, 1, 0, BarkValue(Tables(), 2, 45), 2},
        {"BO table at 11,6 m", L"BO", L"Vy", L"KK", 1160, 30, 1, 77, 6612, 3},
        {"BO table has no 60 cm", L"BO", L"Vy", L"KK", 1160, 60, 1, 0, 25527, 3},
        {"group 3 off 11,6 m: bark rule", L"BO", L"Vy", L"KK", 1150, 60, 1, 294, 25527, 3},
        {"group 4 below 20 cm: no bark value", L"BB", L"Vy", L"KK", 400, 15, 1, 7, 0, 4},
        {"unknown species: table 1, no correction", L"sm", L"Vy", L"KK", 400, 20, 1, 11, 2868, 0},
        {"no diameter", L"SM", L"Vy", L"KK", 400, 0, 1, 0, 850, 1},
        {"Vc", L"SM", L"Vc", L"KK", 400, 30, 1, 30, 6519, 1},
        {"Vc KO", L"SM", L"Vc", L"KO", 400, 30, 1, 32, 0, 1},
        {"Vc keeps its formula where a correction is listed", L"SM", L"Vc", L"KK", 400, 24, 3, 57,
         BarkValue(Tables(), 1, 24), 1},
        {"Vc without a stem", L"SM", L"Vc", L"KK", 2000, 0, 1, 47, 850, 1},
        {"Vc at the bark allowance", L"SM", L"Vc", L"KK", 2000, 1, 1, 47, 850, 1},
        {"Vc without a stem, KO", L"SM", L"Vc", L"KO", 400, 0, 1, 0, 0, 1},
        {"negative diameter", L"SM", L"Vy", L"KK", 400, -30, 1, 0, 850, 1},
        {"negative diameter, no bark value", L"BB", L"Vy", L"KK", 400, -30, 1, 0, 0, 4},
        {"negative diameter, Vc", L"SM", L"Vc", L"KK", 400, -30, 1, 0, 850, 1},
        {"negative length", L"SM", L"Vy", L"KK", -400, 30, 1, 0, 6519, 1},
        {"negative length, Vc", L"SM", L"Vc", L"KO", -400, 30, 1, 0, 0, 1},
        {"negative count", L"SM", L"Vy", L"KK", 400, 30, -2, 0, 6519, 1},
    };
    for (const Case& c : cases) {
        // Names the row in a failure. The checks below do not stop the loop, so one run reports
        // each bad row.
        SCOPED_TRACE(c.what);
        LogResult r = Calc(c.species, c.sort, c.odkor, c.L, c.d, c.n);
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.zrazka, c.zrazka);
        EXPECT_EQ(r.group, c.group);
    }
}

// Kind e is classed by the diameter less the bark deduction. A bark value of 0.6519 gives a
// deduction of about 1.183, so 30 cm becomes 28.817 and falls in 2b, where the measured 30 would
// be 3a.
TEST(LogVolume, BarkDeductionAndExportDiameter) {
    LogResult r = Calc(L"SM", L"Vy", L"KK", 400, 30, 1, L"e");
    EXPECT_NEAR(r.deduction, 30 - std::sqrt(0.6519 * 1273.8853503184712), 1e-12);
    EXPECT_NEAR(r.exportDiameter, 28.817, 1e-3);
    EXPECT_EQ(r.hrSt, L"2b");
    // Below 11 cm the deduction counts from 11 cm.
    r = Calc(L"SM", L"Vy", L"KK", 400, 8, 1, L"e");
    // The 8 cm log takes the bark value of 11 cm, 0.085, and its deduction comes to about 0.594.
    EXPECT_NEAR(r.deduction, 11 - std::sqrt(0.085 * 1273.8853503184712), 1e-12);
    // No bark value, KO and Vc: classed by the measured diameter.
    EXPECT_EQ(Calc(L"SM", L"Vy", L"KO", 400, 30, 1, L"e").hrSt, L"3a");
    // 15 cm is the lower limit of 1b, so even a small deduction would show here as 1a.
    EXPECT_EQ(Calc(L"BB", L"Vy", L"KK", 400, 15, 1, L"e").hrSt, L"1b");
    EXPECT_EQ(Calc(L"SM", L"Vc", L"KK", 400, 30, 1, L"e").hrSt, L"3a");
    // This log reports a bark value of 6519 in the known logs above, yet with Vc that brings no
    // deduction.
    EXPECT_EQ(Calc(L"SM", L"Vc", L"KK", 400, 30, 1, L"e").deduction, 0);
}

// Row 0 of the bark table belongs to group 1 and column 0 to 11 cm, so the diameters 11 and 12
// read the two cells set here. Only zrazka is compared, because the rest of this table is not
// filled in.
TEST(LogVolume, BarkValueIsExactToTheTenThousandth) {
    LogTables t;
    t.bark[0][0] = 29;  // 0,0029: z x 10000 computed in floating point would give 28
    t.bark[0][1] = 1;
    LogInput in;
    in.species = L"SM";
    in.sortiment = L"Vy";
    in.odkor = L"KK";
    in.length = 400;
    in.diameter = 11;
    EXPECT_EQ(CalcLog(in, t).zrazka, 29);
    in.diameter = 12;
    EXPECT_EQ(CalcLog(in, t).zrazka, 1);
    EXPECT_EQ(BarkVolume(400000, 29), 116);  // 400000 x 0.0029 x 0.1 = 116
}

// Length x bark value x 0.1 lands exactly on a half for these logs; in binary floating
// point the product falls just short of it and the half was rounded down.
TEST(LogVolume, BarkVolumeRoundsAnExactHalfUp) {
    // In whole numbers the volume is length x zrazka / 100000: 625 x 5680 = 3550000 gives exactly
    // 35.5, which has to become 36.
    struct Case {
        long length, zrazka, volume;
    } cases[] = {
        {625, 5680, 36},    // 625 x 0.5680 x 0.1 = 35.5
        {1250, 2840, 36},   // 35.5
        {2500, 1420, 36},   // 35.5
        {2800, 5125, 144},  // 143.5
        {2500, 2820, 71},   // 70.5
        {400, 6519, 26},    // 26.076: no half, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " cm, z " + std::to_string(c.zrazka));
        EXPECT_EQ(BarkVolume(c.length, c.zrazka), c.volume);
    }
}

// 3000000 x 1000 is 3000000000, above the limit of 2147483647. One piece of the long Vy log comes
// to 130380000 and still fits; the 999 pieces push it over. A product formed in 32 bits would wrap
// before it could be clamped.
TEST(LogVolume, VolumeTimesCountClampsAt32Bits) {
    EXPECT_EQ(TimesCount(26, 3), 78);
    EXPECT_EQ(TimesCount(3000000, 1000), INT32_MAX);
    EXPECT_EQ(TimesCount(INT32_MAX, 2), INT32_MAX);
    LogResult r = Calc(L"SM", L"Vy", L"KK", 2000000000, 30, 999);
    EXPECT_EQ(r.volume, INT32_MAX);
    r = Calc(L"SM", L"Vc", L"KK", 2000000000, 9999, 999);
    EXPECT_EQ(r.volume, INT32_MAX);
}

// With a blank kind the class is the tens of d, and 6+ from 60. Vc moves each limit down by one
// centimetre and has no class 0: 18 gives 1 and 19 already gives 2. Kind e splits classes 2 and 3
// into halves, and class 1 as well without Vc. Kind p writes the last two digits of d, so 123
// gives 23 and 4507 gives 07, while a lone 7 gets a leading blank.
TEST(LogVolume, DiameterClasses) {
    struct Case {
        const wchar_t* druh;
        bool vc;
        long d;
        // Export diameter with its fraction, which matters at the limits: 9.999 is still class 0
        // and 10 starts 1a. With Vc, kind e goes by d instead.
        double x;
        const wchar_t* hrSt;  // null: the class stays as it was
    } cases[] = {
        {L" ", true, 0, 0, L"1 "},    {L" ", true, 18, 0, L"1 "},   {L" ", true, 19, 0, L"2 "},
        {L" ", true, 28, 0, L"2 "},   {L" ", true, 29, 0, L"3 "},   {L" ", true, 38, 0, L"3 "},
        {L" ", true, 39, 0, L"4 "},   {L" ", true, 48, 0, L"4 "},   {L" ", true, 49, 0, L"5 "},
        {L" ", true, 58, 0, L"5 "},   {L" ", true, 59, 0, L"6+"},   {L" ", true, 999, 0, L"6+"},
        {L" ", false, 0, 0, L"0 "},   {L" ", false, 9, 0, L"0 "},   {L" ", false, 10, 0, L"1 "},
        {L" ", false, 19, 0, L"1 "},  {L" ", false, 20, 0, L"2 "},  {L" ", false, 29, 0, L"2 "},
        {L" ", false, 30, 0, L"3 "},  {L" ", false, 39, 0, L"3 "},  {L" ", false, 40, 0, L"4 "},
        {L" ", false, 49, 0, L"4 "},  {L" ", false, 50, 0, L"5 "},  {L" ", false, 59, 0, L"5 "},
        {L" ", false, 60, 0, L"6+"},
        {L"e", true, 18, 0, L"1 "},   {L"e", true, 19, 0, L"2a"},   {L"e", true, 23, 0, L"2a"},
        {L"e", true, 24, 0, L"2b"},   {L"e", true, 28, 0, L"2b"},   {L"e", true, 29, 0, L"3a"},
        {L"e", true, 33, 0, L"3a"},   {L"e", true, 34, 0, L"3b"},   {L"e", true, 38, 0, L"3b"},
        {L"e", true, 39, 0, L"4 "},   {L"e", true, 48, 0, L"4 "},   {L"e", true, 49, 0, L"5 "},
        {L"e", true, 58, 0, L"5 "},   {L"e", true, 59, 0, L"6+"},
        // export classes go by x; d does not matter
        {L"e", false, 99, -1.2, L"0 "},   {L"e", false, 99, 9.999, L"0 "}, {L"e", false, 0, 10, L"1a"},
        {L"e", false, 0, 14.999, L"1a"},  {L"e", false, 0, 15, L"1b"},     {L"e", false, 0, 19.999, L"1b"},
        {L"e", false, 0, 20, L"2a"},      {L"e", false, 0, 24.999, L"2a"}, {L"e", false, 0, 25, L"2b"},
        {L"e", false, 0, 29.999, L"2b"},  {L"e", false, 0, 30, L"3a"},     {L"e", false, 0, 34.999, L"3a"},
        {L"e", false, 0, 35, L"3b"},      {L"e", false, 0, 39.999, L"3b"}, {L"e", false, 0, 40, L"4 "},
        {L"e", false, 0, 49.999, L"4 "},  {L"e", false, 0, 50, L"5 "},     {L"e", false, 0, 59.999, L"5 "},
        {L"e", false, 0, 60, L"6+"},
        {L"p", false, 0, 0, L"  "},   {L"p", true, 7, 0, L" 7"},    {L"p", false, 10, 0, L"10"},
        {L"p", false, 123, 0, L"23"}, {L"p", false, 4507, 0, L"07"},
        {L"p", false, -7, 0, L"  "},  // the column shows a negative number blank
        {L"n", false, 30, 0, nullptr}, {L"x", false, 30, 0, nullptr}, {L"", false, 30, 0, nullptr},
        {L"E", false, 30, 30, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "druh '" << CString(c.druh).ToUtf8() << "' vc " << c.vc << " d " << c.d
                                        << " x " << c.x);
        // Seeded so that an unknown kind can be told from a blank class: p with 0 writes two
        // blanks and returns true, while E returns false and leaves this text alone.
        CString hrSt = L"kept";
        bool set = DiameterClass(c.druh, c.vc, c.d, c.x, false, hrSt);
        EXPECT_EQ(set, c.hrSt != nullptr);
        EXPECT_EQ(hrSt, c.hrSt ? c.hrSt : L"kept");
    }
    // Kind "n" gives "--" only when the kind itself was just entered.
    CString hrSt = L"4 ";
    EXPECT_TRUE(DiameterClass(L"n", false, 30, 30, true, hrSt));
    EXPECT_EQ(hrSt, L"--");
    LogInput in;
    in.species = L"SM";
    in.druh = L"n";
    in.diameter = 30;
    in.length = 400;
    // CalcLog passes the same rule on: classSet is false while the kind was not just entered, and
    // druhEntered plays the part of the fifth argument above.
    EXPECT_FALSE(CalcLog(in, Tables()).classSet);
    in.druhEntered = true;
    EXPECT_EQ(CalcLog(in, Tables()).hrSt, L"--");
}

// The result is five characters wide: the assortment padded to two, then the number right-aligned
// in three. V with 5 is therefore V, three blanks and 5, and a null assortment counts as blank.
TEST(LogVolume, SortMerg) {
    EXPECT_EQ(MakeSortMerg(L"Vy", 0), L"Vy   ");
    EXPECT_EQ(MakeSortMerg(L"Vy", 12), L"Vy 12");
    EXPECT_EQ(MakeSortMerg(L"V", 5), L"V   5");
    EXPECT_EQ(MakeSortMerg(L"Vc", 123), L"Vc123");
    EXPECT_EQ(MakeSortMerg(L"Vy", -5), L"Vy   ");  // shown blank like 0
    EXPECT_EQ(MakeSortMerg(nullptr, 0), L"     ");
}

// Every length 0..30 m and diameter 0..150 cm of every log group, with and without
// bark: no volume is negative, and outside the volume tables a thicker or longer log
// never gets less, except where a bark table gives no value (group 4 below 20 cm
// takes the cylinder over bark) and at the fixed 1,52 m3 of group 3 at 6 m and 60 cm,
// which lies below the bark rule of 5,99 m (table 3 holds 2,5527 from 60 cm on).
TEST(LogVolume, NoNegativeVolumeAndThickerOrLongerNeverLess) {
    // The position is the log group, from 0 for an unknown species to 8, so g serves both as index
    // and as the number in the message.
    const wchar_t* bySpecies[] = {L"", L"SM", L"JD", L"BO", L"BB", L"BK", L"DB", L"SC", L"TS"};
    constexpr long kMaxL = 3000, kMaxD = 150;
    int failures = 0;
    auto check = [&](bool ok, const char* what, int g, const wchar_t* sort, const wchar_t* odkor, long L, long d) {
        // The short circuit counts failed checks only. After ten the messages stop, since one
        // broken rule can fail at thousands of sizes, but counting goes on for the final check.
        if (ok || ++failures > 10) return;
        ADD_FAILURE() << what << ": group " << g << " " << CString(sort).ToUtf8() << " " << CString(odkor).ToUtf8()
                      << " L " << L << " d " << d;
    };
    // One row of 151 diameters for each length: L 1160 and d 60 lie at 1160 x 151 + 60 = 175220.
    // Each combination overwrites the grid of the one before.
    std::vector<long> grid(size_t((kMaxL + 1) * (kMaxD + 1)));
    for (int g = 0; g <= 8; ++g) {
        for (const wchar_t* sort : {L"Vy", L"Vc"}) {
            for (const wchar_t* odkor : {L"KK", L"KO"}) {
                const bool vc = sort[1] == L'c', ko = odkor[1] == L'O';
                // The grid has to be complete before the comparison below, which looks ahead to
                // the next diameter and the next length.
                for (long L = 0; L <= kMaxL; ++L)
                    for (long d = 0; d <= kMaxD; ++d) {
                        long v = Calc(bySpecies[g], sort, odkor, L, d).volume;
                        grid[size_t(L * (kMaxD + 1) + d)] = v;
                        check(v >= 0, "negative", g, sort, odkor, L, d);
                    }
                // Comes after the fill, so that these groups are still checked for negative
                // volumes.
                if (!vc && !ko && (g == 2 || g == 7 || g == 8)) continue;  // volume tables: see LogTables
                // Group 3 reads its volume table at 11,6 m alone. The row is left out both as the
                // shorter and as the longer partner, because a missing cell such as 60 cm gives 0
                // there, while 11,5 m gives 294.
                auto tableRow = [&](long L) { return !vc && !ko && g == 3 && L == 1160; };
                for (long L = 0; L <= kMaxL; ++L)
                    for (long d = 0; d <= kMaxD; ++d) {
                        long v = grid[size_t(L * (kMaxD + 1) + d)];
                        // Just the step from 19 to 20 cm crosses from the full cylinder to the
                        // bark rule; the steps below it are still compared.
                        bool noBark = !vc && !ko && g == 4 && d == 19;
                        // Without the bound on d the index of a thicker log would slip into the
                        // next length at diameter 0, and past the end of the grid in the last row.
                        if (d < kMaxD && !tableRow(L) && !noBark)
                            check(v <= grid[size_t(L * (kMaxD + 1) + d + 1)], "thicker gets less", g, sort, odkor, L, d);
                        // 599 x 2.5527 x 0.1 = 152.9 becomes 153, one more than the fixed 152 at
                        // 600 cm, so this single pair is skipped.
                        bool fixedBelow = !vc && !ko && g == 3 && L + 1 == 600 && d == 60;
                        if (L < kMaxL && !tableRow(L) && !tableRow(L + 1) && !fixedBelow)
                            check(v <= grid[size_t((L + 1) * (kMaxD + 1) + d)], "longer gets less", g, sort, odkor, L, d);
                    }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}
