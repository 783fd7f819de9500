// Quick keys of the four entry screens, the species/quality/digit pad and the row functions.
//
// Keys labelled from QuickSpecies, QualityCodes and the assortment tables hold those
// tables' buffers, so these arrays are filled at start-up from the tables'
// (constant-initialised) pointers.
#include "CodeTables.h"
#include "KeyBar.h"

namespace {
// These ids reach a key in two ways. Behind KEYACT_TYPE the id names the edit that the key
// focuses, as with "Sor"; directly behind the label it names the edit that the label goes into, as
// with "KO". Changing an id here therefore changes both kinds of key at once.
constexpr int kSpeciesEdit = 1023;
// On logs, stacked wood and poles the "Sor" heading focuses this edit, and the four keys below it
// take their labels from a different table per screen: LogSortCodes, StackSortCodes or
// PoleSortCodes.
constexpr int kSortEdit = 1024;
// Kept apart from kSortEdit because the sawn timber keys use both: the "Sor" heading targets this
// id, while "Re" still goes into kSortEdit.
constexpr int kSortNumberEdit = 1041; // CisSort, sawn timber
// Literal codes for this edit are padded with blanks to three characters, for example "II " beside
// "III", and a new code should keep that width. Poles need seven keys for it and sawn timber six,
// so both continue into the column at x = 191, where logs and stacked wood have their bark keys.
constexpr int kQualityEdit = 1033;
// Logs offer KO and KK, stacked wood RO and RK; no key focuses this edit through KEYACT_TYPE.
constexpr int kBarkEdit = 1037;       // Odkor, filled only by these keys
// Targeted by a single key, in the cell at (191, 65) on stacked wood. That cell differs on each
// screen: "HS" on logs, a seventh class on poles and "ca" on sawn timber.
constexpr int kStackLengthEdit = 1027;
constexpr int kPartEdit = 1128;
// Reached through WDL_QUICK_TAIL, so the four quick-key keyboards share it; keysDrAkZiff does not
// use that macro and has no key for this edit.
constexpr int kRemarkEdit = 1123;
// This id and kFktButton stand directly behind the label like a fill target, but they name
// buttons, and their keys carry KEYF_INVERT from the start.
constexpr int kHrStButton = 1076;
// The key for this id must stay at index 23. WDL_QUICK_SPECIES takes 0 to 8, each table then
// supplies exactly thirteen keys, 9 to 21, and WDL_QUICK_TAIL adds 22 and 23. One key more or less
// in between would shift both tail keys. Sawn timber keeps the count with three keys of target 0
// after "Re".
constexpr int kFktButton = 1085;
} // namespace

// "Dreviny" and the eight quick species: keys 0 to 8 of the four quick-key keyboards.
#define WDL_QUICK_SPECIES                                                          \
    CVellKey(2, 0, 91, 33, L"Dreviny", KEYACT_TYPE, kSpeciesEdit, KEYF_INVERT, 0), \
    CVellKey(1, 32, 48, 34, QuickSpecies[0], kSpeciesEdit, 0, 0, 0),               \
    CVellKey(1, 65, 48, 34, QuickSpecies[1], kSpeciesEdit, 0, 0, 0),               \
    CVellKey(1, 98, 48, 34, QuickSpecies[2], kSpeciesEdit, 0, 0, 0),               \
    CVellKey(1, 131, 48, 33, QuickSpecies[3], kSpeciesEdit, 0, 0, 0),              \
    CVellKey(48, 32, 48, 34, QuickSpecies[4], kSpeciesEdit, 0, 0, 0),              \
    CVellKey(48, 65, 48, 34, QuickSpecies[5], kSpeciesEdit, 0, 0, 0),              \
    CVellKey(48, 98, 48, 34, QuickSpecies[6], kSpeciesEdit, 0, 0, 0),              \
    CVellKey(48, 131, 48, 33, QuickSpecies[7], kSpeciesEdit, 0, 0, 0)

// "Poz" and "Fkt": keys 22 and 23 of the four quick-key keyboards.
#define WDL_QUICK_TAIL                                                          \
    CVellKey(191, 98, 48, 34, L"Poz", KEYACT_TYPE, kRemarkEdit, 0, 0),          \
    CVellKey(191, 131, 48, 33, L"Fkt", kFktButton, 0, KEYF_INVERT, 0)

// Logs.
CVellKey keysVyrezyFkt[] = {
    WDL_QUICK_SPECIES,
    CVellKey(97, 0, 44, 33, L"Sor", KEYACT_TYPE, kSortEdit, KEYF_INVERT, 0),
    CVellKey(96, 32, 48, 34, LogSortCodes[0], kSortEdit, 0, 0, 0),
    CVellKey(96, 65, 48, 34, LogSortCodes[1], kSortEdit, 0, 0, 0),
    CVellKey(96, 98, 48, 34, LogSortCodes[2], kSortEdit, 0, 0, 0),
    CVellKey(96, 131, 48, 33, LogSortCodes[3], kSortEdit, 0, 0, 0),
    CVellKey(145, 0, 44, 33, L"Ak", KEYACT_TYPE, kQualityEdit, KEYF_INVERT, 0),
    CVellKey(144, 32, 48, 34, QualityCodes[0], kQualityEdit, 0, 0, 0),
    CVellKey(144, 65, 48, 34, QualityCodes[1], kQualityEdit, 0, 0, 0),
    CVellKey(144, 98, 48, 34, QualityCodes[2], kQualityEdit, 0, 0, 0),
    CVellKey(144, 131, 48, 33, QualityCodes[3], kQualityEdit, 0, 0, 0),
    CVellKey(191, 0, 48, 33, L"KO", kBarkEdit, 0, 0, 0),
    CVellKey(191, 32, 48, 34, L"KK", kBarkEdit, 0, 0, 0),
    CVellKey(191, 65, 48, 34, L"HS", kHrStButton, 0, KEYF_INVERT, 0),
    WDL_QUICK_TAIL,
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Stacked wood.
CVellKey keysRovnackaFkt[] = {
    WDL_QUICK_SPECIES,
    CVellKey(97, 0, 44, 33, L"Sor", KEYACT_TYPE, kSortEdit, KEYF_INVERT, 0),
    CVellKey(96, 32, 48, 34, StackSortCodes[0], kSortEdit, 0, 0, 0),
    CVellKey(96, 65, 48, 34, StackSortCodes[1], kSortEdit, 0, 0, 0),
    CVellKey(96, 98, 48, 34, StackSortCodes[2], kSortEdit, 0, 0, 0),
    CVellKey(96, 131, 48, 33, StackSortCodes[3], kSortEdit, 0, 0, 0),
    CVellKey(145, 0, 44, 33, L"Ak", KEYACT_TYPE, kQualityEdit, KEYF_INVERT, 0),
    CVellKey(144, 32, 48, 34, L"5  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 65, 48, 34, L"6  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 98, 48, 34, L"H  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 131, 48, 33, L"N  ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 0, 48, 33, L"RO", kBarkEdit, 0, 0, 0),
    CVellKey(191, 32, 48, 34, L"RK", kBarkEdit, 0, 0, 0),
    CVellKey(191, 65, 48, 34, L"dxšxv", KEYACT_TYPE, kStackLengthEdit, 0, 0),
    WDL_QUICK_TAIL,
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Poles: the Akost edit is the pole class ("Tr").
CVellKey keysTyceFkt[] = {
    WDL_QUICK_SPECIES,
    CVellKey(97, 0, 44, 33, L"Sor", KEYACT_TYPE, kSortEdit, KEYF_INVERT, 0),
    CVellKey(96, 32, 48, 34, PoleSortCodes[0], kSortEdit, 0, 0, 0),
    CVellKey(96, 65, 48, 34, PoleSortCodes[1], kSortEdit, 0, 0, 0),
    CVellKey(96, 98, 48, 34, PoleSortCodes[2], kSortEdit, 0, 0, 0),
    CVellKey(96, 131, 48, 33, PoleSortCodes[3], kSortEdit, 0, 0, 0),
    CVellKey(145, 0, 44, 33, L"Tr", KEYACT_TYPE, kQualityEdit, KEYF_INVERT, 0),
    CVellKey(144, 32, 48, 34, L"0  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 65, 48, 34, L"1  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 98, 48, 34, L"2  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 131, 48, 33, L"3  ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 0, 48, 33, L"4  ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 32, 48, 34, L"5  ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 65, 48, 34, L"6  ", kQualityEdit, 0, 0, 0),
    WDL_QUICK_TAIL,
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Sawn timber: "Sor" focuses the assortment number; "Re" is the only assortment.
CVellKey keysRezivoFkt[] = {
    WDL_QUICK_SPECIES,
    CVellKey(97, 0, 44, 33, L"Sor", KEYACT_TYPE, kSortNumberEdit, KEYF_INVERT, 0),
    CVellKey(96, 32, 48, 34, L"Re", kSortEdit, 0, 0, 0),
    CVellKey(96, 65, 48, 34, L"", KEYACT_TYPE, 0, 0, 0),
    CVellKey(96, 98, 48, 34, L"", KEYACT_TYPE, 0, 0, 0),
    CVellKey(96, 131, 48, 33, L"", KEYACT_TYPE, 0, 0, 0),
    CVellKey(145, 0, 44, 33, L"Ak", KEYACT_TYPE, kQualityEdit, KEYF_INVERT, 0),
    CVellKey(144, 32, 48, 34, L"A  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 65, 48, 34, L"I  ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 98, 48, 34, L"II ", kQualityEdit, 0, 0, 0),
    CVellKey(144, 131, 48, 33, L"III", kQualityEdit, 0, 0, 0),
    CVellKey(191, 0, 48, 33, L"IV ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 32, 48, 34, L"   ", kQualityEdit, 0, 0, 0),
    CVellKey(191, 65, 48, 34, L"ca", KEYACT_TYPE, kPartEdit, 0, 0),
    WDL_QUICK_TAIL,
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Species and quality keys beside a digit pad (column-major: 7 4 1, 8 5 2, 9 6 3, 0 .).
CVellKey keysDrAkZiff[] = {
    CVellKey(2, 0, 44, 32, L"Dr", KEYACT_TYPE, kSpeciesEdit, KEYF_INVERT, 0),
    CVellKey(49, 0, 44, 32, L"Ak", KEYACT_TYPE, kQualityEdit, KEYF_INVERT, 0),
    CVellKey(1, 32, 48, 34, QuickSpecies[0], kSpeciesEdit, 0, 0, 0),
    CVellKey(1, 65, 48, 34, QuickSpecies[1], kSpeciesEdit, 0, 0, 0),
    CVellKey(1, 98, 48, 34, QuickSpecies[2], kSpeciesEdit, 0, 0, 0),
    CVellKey(1, 131, 48, 33, QuickSpecies[3], kSpeciesEdit, 0, 0, 0),
    CVellKey(48, 32, 48, 34, QualityCodes[0], kQualityEdit, 0, 0, 0),
    CVellKey(48, 65, 48, 34, QualityCodes[1], kQualityEdit, 0, 0, 0),
    CVellKey(48, 98, 48, 34, QualityCodes[2], kQualityEdit, 0, 0, 0),
    CVellKey(48, 131, 48, 33, QualityCodes[3], kQualityEdit, 0, 0, 0),
    CVellKey(96, 0, 49, 42, L"7", L"7", KEYF_LARGE, 0),
    CVellKey(96, 41, 49, 42, L"4", L"4", KEYF_LARGE, 0),
    CVellKey(96, 82, 49, 42, L"1", L"1", KEYF_LARGE, 0),
    CVellKey(144, 0, 48, 42, L"8", L"8", KEYF_LARGE, 0),
    CVellKey(144, 41, 48, 42, L"5", L"5", KEYF_LARGE, 0),
    CVellKey(144, 82, 48, 42, L"2", L"2", KEYF_LARGE, 0),
    CVellKey(191, 0, 48, 42, L"9", L"9", KEYF_LARGE, 0),
    CVellKey(191, 41, 48, 42, L"6", L"6", KEYF_LARGE, 0),
    CVellKey(191, 82, 48, 42, L"3", L"3", KEYF_LARGE, 0),
    CVellKey(96, 123, 97, 41, L"0", L"0", KEYF_LARGE, 0),
    CVellKey(191, 123, 48, 41, L".", L".", KEYF_LARGE, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Row functions: delete, search, first piece, last piece.
constinit CVellKey keysRiadok[] = {
    CVellKey(1, 0, 238, 55, L"Vymazať riadok", 1087, 0, 0, 0),
    CVellKey(1, 55, 238, 55, L"Vyhľadať riadok", 1089, 0, 0, 0),
    CVellKey(1, 110, 119, 54, L"", 1099, 0, KEYF_BMPCENTER, IDB_KEYB_FIRST),
    CVellKey(120, 110, 119, 54, L"", 1100, 0, KEYF_BMPCENTER, IDB_KEYB_LAST),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// The keyboard object is constant-initialised, but its key array is filled during dynamic
// initialisation. Initialisers in other source files must therefore not read the keys through it,
// since the order between source files is not fixed.
constinit CVellKeyboard keybVyrezyFkt(WDL_ENTRY_RECT, keysVyrezyFkt, 0, 0, nullptr);
// The indices differ from the quick-key keyboards: headings 0 and 1, species 2 to 5, qualities 6
// to 9, digits and point 10 to 20, so the bar starts at 21 instead of 24. Only the first four
// quick species fit beside the pad.
constinit CVellKeyboard keybDrAkZiff(WDL_ENTRY_RECT, keysDrAkZiff, 0, 0, nullptr);
// Shares the grid of the log keyboard, but its quality keys are literals, so a change to
// QualityCodes does not reach them.
constinit CVellKeyboard keybRovnackaFkt(WDL_ENTRY_RECT, keysRovnackaFkt, 0, 0, nullptr);
constinit CVellKeyboard keybTyceFkt(WDL_ENTRY_RECT, keysTyceFkt, 0, 0, nullptr);
// Neighbouring keys overlap by a pixel so that their borders coincide: a key at y = 32 with height
// 34 ends at 66, and the next one starts at 65.
constinit CVellKeyboard keybRezivoFkt(WDL_ENTRY_RECT, keysRezivoFkt, 0, 0, nullptr);
// Its key array holds literals and no table pointers, which is why that array can be constinit as
// well. The four function keys end at y = 164, the same lower edge as the other keyboards here.
constinit CVellKeyboard keybRiadok(WDL_ENTRY_RECT, keysRiadok, 0, 0, nullptr);
