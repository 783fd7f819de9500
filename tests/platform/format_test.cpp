#include "CString.h"

#include <gtest/gtest.h>
#include <clocale>

TEST(Format, FixedRoundsExactTiesAwayFromZero)
{
    struct Case { double v; int dec; const char* want; } cases[] = {
        {0.125, 2, "0.13"},     // exact tie
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {12.345, 2, "12.35"},   // 12.3450000000000006394884621840901672840118408203125
        {1.005, 2, "1.00"},     // 1.00499999999999989341858963598497211933135986328125
        {9.995, 2, "9.99"},     // below the tie
        {99.5, 0, "100"},
        {0.0, 2, "0.00"},
        {52428.94, 2, "52428.94"},
        {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FormatFixed(c.v, c.dec), c.want) << c.v;
}

TEST(Format, PrintfStyleConversions)
{
    struct Case { CString got; const wchar_t* want; } cases[] = {
        {CString::Formatted(L"%8.2f|%-6d|%05d", 3.45, 42, -7), L"    3.45|42    |-0007"},
        {CString::Formatted(L"%s-%s-%c", L"Smrek", "Buk ž", L'x'), L"Smrek-Buk ž-x"},
        {CString::Formatted(L"%02d.%02d.%04d", 5, 9, 2026), L"05.09.2026"},
        {CString::Formatted(L"%x %X %u %%", 255, 255, 7u), L"ff FF 7 %"},
        {CString::Formatted(L"%*d|%.3s", 4, 1, L"abcdef"), L"   1|abc"},
        {CString::Formatted(L"%+.1f %ld %I64d", 2.25, 100000L, 1234567890123LL), L"+2.3 100000 1234567890123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got.str(), std::wstring(c.want));
}

TEST(Format, IgnoresTheProcessLocale)
{
    const char* old = setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!setlocale(LC_ALL, "de_DE.UTF-8") && !setlocale(LC_ALL, "sk_SK.UTF-8"))
        setlocale(LC_NUMERIC, "C"); // no such locale here: still a valid check of the defaults
    EXPECT_EQ(CString::Formatted(L"%.2f", 12.57).str(), L"12.57");
    EXPECT_DOUBLE_EQ(platform::ParseDouble(L"12.57"), 12.57);
    setlocale(LC_ALL, saved.c_str());
}

TEST(Format, ParsesLikeTheRuntime)
{
    EXPECT_DOUBLE_EQ(platform::ParseDouble(L" 3.14 "), 3.14);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(L"-2.5e2x"), -250.0);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(L"abc"), 0.0);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(".5"), 0.5);
    EXPECT_EQ(platform::ParseLong(L"  -42abc"), -42);
    EXPECT_EQ(platform::ParseLong(L""), 0);
    EXPECT_EQ(platform::ParseLong("99999999999999999999"), 2147483647L);
}

TEST(CStringOps, EditingAndSearching)
{
    CString s(L"  Smrek  ");
    s.Trim();
    EXPECT_EQ(s, L"Smrek");
    EXPECT_EQ(s.Left(2), L"Sm");
    EXPECT_EQ(s.Right(10), L"Smrek");
    EXPECT_EQ(s.Mid(1, 3), L"mre");
    EXPECT_EQ(s.Mid(9), L"");
    EXPECT_EQ(s.Find(L'x'), -1);
    EXPECT_EQ(s.Find(L"re"), 2);
    EXPECT_EQ(s.ReverseFind(L'k'), 4);
    CString t(L"ABC");
    t += L"     ";
    EXPECT_EQ(t.GetLength(), 8);
    wchar_t* b = t.GetBuffer(20);
    b[0] = L'x';
    b[1] = 0;
    t.ReleaseBuffer();
    EXPECT_EQ(t, L"x");
    EXPECT_EQ(CString("Dĺžka").GetLength(), 5);
    EXPECT_EQ(CString("Dĺžka").ToUtf8(), "Dĺžka");
}

// Bytes that are no valid UTF-8 each stand as U+DC80..U+DCFF and are that byte again when
// written: text read and written back gives the very bytes, and valid sequences beside them
// read as their characters.
TEST(CStringOps, BytesThatAreNoValidUtf8ComeBackAsTheyWere)
{
    const struct {
        const char* bytes;
        std::wstring text;
    } cases[] = {
        {"A\xe9" "B\xff", L"A\xdce9" L"B\xdcff"},                           // a lead byte cut by a letter; FF
        {"\x80", L"\xdc80"},                                                // a lone continuation byte
        {"x\xa9\xbf", L"x\xdca9\xdcbf"},                                    // continuation bytes after a letter
        {"\xc3", L"\xdcc3"},                                                // cut by the end
        {"\xe2\x82" "a", L"\xdce2\xdc82" L"a"},                             // a three-byte sequence cut short
        {"\xc0\xaf\xe0\x80\xaf", L"\xdcc0\xdcaf\xdce0\xdc80\xdcaf"},        // overlong forms of "/"
        {"\xed\xa0\x80", L"\xdced\xdca0\xdc80"},                            // an encoded surrogate
        {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80"},                  // beyond U+10FFFF
        {"\xfe\xf8", L"\xdcfe\xdcf8"},                                      // never a lead byte
        {"\xc4\x8d\xe2\x82\xac\xf0\x9f\x98\x80", L"\u010d\u20ac\U0001F600"}, // valid: read as UTF-8
        {"\xc4\x8d\xc4", L"\u010d\xdcc4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const CString text = CString::FromUtf8(c.bytes);
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(text.ToUtf8(), c.bytes);
        std::wstring appended = L"<";
        CString::AppendUtf8(appended, c.bytes);
        EXPECT_EQ(appended, L"<" + c.text);
    }
}
