/*
 * Works out the volume, bark value, bark deduction and diameter class of a log from its measures
 * and codes. CalcLog drives it: it turns the species into a group, picks one rule for the volume
 * of a single piece (formula, cylinder, volume table or bark table), multiplies by the count and
 * last chooses the class. The class comes last because one kind of log is classed by the diameter
 * left after the bark deduction. Nothing is kept between calls, and the tables come in as a
 * parameter.
 */
#include "LogVolume.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "CodeTables.h"

namespace {

constexpr double kUnderBarkFactor = 1273.8853503184712;  // 400 / 0.314

bool Is(const wchar_t* text, const wchar_t* code) { return text && std::wcscmp(text, code) == 0; }

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN fails both comparisons, so it needs its own test.
long Clamp32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<long>(v);
}

// Add 0.5 and truncate toward zero.
long Round(double v) { return Clamp32(std::trunc(v + 0.5)); }

// One exception: group, length and over-bark diameter in cm are the key, volume is that of one
// piece in 0.01 m3.
struct Fixed {
    int group;
    long length, diameter, volume;
};
// Volumes that the official tables give for these logs instead of the bark rule.
constexpr Fixed kFixed[] = {
    {1, 400, 20, 12}, {1, 400, 24, 17}, {1, 400, 26, 20}, {1, 400, 35, 36},
    {1, 400, 44, 57}, {1, 450, 50, 83}, {1, 500, 33, 40}, {1, 550, 21, 17},
    {3, 600, 60, 152}, {5, 300, 53, 63}, {5, 300, 39, 34}, {5, 400, 20, 12},
    {5, 400, 46, 63}, {5, 450, 43, 62}, {5, 450, 47, 74}, {5, 600, 38, 64},
};

}  // namespace

long TimesCount(long perPiece, long count) {
    // The cast must stand before the multiplication, since long has only 32 bits on some platforms
    // and the product would overflow before the clamp.
    long long v = static_cast<long long>(perPiece) * count;
    return static_cast<long>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

long BarkValue(const LogTables& tables, int group, long diameter) {
    // Groups 2 to 6 use rows 1 to 5, every other group shares row 0. Diameters outside the table
    // take its nearest end: 5 cm reads entry 0 (11 cm), 120 cm reads entry 89 (100 cm).
    int table = (group >= 2 && group <= 6) ? group - 1 : 0;
    long entry = std::clamp<long>(diameter - 11, 0, kBarkEntries - 1);
    return tables.bark[table][entry];
}

long VcVolume(long diameter, long length, bool ko) {
    long b = ko ? 0 : 1;
    // The length in metres goes through a float, so its rounding error enters both powers.
    // Computing it in double could move a result that lies close to a half.
    float l = static_cast<float>(length) * 0.01f;
    double dl = static_cast<double>(l);
    // A diameter at or below the bark allowance has no stem term (no power of a negative).
    double stem = diameter - b > 0 ? 0.009468 * std::pow(static_cast<double>(diameter - b), 1.952107) *
                                         std::pow(dl, 1.069395)
                                   : 0.0;
    return Round(stem + 0.00589 * std::pow(dl, 3.0));
}

long CylinderVolume(long diameter, long length) {
    double d = static_cast<double>(diameter);
    // 0.0000785 is 3.14 / 4 with cm2 x cm scaled to 0.01 m3. A log of 20 cm and 400 cm gives
    // 12.56, stored as 13.
    return Round(d * d * static_cast<double>(length) * 0.0000785);
}

long BarkVolume(long length, long zrazka) {
    // length x (zrazka / 10000) x 0.1, formed exactly on the scaled integers: in binary
    // floating point a product on an exact half (625 cm at 0,5680 gives 35.5) falls just
    // short of it and rounds down.
    const __int128 product = static_cast<__int128>(length) * zrazka;
    // Adding half the divisor makes the integer division round halves up: 625 x 5680 = 3550000,
    // plus 50000, divided by 100000 gives 36.
    const __int128 rounded = (product + 50000) / 100000;
    return static_cast<long>(std::clamp<__int128>(rounded, INT32_MIN, INT32_MAX));
}

// Without a match volume stays untouched, so the caller can pass in its calculated value and have
// it replaced only by an exception.
bool FixedVolume(int group, long length, long diameter, long& volume) {
    for (const Fixed& f : kFixed) {
        if (f.group == group && f.length == length && f.diameter == diameter) {
            volume = f.volume;
            return true;
        }
    }
    return false;
}

long LookupVolumeTable(const VolumeTable& table, long length, long diameter) {
    auto column = std::find(table.diameters.begin(), table.diameters.end(), diameter);
    size_t index = static_cast<size_t>(column - table.diameters.begin());
    // rowLimit counts the header line, which rows does not hold, hence the minus one. A limit of 0
    // walks no row.
    size_t walked = std::min(table.rows.size(), static_cast<size_t>(std::max(table.rowLimit - 1, 0)));
    for (size_t r = 0; r < walked; ++r) {
        const VolumeTable::Row& row = table.rows[r];
        // A diameter missing from the header gives an index equal to the number of columns, which
        // this size test turns away. A row too short for the column is passed over and the walk
        // goes on.
        if (row.key == length && index < row.cells.size()) return row.cells[index];
    }
    return 0;
}

// Every class text has two characters, padded with a blank. The Vc limits differ from the others:
// with a blank kind, 19 cm is "2 " for Vc and "1 " otherwise.
bool DiameterClass(const wchar_t* druh, bool vc, long d, double x, bool druhEntered, CString& hrSt) {
    if (Is(druh, L" ")) {
        if (vc) {
            hrSt = d <= 18 ? L"1 " : d <= 28 ? L"2 " : d <= 38 ? L"3 " : d <= 48 ? L"4 " : d <= 58 ? L"5 " : L"6+";
        } else {
            hrSt = d <= 9    ? L"0 "
                   : d <= 19 ? L"1 "
                   : d <= 29 ? L"2 "
                   : d <= 39 ? L"3 "
                   : d <= 49 ? L"4 "
                   : d <= 59 ? L"5 "
                             : L"6+";
        }
        return true;
    }
    if (Is(druh, L"e")) {
        if (vc) {
            hrSt = d <= 18   ? L"1 "
                   : d <= 23 ? L"2a"
                   : d <= 28 ? L"2b"
                   : d <= 33 ? L"3a"
                   : d <= 38 ? L"3b"
                   : d <= 48 ? L"4 "
                   : d <= 58 ? L"5 "
                             : L"6+";
        } else {
            // Outside Vc this kind is classed by the unrounded diameter after bark deduction, so
            // the limits are exclusive: 14.9 is "1a" and 15.0 is "1b".
            hrSt = x < 10    ? L"0 "
                   : x < 15  ? L"1a"
                   : x < 20  ? L"1b"
                   : x < 25  ? L"2a"
                   : x < 30  ? L"2b"
                   : x < 35  ? L"3a"
                   : x < 40  ? L"3b"
                   : x < 50  ? L"4 "
                   : x < 60  ? L"5 "
                             : L"6+";
        }
        return true;
    }
    if (Is(druh, L"p")) {
        // The diameter as the column shows it: right-aligned in four places, blank when
        // zero or negative.
        std::wstring text = d <= 0 ? std::wstring() : std::to_wstring(d);
        if (text.size() < 4) text.insert(0, 4 - text.size(), L' ');
        // The last two of the four places are taken: 7 gives " 7", 35 gives "35" and 123 gives
        // "23".
        hrSt = CString(std::wstring_view(text).substr(2, 2));
        return true;
    }
    // The dashes are written only at the moment Druh is entered. Later recalculations fall through
    // to false and leave HrSt alone.
    if (Is(druh, L"n") && druhEntered) {
        hrSt = L"--";
        return true;
    }
    return false;
}

CString MakeSortMerg(const wchar_t* sortiment, long cisSort) {
    std::wstring s = sortiment ? sortiment : L"";
    s.resize(2, L' ');
    std::wstring n = cisSort <= 0 ? std::wstring() : std::to_wstring(cisSort);  // shown blank
    if (n.size() < 3) n.insert(0, 3 - n.size(), L' ');
    return CString(std::wstring_view(s + n).substr(0, 5));
}

LogResult CalcLog(const LogInput& in, const LogTables& tables) {
    LogResult r;
    const long d = in.diameter, L = in.length, n = in.count;
    int g = LogGroupOf(in.species);
    const bool ko = Is(in.odkor, L"KO");
    const bool vc = Is(in.sortiment, L"Vc");
    double s = 0;

    if (vc) {
        r.volume = TimesCount(VcVolume(d, L, ko), n);
        // The bark value belongs to this log too, not to the one entered before it.
        r.zrazka = ko ? 0 : BarkValue(tables, g, d);
    } else {
        // Group 0 occurs in no fixed entry and z becomes 0, so a KO log always ends at the plain
        // cylinder volume.
        if (ko) g = 0;
        const long z = ko ? 0 : BarkValue(tables, g, d);
        r.zrazka = z;
        // The floor of 11 matches the first entry of the bark table. With z = 5680 and 30 cm, s is
        // 30 - 26.9 = 3.1 cm.
        if (z > 0) s = static_cast<double>(std::max(d, 11L)) - std::sqrt(static_cast<double>(z) / 10000.0 * kUnderBarkFactor);

        const VolumeTable* table = nullptr;
        long perPiece = 0;
        // Empty bark tables also lead here, because every bark value is then 0.
        if (d == 0 || z <= 0) {
            perPiece = CylinderVolume(d, L);
        } else if (g == 7) {
            table = &tables.sc;
        } else if (g == 8) {
            table = &tables.tp;
        } else if (g == 2) {
            table = &tables.jd;
        } else if (g == 3 && L == 1160) {
            table = &tables.bo;
        } else {
            perPiece = BarkVolume(L, z);
        }
        // A volume table has the last word: a missing length or diameter gives 0, and the fixed
        // volumes are tried only for the calculated rules.
        if (table) {
            perPiece = LookupVolumeTable(*table, L, d);
        } else {
            FixedVolume(g, L, d, perPiece);
        }
        r.volume = TimesCount(perPiece, n);
    }
    // A negative measure (a lookup reply can carry a sign) has no volume, so the save is
    // refused instead of storing a volume computed from the end of a table.
    if (d < 0 || L < 0 || n < 0) r.volume = 0;
    r.group = g;
    r.deduction = s;
    r.exportDiameter = static_cast<double>(d) - s;
    r.classSet = DiameterClass(in.druh, vc, d, r.exportDiameter, in.druhEntered, r.hrSt);
    return r;
}
