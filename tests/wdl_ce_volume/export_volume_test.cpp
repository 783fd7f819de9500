#include <gtest/gtest.h>

#include <climits>

#include "ExportVolume.h"

TEST(ExportVolume, DeductionsByScheme) {
    struct Case {
        ExportScheme scheme;
        const wchar_t* species;
        long d;
        double deduction;
    } cases[] = {
        {ExportScheme::A, L"SM", 30, 1.3},   // thresholds 7, 12, 17, 22 reached: column 4
        {ExportScheme::A, L"SM", 6, 0},      {ExportScheme::A, L"SM", 7, 0.5},
        {ExportScheme::A, L"SM", 94, 3.4},   {ExportScheme::A, L"SM", 95, 3.85},
        {ExportScheme::A, L"SM", 100, 3.85},
        {ExportScheme::A, L"JD", 42, 2.65},  // row 2, vector b, column 6
        {ExportScheme::A, L"DB", 55, 4.75},  // row 5, vector e, column 7
        {ExportScheme::A, L"JH", 30, 1.0},   // row 6, vector f
        {ExportScheme::A, L"CS", 30, 1.0},   // row 20, vector f
        {ExportScheme::A, L"LP", 75, 4.6},   // row 10, vector b, column 8
        {ExportScheme::A, L"OC", 30, 2.2},   // row 12, vector e
        {ExportScheme::A, L"VJ", 30, 1.9},   // row 24, vector c
        {ExportScheme::A, L"OM", 30, 1.8},   // row 37, vector h
        {ExportScheme::A, L"BC", 30, 0},     {ExportScheme::A, L"sm", 30, 0},
        {ExportScheme::D, L"SM", 30, 2},     // group 1: 27 reached
        {ExportScheme::D, L"SM", 26, 1},     {ExportScheme::D, L"SM", 51, 3},
        {ExportScheme::D, L"JD", 56, 4},     {ExportScheme::D, L"DG", 71, 5},
        {ExportScheme::D, L"DG", 70, 4},     {ExportScheme::D, L"BK", 42, 2},
        {ExportScheme::D, L"JS", 45, 4},     {ExportScheme::D, L"JS", 18, 1},
        {ExportScheme::D, L"DB", 31, 2},     {ExportScheme::D, L"AG", 30, 1},
        {ExportScheme::D, L"OM", 31, 2},
        {ExportScheme::D, L"LB", 30, 0},     {ExportScheme::D, L"BC", 30, 0},
        {ExportScheme::D, L"  ", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scheme == ExportScheme::A ? "A " : "D ") << CString(c.species).ToUtf8()
                                        << " " << c.d);
        EXPECT_DOUBLE_EQ(ExportDeduction(c.scheme, c.species, c.d), c.deduction);
    }
}

TEST(ExportVolume, VolumeIsTruncated) {
    // (30 - 1.3)^2 x 400 x 7.85375e-07 x 100 = 25.87...
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"SM", 30, 400), 25);
    EXPECT_EQ(ExportVolumeText(25), L" 0.25");
    // (30 - 2)^2 x 400 ... = 24.63
    EXPECT_EQ(ExportVolume(ExportScheme::D, L"SM", 30, 400), 24);
    // no deduction: plain cylinder, 28.27
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"BC", 30, 400), 28);
    EXPECT_EQ(ExportVolume(ExportScheme::D, L"BC", 30, 400), 28);
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"SM", 0, 400), 0);
    // No diameter left after the deduction, or a negative measure: no volume.
    EXPECT_EQ(ExportVolume(ExportScheme::D, L"SM", 0, 99999), 0);
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"BC", -300, 400), 0);
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"SM", 30, -400), 0);
    EXPECT_EQ(ExportVolume(ExportScheme::A, L"BC", 9999, 2000000000), INT32_MAX);
    EXPECT_EQ(ExportVolumeText(1234), L"12.34");
    EXPECT_EQ(ExportVolumeText(0), L" 0.00");
}

// Logs whose export volume is a whole number: it is that number, not one less (a binary
// product fell just short of it before the truncation).
TEST(ExportVolume, AWholeVolumeIsNotTruncatedBelowItself) {
    struct Case {
        ExportScheme scheme;
        const wchar_t* species;
        long d, length, volume;
    } cases[] = {
        {ExportScheme::A, L"BC", 200, 6000, 18849},  // 200^2 x 6000 x 0.0000785375 = 18849
        {ExportScheme::A, L"BC", 160, 9375, 18849},
        {ExportScheme::A, L"BC", 250, 6400, 31415},
        {ExportScheme::D, L"SM", 203, 6000, 18849},  // deduction 3 leaves 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.species).ToUtf8() << " " << c.d << " x " << c.length);
        EXPECT_EQ(ExportVolume(c.scheme, c.species, c.d, c.length), c.volume);
    }
}
