// The decode interface's settings and their limits; no engine is needed for these.
#include "TestDevice.h"
#include "Wandlink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length comes from the count the getter returns, not from a terminator. The start value 999
// would make a getter that leaves the count alone show up.
std::wstring Prefix()
{
    wchar_t buf[64];
    DWORD n = 999;
    EXPECT_EQ(HH_Decode_GetPrefix(buf, &n), 1);
    return std::wstring(buf, n);
}

std::wstring Suffix()
{
    wchar_t buf[64];
    DWORD n = 999;
    EXPECT_EQ(HH_Decode_GetSuffix(buf, &n), 1);
    return std::wstring(buf, n);
}

class DecodeApi : public ::testing::Test {
protected:
    // Init returns 0 here but still resets the settings, so each test begins with the defaults
    // whatever the one before it stored.
    void SetUp() override { HH_Decode_Init(1); } // no port: the defaults all the same
    void TearDown() override { HH_Decode_DeInit(); }
    TestDevice dev;
};

} // namespace

TEST_F(DecodeApi, InitWithoutAPortGivesZeroAndTheDefaults)
{
    // Two settings are moved off their defaults first, so that the checks below prove a reset by
    // the second Init.
    HH_Decode_SetPrefix(L"X");
    HH_Decode_SetResultType(HH_RESULT_CLIPBOARD);
    EXPECT_EQ(HH_Decode_Init(1), 0);
    DWORD v = 0;
    int flag = 0;
    // Starts as non-null so that the null target read below must have been written by the getter.
    HWND target = reinterpret_cast<HWND>(1);
    EXPECT_EQ(HH_Decode_GetScanTimeout(&v), 1);
    EXPECT_EQ(v, 9900u);
    EXPECT_EQ(HH_Decode_GetResultType(&v), 1);
    EXPECT_EQ(v, HH_RESULT_KEYSTROKES);
    EXPECT_EQ(HH_Decode_GetEnable(&flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(HH_Decode_GetBeepEnable(&flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(HH_Decode_GetResultTarget(&target), 1);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(Prefix(), L"");
    // Every command fails on the closed port; DeInit has nothing to close.
    EXPECT_EQ(HH_Decode_SetFactoryDefault(), 0);
    EXPECT_EQ(HH_Decode_SetEnable(0), 0);
    EXPECT_EQ(HH_Decode_Trigger(1), 0);
    EXPECT_EQ(HH_Decode_DeInit(), 0);
    // Any mode but 1 leaves the library inactive.
    EXPECT_EQ(HH_Decode_Init(0), 1);
    // Init(0) reported success but opened no port, so there is again nothing to close.
    EXPECT_EQ(HH_Decode_DeInit(), 0);
}

TEST_F(DecodeApi, ScanTimeoutTakesOnly100To9999)
{
    DWORD v = 0;
    // The values just outside both limits, then zero and the largest DWORD, which is what -1 turns
    // into. A refused value leaves the earlier setting in place.
    for (DWORD bad : {0u, 99u, 10000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(HH_Decode_SetScanTimeout(bad), 0) << bad;
        HH_Decode_GetScanTimeout(&v);
        EXPECT_EQ(v, 9900u) << bad;
    }
    for (DWORD good : {100u, 9999u}) {
        HH_Decode_SetScanTimeout(good); // stored; the engine is not there to acknowledge
        HH_Decode_GetScanTimeout(&v);
        EXPECT_EQ(v, good);
    }
}

TEST_F(DecodeApi, ResultTypesAbove2AreRefused)
{
    DWORD v = 0;
    // A value other than the default goes in first; otherwise a refusal that reset the setting
    // would go unnoticed.
    EXPECT_EQ(HH_Decode_SetResultType(HH_RESULT_MESSAGE), 1);
    EXPECT_EQ(HH_Decode_SetResultType(3), 0);
    EXPECT_EQ(HH_Decode_SetResultType(0xFFFFFFFFu), 0);
    HH_Decode_GetResultType(&v);
    EXPECT_EQ(v, HH_RESULT_MESSAGE);
    EXPECT_EQ(HH_Decode_SetResultType(HH_RESULT_CLIPBOARD), 1);
    HH_Decode_GetResultType(&v);
    EXPECT_EQ(v, HH_RESULT_CLIPBOARD);
}

TEST_F(DecodeApi, TextsAreReplacedWithinTheirLimitsAndLongerOnesRefused)
{
    EXPECT_EQ(HH_Decode_SetPrefix(L"ABC"), 1);
    // Shorter than the text before it, so leftovers of ABC would show.
    EXPECT_EQ(HH_Decode_SetPrefix(L"X"), 1);
    EXPECT_EQ(Prefix(), L"X");
    // 63 characters are the limit, which leaves room for a terminator in 64. The longer text and
    // the null pointer are refused without touching the stored prefix.
    const std::wstring p63(63, L'p');
    EXPECT_EQ(HH_Decode_SetPrefix(p63.c_str()), 1);
    EXPECT_EQ(HH_Decode_SetPrefix((p63 + L"q").c_str()), 0);
    EXPECT_EQ(HH_Decode_SetPrefix(nullptr), 0);
    EXPECT_EQ(Prefix(), p63);
    EXPECT_EQ(HH_Decode_SetSuffix(L"END"), 1);
    EXPECT_EQ(HH_Decode_SetSuffix(std::wstring(64, L's').c_str()), 0);
    EXPECT_EQ(Suffix(), L"END");

    using Setter = int (*)(LPCWSTR);
    using Getter = int (*)(LPWSTR, DWORD*);
    const std::pair<Setter, Getter> sounds[] = {
        {HH_Decode_SetBeepSuccessFile, HH_Decode_GetBeepSuccessFile},
        {HH_Decode_SetBeepFailFile, HH_Decode_GetBeepFailFile},
    };
    for (auto [set, get] : sounds) {
        // The folder part has 9 characters, and 9 + 250 = 259 is the longest name accepted. It
        // fills buf[0] to buf[258], so the marker in buf[259] is the first place a terminator
        // would land.
        const std::wstring name259 = L"\\Windows\\" + std::wstring(250, L'w');
        EXPECT_EQ(set(name259.c_str()), 1);
        EXPECT_EQ(set((name259 + L"x").c_str()), 0);
        wchar_t buf[260];
        buf[259] = L'#';
        DWORD n = 0;
        EXPECT_EQ(get(buf, &n), 1);
        EXPECT_EQ(std::wstring(buf, n), name259);
        EXPECT_EQ(buf[259], L'#'); // no terminator written
        EXPECT_EQ(get(nullptr, &n), 0);
        EXPECT_EQ(get(buf, nullptr), 0);
    }
}

TEST_F(DecodeApi, TriggerSetsTheSuffixToTabEvenWhenOff)
{
    // The suffix is replaced even though the call returns 0 and starts no decode. A caller that
    // wants another suffix has to set it again after Trigger.
    HH_Decode_SetSuffix(L"END");
    EXPECT_EQ(HH_Decode_Trigger(0), 0);
    EXPECT_EQ(Suffix(), L"\t");
}

TEST_F(DecodeApi, SymbologyNamesAndTheUnsupportedPerSymbologyCalls)
{
    wchar_t name[260] = {};
    // The ids run from 0 to 46 without regard to any engine; 47 is the first one refused.
    EXPECT_EQ(HH_Decode_SymGetName(33, name), 1);
    EXPECT_STREQ(name, L"Aztec");
    EXPECT_EQ(HH_Decode_SymGetName(0, name), 1);
    EXPECT_STREQ(name, L"UPC-A");
    EXPECT_EQ(HH_Decode_SymGetName(46, name), 1);
    EXPECT_STREQ(name, L"UPU FICS Postal");
    EXPECT_EQ(HH_Decode_SymGetName(47, name), 0);
    EXPECT_EQ(HH_Decode_SymGetName(4, nullptr), 0);

    // The 7 shows that a failing getter leaves the caller's variable alone.
    int flag = 7;
    EXPECT_EQ(HH_Decode_SymSetEnable(4, 0), 0);
    EXPECT_EQ(HH_Decode_SymGetEnable(4, &flag), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(HH_Decode_GetResult(nullptr), 0);
    EXPECT_EQ(HH_Decode_GetScanTimeout(nullptr), 0);
}
