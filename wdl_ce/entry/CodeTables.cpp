/*
 * Holds the code vocabulary as character buffers with pointer tables laid over them. Lookups walk
 * the pointers and compare whole texts, while the setters overwrite the buffers behind unchanged
 * pointers. A species code is first turned into its position, which then indexes both group
 * arrays, so all three must keep the same order.
 */
#include "CodeTables.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

namespace {

using Slot = wchar_t[kCodeChars + 1];

// The buffers are plain static arrays and the pointer tables point at them, so all of
// it is constant-initialised before any other static object runs.
Slot gSpecies[kSpeciesSlots] = {
    L"SM", L"JD", L"BK", L"DB", L"OM", L"OT", L"BO", L"BB", L"AG", L"BT",
    L"BR", L"CR", L"CS", L"DG", L"GK", L"HB", L"HR", L"JB", L"JH", L"JL",
    L"JN", L"JS", L"LP", L"LB", L"OC", L"OK", L"OS", L"PL", L"SC", L"TD",
    L"TS", L"TX", L"VJ", L"VR", L"BH", L"BC", L"GJ", L"TK", L"  ", L"  "};

// The start values are kept a second time because the setters overwrite gQuick. Both lists must
// agree, or a reset would give other codes than a fresh start.
constexpr const wchar_t* kQuickInit[kQuickSpeciesSlots] = {
    L"SM", L"JD", L"BK", L"DB", L"OM", L"OT", L"BO", L"BB", L"AG", L"BT", L"BR"};
Slot gQuick[kQuickSpeciesSlots] = {
    L"SM", L"JD", L"BK", L"DB", L"OM", L"OT", L"BO", L"BB", L"AG", L"BT", L"BR"};

constexpr const wchar_t* kQualityInit[kQualitySlots] = {
    L"1  ", L"2  ", L"3A ", L"3B ", L"4  ", L"5  ", L"AA ", L"3S ",
    L"3V ", L"SD ", L"SK ", L"SU ", L"SP ", L"ST ", L"BP ", L"BV ",
    L"ZB ", L"V  ", L"A  ", L"   ", L"   ", L"   ", L"   ", L"   "};
Slot gQuality[kQualitySlots] = {
    L"1  ", L"2  ", L"3A ", L"3B ", L"4  ", L"5  ", L"AA ", L"3S ",
    L"3V ", L"SD ", L"SK ", L"SU ", L"SP ", L"ST ", L"BP ", L"BV ",
    L"ZB ", L"V  ", L"A  ", L"   ", L"   ", L"   ", L"   ", L"   "};

Slot gLogSort[kSortSlots] = {
    L"Vy", L"Vc", L"BD", L"Vk", L"Nk", L"DR", L"BV", L"  ", L"  ", L"  ", L"  ", L"  "};
Slot gStackSort[kSortSlots] = {
    L"VR", L"NR", L"Pa", L"Zv", L"ST", L"V1", L"V2", L"VG", L"VS", L"ED", L"BD", L"BV"};
Slot gPoleSort[kSortSlots] = {
    L"Zd", L"Tm", L"Zk", L"  ", L"  ", L"  ", L"  ", L"  ", L"  ", L"  ", L"  ", L"  "};

// Cuts to three characters and ends the text right after them without padding. A quality set as
// "V" is therefore stored as "V" and no longer equals "V  ".
void Put(Slot& slot, std::wstring_view text) {
    size_t n = std::min<size_t>(text.size(), kCodeChars);
    std::wmemcpy(slot, text.data(), n);
    slot[n] = L'\0';
}

// Lists consecutive buffer addresses: WDL_SLOTS12(a, 12) gives a[12] to a[23]. The calls for one
// table must add up to its size, as 3 x 12 + 4 = 40 for the species.
#define WDL_SLOTS4(a, i) &a[i][0], &a[i + 1][0], &a[i + 2][0], &a[i + 3][0]
#define WDL_SLOTS12(a, i) WDL_SLOTS4(a, i), WDL_SLOTS4(a, i + 4), WDL_SLOTS4(a, i + 8)

}  // namespace

const wchar_t* SpeciesCodes[kSpeciesSlots] = {
    WDL_SLOTS12(gSpecies, 0), WDL_SLOTS12(gSpecies, 12), WDL_SLOTS12(gSpecies, 24),
    WDL_SLOTS4(gSpecies, 36)};
int SpeciesCount = 38;

// Entry i belongs to SpeciesCodes[i]: "BK" at position 2 has stack group 3 and log group 5. A
// species inserted in one array has to be inserted in the others too.
const int StackGroups[kSpeciesSlots] = {
    1, 1, 3, 5, 5, 5, 2, 2, 5, 3, 4, 5, 5, 2, 4, 3, 5, 5, 3, 4,
    5, 3, 4, 2, 5, 5, 4, 5, 2, 4, 1, 2, 2, 4, 3, 1, 1, 1, 1, 1};
const int LogGroups[kSpeciesSlots] = {
    1, 2, 5, 6, 5, 6, 3, 4, 6, 6, 6, 6, 5, 3, 6, 5, 5, 5, 5, 6,
    5, 6, 5, 3, 6, 5, 8, 5, 7, 8, 8, 3, 3, 6, 6, 3, 6, 8, 0, 0};

const wchar_t* QuickSpecies[kQuickSpeciesSlots] = {
    WDL_SLOTS4(gQuick, 0), WDL_SLOTS4(gQuick, 4), &gQuick[8][0], &gQuick[9][0], &gQuick[10][0]};
const wchar_t* QualityCodes[kQualitySlots] = {WDL_SLOTS12(gQuality, 0), WDL_SLOTS12(gQuality, 12)};

const wchar_t* LogSortCodes[kSortSlots] = {WDL_SLOTS12(gLogSort, 0)};
const wchar_t* StackSortCodes[kSortSlots] = {WDL_SLOTS12(gStackSort, 0)};
const wchar_t* PoleSortCodes[kSortSlots] = {WDL_SLOTS12(gPoleSort, 0)};

// Text and code share their index, so "Netriedené" at 3 is stored as "n". The null at 4 stops
// CodeIndex.
const wchar_t* DruhTexts[5] = {L"Export", L"Priemer", L"Obyčajný", L"Netriedené", nullptr};
const wchar_t* DruhCodes[5] = {L"e", L"p", L" ", L"n", nullptr};
const wchar_t* TypTexts[5] = {L"Príjem", L"Výdaj", L"Výdaj - WiFi", L"Výdaj - čísla", nullptr};
const wchar_t* TypCodes[5] = {L" ", L"V", L"W", L"C", nullptr};

#undef WDL_SLOTS12
#undef WDL_SLOTS4

void SetQuickSpecies(int slot, const wchar_t* code) {
    if (slot >= 0 && slot < kQuickSpeciesSlots) Put(gQuick[slot], code ? code : L"");
}

void SetQualityCode(int slot, const wchar_t* code) {
    if (slot >= 0 && slot < kQualitySlots) Put(gQuality[slot], code ? code : L"");
}

// Restores the two tables that have setters; SpeciesCount is left as it is.
void ResetCodeTables() {
    for (int i = 0; i < kQuickSpeciesSlots; ++i) Put(gQuick[i], kQuickInit[i]);
    for (int i = 0; i < kQualitySlots; ++i) Put(gQuality[i], kQualityInit[i]);
}

// The first match wins: three blanks in the initial quality table give 19, though 19 to 23 are all
// blank.
int CodeIndex(const wchar_t* const* table, std::size_t slots, const wchar_t* code) {
    std::wstring_view text = code ? code : L"";
    // The null test must come before the comparison, which reads the text behind the pointer.
    for (std::size_t i = 0; i < slots && table[i]; ++i)
        if (text == table[i]) return static_cast<int>(i);
    return -1;
}

int SpeciesIndex(const wchar_t* code) {
    if (!code || !*code) return -1;
    // SpeciesCount is writable. The clamp keeps the walk inside the 40 pointers and stops a
    // negative count from becoming a huge size_t.
    int count = std::clamp(SpeciesCount, 0, kSpeciesSlots);
    return CodeIndex(SpeciesCodes, static_cast<std::size_t>(count), code);
}

int LogGroupOf(const wchar_t* code) {
    int i = SpeciesIndex(code);
    return i < 0 ? 0 : LogGroups[i];
}

int StackGroupOf(const wchar_t* code) {
    int i = SpeciesIndex(code);
    return i < 0 ? 0 : StackGroups[i];
}
