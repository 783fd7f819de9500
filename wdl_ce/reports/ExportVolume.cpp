#include "ExportVolume.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "CodeTables.h"

namespace {

constexpr int kSpecies = 38;  // valid species codes, in the order of SpeciesCodes

// Export A row (1..37) and Export D group (1..8) per species; 0: no deduction.
constexpr int kExportARow[kSpecies] = {
    1, 2, 7, 5, 37, 37, 3, 3, 14, 9, 21, 30, 20, 22, 37, 37, 37, 37, 6,
    11, 6, 8, 10, 37, 12, 37, 37, 34, 37, 29, 29, 29, 24, 16, 37, 0, 0, 0};
constexpr int kExportDGroup[kSpecies] = {
    1, 2, 4, 6, 8, 8, 6, 6, 7, 8, 6, 7, 7, 3, 7, 6, 7, 7, 6,
    7, 6, 5, 7, 0, 7, 7, 6, 7, 6, 7, 2, 2, 6, 8, 0, 0, 0, 0};

// The eight deduction vectors (cm by diameter column 0..10) that the 37 rows share.
constexpr double kVectors[8][11] = {
    {0, 0.5, 0.8, 1.05, 1.3, 1.8, 2.25, 2.75, 3.4, 3.85, 3.85},        // a
    {0, 0.6, 0.9, 1.2, 1.5, 2.05, 2.65, 3.45, 4.6, 5.8, 5.8},          // b
    {0, 0.8, 1.2, 1.6, 1.9, 2.5, 2.9, 3.4, 4.1, 4.5, 4.5},             // c
    {0, 1.1, 1.6, 2.1, 2.65, 3.65, 4.7, 6.0, 8.1, 10.15, 10.15},       // d
    {0, 1.0, 1.4, 1.8, 2.2, 3.1, 4.0, 4.75, 5.45, 6.05, 6.05},         // e
    {0, 0.7, 0.8, 0.9, 1.0, 1.4, 1.7, 2.1, 2.5, 2.9, 2.9},             // f
    {0, 0.45, 0.6, 0.75, 0.9, 1.15, 1.45, 1.8, 2.4, 3.0, 3.0},         // g
    {0, 0.15, 0.75, 1.3, 1.8, 2.65, 3.3, 3.85, 4.05, 3.4, 3.4},        // h
};
// Vector of rows 1..37 (index row - 1).
constexpr int kRowVector[37] = {
    0, 1, 2, 3, 4, 5, 6, 7,                 // 1-8
    0, 1, 2, 4, 3, 5, 6, 7,                 // 9-16
    1, 2, 3, 5, 6, 7,                       // 17-22
    1, 2, 3, 4, 5, 6, 7,                    // 23-29
    0, 1, 2, 3, 4, 5, 6, 7,                 // 30-37
};

constexpr long kAThresholds[] = {7, 12, 17, 22, 32, 42, 55, 75, 95};

struct DGroup {
    int count;
    long thresholds[4];
};
constexpr DGroup kDGroups[8] = {
    {2, {27, 51}}, {3, {23, 39, 56}}, {4, {21, 38, 54, 71}}, {1, {42}},
    {3, {19, 30, 45}}, {1, {31}}, {1, {31}}, {1, {31}},
};

template <size_t N>
int Reached(const long (&thresholds)[N], int count, long diameter) {
    int column = 0;
    for (int i = 0; i < count; ++i)
        if (diameter >= thresholds[i]) ++column;
    return column;
}

}  // namespace

double ExportDeduction(ExportScheme scheme, const wchar_t* species, long diameter) {
    int index = SpeciesIndex(species);
    if (index < 0 || index >= kSpecies) return 0;
    if (scheme == ExportScheme::A) {
        int row = kExportARow[index];
        if (row <= 0) return 0;
        int column = Reached(kAThresholds, 9, diameter);
        return kVectors[kRowVector[row - 1]][column];
    }
    int group = kExportDGroup[index];
    if (group <= 0) return 0;
    const DGroup& g = kDGroups[group - 1];
    int column = Reached(g.thresholds, g.count, diameter);
    // Deduction is the column number plus one where the group's thresholds reach.
    return column <= g.count ? column + 1.0 : 0.0;
}

long ExportVolume(ExportScheme scheme, const wchar_t* species, long diameter, long length) {
    // The deductions have at most two decimals, so the volume is formed exactly in
    // hundredths of a centimetre: (d - deduction)^2 x L x 0.0000785375 truncated. In binary
    // floating point a whole volume (200 cm over 60 m: 18849) came out just below itself
    // and lost a unit to the truncation.
    const long long deduction = std::llround(ExportDeduction(scheme, species, diameter) * 100);
    // Measures beyond the 32-bit columns count as their largest value.
    diameter = std::min<long>(diameter, INT32_MAX);
    length = std::min<long>(length, INT32_MAX);
    const __int128 r = static_cast<__int128>(diameter) * 100 - deduction;
    // A deduction beyond the diameter, or a negative measure, leaves no wood to square.
    if (r < 0 || length < 0) return 0;
    const __int128 squareTimesLength = r * r * length;  // below 2^107 for 32-bit measures
    constexpr __int128 kScale = static_cast<__int128>(100000000) * 1000000;  // 10^14
    // Far beyond the column already; the factor below would overflow 128 bits.
    if (squareTimesLength > (static_cast<__int128>(1) << 100)) return INT32_MAX;
    const __int128 v = squareTimesLength * 785375 / kScale;
    return v >= INT32_MAX ? INT32_MAX : static_cast<long>(v);
}

CString ExportVolumeText(long volume) {
    float m3 = static_cast<float>(volume) * 0.01f;
    return CString::Formatted(L"%5.2f", static_cast<double>(m3));
}
