#include "PieceVolume.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace {

bool Is(const wchar_t* text, const wchar_t* code) { return text && std::wcscmp(text, code) == 0; }

bool AnyNegative(std::initializer_list<long> values)
{
    for (long v : values)
        if (v < 0)
            return true;
    return false;
}

// Factor with bark / debarked for the groups 0..5 of one row of the rule table.
struct StackRow {
    const wchar_t* codes[5];
    int withBark[6];
    int debarked[6];
};
constexpr StackRow kStackRows[] = {
    {{L"VR", L"NR", L"V1", L"V2", L"VG"}, {66, 66, 63, 59, 57, 56}, {73, 73, 70, 62, 67, 100}},
    {{L"Pa", L"VS"}, {64, 64, 64, 54, 54, 54}, {68, 68, 68, 60, 60, 60}},
    {{L"Zv"}, {60, 60, 60, 57, 57, 57}, {68, 68, 68, 100, 100, 100}},
    {{L"ST"}, {58, 58, 58, 58, 58, 58}, {64, 64, 64, 64, 64, 64}},
    // Group 0 is 100 here, not the group-1 values as in every other row.
    {{L"BD", L"BV"}, {100, 63, 62, 100, 100, 100}, {100, 71, 70, 100, 100, 100}},
    {{L"ED"}, {41, 41, 41, 39, 39, 39}, {41, 41, 41, 39, 39, 39}},
};

// Volume of one pole by class for groups 0..4 and 5..6; 0 beyond the table.
long PoleTable(const long (&classes)[4], int poleClass)
{
    return poleClass >= 1 && poleClass <= 4 ? classes[poleClass - 1] : 0;
}
constexpr long kZkLow[4] = {15, 35, 85, 0};
constexpr long kZkHigh[4] = {30, 70, 105, 0};
constexpr long kZdLow[4] = {185, 335, 500, 735};
constexpr long kZdHigh[4] = {200, 350, 610, 610};

} // namespace

long RoundedProduct(std::initializer_list<long> values, long divisor)
{
    // The product of the scaled integers is formed exactly (a float product loses units
    // past 2^24 and then rounds a volume just below a half up, or one on a half down), and
    // held near the 32-bit range so that no further factor overflows it.
    constexpr __int128 kCap = static_cast<__int128>(INT32_MAX) * 1000000000;
    __int128 product = 1;
    for (long v : values) {
        product *= v;
        if (product > kCap)
            product = kCap;
        else if (product < -kCap)
            product = -kCap;
    }
    if (divisor < 1)
        divisor = 1;
    // Add a half and truncate toward zero, as the entry screens round.
    const __int128 rounded = (product + divisor / 2) / divisor;
    if (rounded >= INT32_MAX)
        return INT32_MAX;
    if (rounded <= INT32_MIN)
        return INT32_MIN;
    return static_cast<long>(rounded);
}

long StackFactor(int group, const wchar_t* sortiment, const wchar_t* odkor)
{
    if (group < 0 || group > 5)
        group = 0;
    const bool debarked = Is(odkor, L"RO");
    for (const StackRow& row : kStackRows)
        for (const wchar_t* code : row.codes)
            if (code && Is(sortiment, code))
                return debarked ? row.debarked[group] : row.withBark[group];
    return 0;
}

long StackedPm(long vyska, long sirka, long dlzka)
{
    if (AnyNegative({vyska, sirka, dlzka}))
        return 0;
    return RoundedProduct({vyska, sirka, dlzka}, 10000);
}

long StackedVolume(long faktor, long pm)
{
    if (AnyNegative({faktor, pm}))
        return 0;
    return RoundedProduct({faktor, pm}, 100);
}

int PoleClass(const wchar_t* akost)
{
    if (!akost)
        return 0;
    // Trailing blanks aside, the text must begin with a digit; the digits that lead it count.
    long value = 0;
    for (const wchar_t* c = akost; *c >= L'0' && *c <= L'9'; ++c) {
        value = value * 10 + (*c - L'0');
        if (value > INT32_MAX / 10)
            break;
    }
    return static_cast<int>(value);
}

PoleResult CalcPole(int group, const wchar_t* sortiment, int poleClass, long count)
{
    PoleResult r;
    const bool low = group <= 4;      // groups 0 to 4 (0: blank or unknown species)
    const bool high = group == 5 || group == 6;
    if (Is(sortiment, L"Zk")) {
        r.faktor = low ? PoleTable(kZkLow, poleClass) : high ? PoleTable(kZkHigh, poleClass) : 0;
        r.volume = RoundedProduct({r.faktor, count}, 100);
    } else if (Is(sortiment, L"Zd")) {
        r.faktor = low ? PoleTable(kZdLow, poleClass) : high ? PoleTable(kZdHigh, poleClass) : 0;
        r.volume = RoundedProduct({count, r.faktor}, 100);
    } else if (Is(sortiment, L"Tm")) {
        r.faktor = poleClass == 0 ? 5 : 10L * poleClass;
        r.volume = RoundedProduct({r.faktor, count}, 1);
    } else {
        return r;  // Faktor 0, Kubatura as it was
    }
    r.volumeSet = true;
    if (count < 0)
        r.volume = 0;
    return r;
}

long SawnVolume(long pocet, long hrubka, long faktor, long dlzka, long sirka)
{
    if (AnyNegative({pocet, hrubka, faktor, dlzka, sirka}))
        return 0;
    return RoundedProduct({pocet, hrubka, faktor, dlzka, sirka}, 1000000);
}
