/*
 * Checks the volumes of stacked wood, poles and sawn timber with fixed numbers; the functions are
 * called directly and share no state here. A stack goes from its species through StackGroupOf to
 * StackFactor, whose factor StackedVolume applies to the stacked measure. A pole goes through
 * LogGroupOf and PoleClass into CalcPole, and sawn timber is a single product. The two groupings
 * are not interchangeable: OS is group 4 for stacks and group 8 for poles. Volumes are whole
 * numbers rounded half up, and a negative measure or count gives 0.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CString.h"
#include "CodeTables.h"
#include "PieceVolume.h"

// The factor is the solid share of a stack in percent. An assortment without a stacking rule gives
// 0, and the match is exact to the letter case: VR has a factor, vr has none.
TEST(StackedWood, FactorByGroupAssortmentAndBark) {
    struct Case {
        const wchar_t* species;
        const wchar_t* sortiment;
        const wchar_t* odkor;
        long factor;
    } cases[] = {
        {L"SM", L"VR", L"RK", 66}, {L"SM", L"VR", L"RO", 73},   // group 1
        {L"DB", L"VR", L"RO", 100}, {L"DB", L"VR", L"RK", 56},  // group 5
        {L"BB", L"V2", L"RK", 63}, {L"BB", L"VG", L"RO", 70},   // group 2
        {L"OS", L"NR", L"RO", 67},                              // group 4
        {L"BC", L"BD", L"RK", 63}, {L"BC", L"BV", L"RO", 71},   // group 1
        {L"XX", L"BD", L"RK", 100}, {L"XX", L"BD", L"RO", 100}, // group 0: not the group-1 value
        {L"", L"BV", L"RK", 100},
        {L"XX", L"VR", L"RK", 66}, {L"XX", L"VR", L"RO", 73},   // elsewhere group 0 is group 1
        {L"SM", L"ED", L"RO", 41}, {L"SM", L"ED", L"RK", 41},   // ED ignores the bark
        {L"XX", L"ED", L"RK", 41}, {L"DB", L"ED", L"RO", 39},
        {L"SM", L"Pa", L"RO", 68}, {L"DB", L"VS", L"RK", 54},
        {L"SM", L"Zv", L"RK", 60}, {L"DB", L"Zv", L"RO", 100},
        {L"DB", L"ST", L"RO", 64},
        {L"SM", L"VR", L"ro", 66}, {L"SM", L"VR", L"RO ", 66},  // only "RO" is debarked
        {L"SM", L"  ", L"RK", 0}, {L"SM", L"Vy", L"RO", 0}, {L"SM", L"vr", L"RK", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.species).ToUtf8() + " " + CString(c.sortiment).ToUtf8() + " " +
                     CString(c.odkor).ToUtf8());
        EXPECT_EQ(StackFactor(StackGroupOf(c.species), c.sortiment, c.odkor), c.factor);
    }
    // Null texts match no assortment and give 0 as well.
    EXPECT_EQ(StackFactor(1, nullptr, nullptr), 0);
}

// Three measures in centimetres, divided by 10000, give hundredths of a stacked metre: 150 x 100 x
// 200 = 3000000 becomes 300. The factor is then taken as a percentage: 66 x 300 / 100 = 198.
TEST(StackedWood, StackedAndSolidVolume) {
    EXPECT_EQ(StackedPm(150, 100, 200), 300);  // 3.00 prm
    EXPECT_EQ(StackedVolume(66, 300), 198);
    EXPECT_EQ(StackedVolume(0, 300), 0);
    EXPECT_EQ(StackedPm(105, 100, 100), 105);
    EXPECT_EQ(StackedPm(1, 1, 50), 0);   // 0.005 rounds down
    EXPECT_EQ(StackedPm(1, 1, 5000), 1); // 0.5 rounds up
    EXPECT_EQ(StackedVolume(73, 150), 110);  // 109.5 up
    // No volume from a negative measure; the largest inputs stay in the column range.
    EXPECT_EQ(StackedPm(-150, 100, 200), 0);
    EXPECT_EQ(StackedVolume(66, -300), 0);
    // The full product is about 9.9 x 10^27, more than a 64-bit integer holds, so clamping just
    // the finished 64-bit product would come too late.
    EXPECT_EQ(StackedPm(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
}

// The class is the number at the very start of the text and ends at the first character that is no
// digit. A leading blank or minus sign therefore gives 0, the same as no number.
TEST(Poles, ClassFromQuality) {
    struct Case {
        const wchar_t* akost;
        int cls;
    } cases[] = {{L"2  ", 2}, {L"0  ", 0}, {L"3A ", 3}, {L"A  ", 0}, {L"   ", 0}, {L"", 0},
                 {L" 3 ", 0}, {L"12 ", 12}, {L"-1 ", 0}, {L"999", 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.akost).ToUtf8());
        EXPECT_EQ(PoleClass(c.akost), c.cls);
    }
    EXPECT_EQ(PoleClass(nullptr), 0);
}

// Zd and Zk factors are ten-thousandths of a cubic metre per piece, Tm factors hundredths: 10 x
// 335 / 100 = 33.5 gives 34, while 20 x 5 = 100 is not divided. volumeSet separates a class
// without a factor, whose volume is set to 0, from an assortment that has no pole rule.
TEST(Poles, RuleByAssortmentGroupAndClass) {
    struct Case {
        const wchar_t* species;
        const wchar_t* sortiment;
        const wchar_t* akost;
        long count;
        long factor;
        bool set;
        long volume;
    } cases[] = {
        {L"SM", L"Zd", L"2  ", 10, 335, true, 34},  // 33.5 up
        {L"DB", L"Zd", L"3  ", 1, 610, true, 6}, {L"DB", L"Zd", L"4  ", 1, 610, true, 6},
        {L"DB", L"Zd", L"5  ", 7, 0, true, 0},
        {L"SM", L"Zd", L"4  ", 100, 735, true, 735},
        {L"XX", L"Zd", L"1  ", 100, 185, true, 185},  // group 0 as groups 1 to 4
        {L"OS", L"Zk", L"1  ", 10, 0, true, 0},       // group 8
        {L"SM", L"Zk", L"1  ", 1, 15, true, 0},       // 0.15 down
        {L"SM", L"Zk", L"1  ", 4, 15, true, 1},
        {L"DB", L"Zk", L"3  ", 2, 105, true, 2},
        {L"SM", L"Zk", L"4  ", 2, 0, true, 0},
        {L"SM", L"Tm", L"0  ", 20, 5, true, 100},
        {L"SM", L"Tm", L"A  ", 20, 5, true, 100},
        {L"OS", L"Tm", L"3A ", 2, 30, true, 60},
        {L"SM", L"  ", L"2  ", 10, 0, false, 0}, {L"SM", L"Vy", L"2  ", 10, 0, false, 0},
        {L"SM", L"Zd", L"2  ", -10, 335, true, 0},   // a negative count has no volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.species).ToUtf8() + " " + CString(c.sortiment).ToUtf8() + " " +
                     CString(c.akost).ToUtf8() + " x" + std::to_string(c.count));
        const PoleResult r = CalcPole(LogGroupOf(c.species), c.sortiment, PoleClass(c.akost), c.count);
        EXPECT_EQ(r.faktor, c.factor);
        EXPECT_EQ(r.volumeSet, c.set);
        // With no pole rule the flag is the whole answer, so the volume is not compared.
        if (c.set) {
            EXPECT_EQ(r.volume, c.volume);
        }
    }
}

// The second and fifth arguments are millimetres, the fourth decimetres, and the third acts as a
// percentage. 10 x 32 x 100 x 45 x 150 / 1000000 = 216 thousandths of a cubic metre, and 50 in
// third place halves it.
TEST(SawnTimber, Volume) {
    EXPECT_EQ(SawnVolume(1, 25, 100, 40, 100), 10);
    EXPECT_EQ(SawnVolume(10, 32, 100, 45, 150), 216);
    EXPECT_EQ(SawnVolume(10, 32, 50, 45, 150), 108);
    EXPECT_EQ(SawnVolume(1, 32, 50, 45, 150), 11);  // 10.8 up
    EXPECT_EQ(SawnVolume(1, 0, 100, 45, 150), 0);
    EXPECT_EQ(SawnVolume(1, 32, 100, 45, -150), 0);
    // The product, about 10^15, is far beyond 32 bits although the volume fits, so the limit
    // applies after the division.
    EXPECT_EQ(SawnVolume(999, 999, 999, 999, 999), 995009990);  // 999^5 / 10^6
    EXPECT_EQ(SawnVolume(999, 999, 9999, 9999, 999), INT32_MAX);
}

// Measures whose exact volume lies on or just below a rounding half once the product
// passes what a 32-bit float holds exactly: the volume is the exact product rounded half up.
TEST(PieceVolumes, RoundedFromTheExactProduct) {
    // 161 x 283 x 373 = 16994999 lies above 16777216, from where a float has room for even numbers
    // only. It would turn into 16995000, and 1699.5 would round to 1700.
    struct Case {
        const char* what;
        long got;
        long volume;
    } cases[] = {
        // 1.61 m x 2.83 m x 3.73 m = 16.994999 prm: 16.99, not 17.00.
        {"stack 161 x 283 x 373 cm", StackedPm(373, 283, 161), 1699},
        {"stack 203 x 251 x 383 cm", StackedPm(383, 251, 203), 1951},
        // 4 boards 90 x 275 mm, 5.5 m: 0.5445 m3 rounds up to 0.545.
        {"4 boards 90 x 275 mm, 5.5 m", SawnVolume(4, 90, 100, 55, 275), 545},
        {"4 boards 95 x 295 mm, 5.0 m", SawnVolume(4, 95, 100, 50, 295), 561},
        // 958710 x 0.0035 m3 = 3355.485 m3.
        {"958710 poles Zk class 2", CalcPole(1, L"Zk", 2, 958710).volume, 335549},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.volume);
    }
}
