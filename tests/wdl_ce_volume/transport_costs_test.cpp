/*
 * Checks transport costs worked out from a volume, a distance, three rates and a fixed positioning
 * charge, with volume and money in hundredths. Each cost is formatted for display by FormatCost,
 * while Dopravne gives the total as a truncated whole number, so the two can differ by a
 * hundredth.
 */
#include <gtest/gtest.h>

#include <climits>

#include "TransportCosts.h"

// 25.00 x 30 x 1.50 = 1125.00, which is 112500 in the total. Zero and negative costs show as empty
// text, but a negative one still counts in the total: -50 - 1 = -51.
TEST(TransportCosts, CostsAndTotal) {
    struct Case {
        TransportValues v;
        const wchar_t* haulage;
        const wchar_t* loading;
        const wchar_t* unloading;
        const wchar_t* positioning;
        long dopravne;
    } cases[] = {
        // m3, km, Odvoz, Nakladanie, Vykladanie, Pristavne
        {{2500, 30, 150, 0, 0, 0}, L"  1125.00", L"", L"", L"", 112500},
        {{1, 7, 628, 0, 0, 0}, L"     0.44", L"", L"", L"", 43},  // 0.4396 shown, 43.96 truncated
        {{1, 0, 0, 33, 0, 0}, L"", L"     0.00", L"", L"", 0},   // 0.0033 is above 0
        {{0, 0, 0, 0, 0, 15000}, L"", L"", L"", L"   150.00", 15000},
        {{1000, 0, 0, 250, 300, 5000}, L"", L"    25.00", L"    30.00", L"    50.00", 10500},
        {{0, 0, 0, 0, 0, 0}, L"", L"", L"", L"", 0},
        {{100, 10, -5, 0, 0, -1}, L"", L"", L"", L"", -51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dopravne);
        EXPECT_EQ(FormatCost(HaulageCost(c.v)), c.haulage);
        EXPECT_EQ(FormatCost(LoadingCost(c.v)), c.loading);
        EXPECT_EQ(FormatCost(UnloadingCost(c.v)), c.unloading);
        EXPECT_EQ(FormatCost(PositioningCost(c.v)), c.positioning);
        EXPECT_EQ(Dopravne(c.v), c.dopravne);
    }
}

TEST(TransportCosts, TotalSaturatesInsteadOfWrapping) {
    const TransportValues max{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    EXPECT_EQ(Dopravne(max), INT32_MAX);
    // Just beyond 32 bits: 99999 m3 x 999 km x 99.99 Sk.
    EXPECT_EQ(Dopravne({9999999, 999, 9999, 0, 0, 0}), INT32_MAX);
    const TransportValues low{INT32_MAX, INT32_MAX, INT32_MIN, 0, 0, 0};
    // The lower limit needs the same care: three factors of about 2^31 overflow 64 bits too.
    EXPECT_EQ(Dopravne(low), INT32_MIN);
}

TEST(TransportCosts, ProductInTheGivenOrder) {
    // The reports multiply the haulage in their own orders; each is a float product.
    EXPECT_FLOAT_EQ(TransportProduct({30, 150, 2500}, 0.0001f), 1125.0f);
    // With no factors the scale comes back unchanged.
    EXPECT_EQ(TransportProduct({}, 0.5f), 0.5f);
}
