// Pick-list keyboards: paged lists over the code tables, and the quality keys.
//
// Keys labelled from QualityCodes and QuickSpecies hold those tables' buffers, so
// these arrays are filled at start-up from the tables' (constant-initialised) pointers.
#include "CodeTables.h"
#include "KeyBar.h"

namespace {
// Shared by keybDrevina and keybDrevinaSetup, so a screen showing either one needs its species
// edit under this id.
constexpr int kSpeciesEdit = 1023;
// Given to the keyboard as a whole, since the assortment keys carry only a position from 0 to 11
// and no target of their own.
constexpr int kSortEdit = 1024;
// Unlike the other ids here, this one goes into each quality key as its action and not into the
// keyboard, so a new quality key must name it too.
constexpr int kQualityEdit = 1033;
// The edit takes entries of DruhCodes, while the keys show the matching entries of DruhTexts.
constexpr int kDruhEdit = 1075;
// The menu panels use the same number as a command, for example for "Modem". The two do not meet
// as long as keybTyp is shown only on a screen where 1012 is the list type edit.
constexpr int kTypEdit = 1012;
} // namespace

// Species, 20 a page over two pages.
constinit CVellKey keysDrevina[] = {
    CVellKey(35, 0, 42, 41, 0, 0),
    CVellKey(76, 0, 42, 41, 1, 0),
    CVellKey(117, 0, 42, 41, 2, 0),
    CVellKey(158, 0, 42, 41, 3, 0),
    CVellKey(199, 0, 41, 41, 4, 0),
    CVellKey(35, 41, 42, 41, 5, 0),
    CVellKey(76, 41, 42, 41, 6, 0),
    CVellKey(117, 41, 42, 41, 7, 0),
    CVellKey(158, 41, 42, 41, 8, 0),
    CVellKey(199, 41, 41, 41, 9, 0),
    CVellKey(35, 82, 42, 41, 10, 0),
    CVellKey(76, 82, 42, 41, 11, 0),
    CVellKey(117, 82, 42, 41, 12, 0),
    CVellKey(158, 82, 42, 41, 13, 0),
    CVellKey(199, 82, 41, 41, 14, 0),
    CVellKey(35, 123, 42, 41, 15, 0),
    CVellKey(76, 123, 42, 41, 16, 0),
    CVellKey(117, 123, 42, 41, 17, 0),
    CVellKey(158, 123, 42, 41, 18, 0),
    CVellKey(199, 123, 41, 41, 19, 0),
    CVellKey(0, 0, 36, 82, KEYLABEL_PAGE_UP, KEYLABEL_PAGE_UP, KEYF_BMPCENTER, IDB_KEYB_PAGEUP),
    CVellKey(0, 82, 36, 82, KEYLABEL_PAGE_DOWN, KEYLABEL_PAGE_DOWN, KEYF_BMPCENTER, IDB_KEYB_PAGEDOWN),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Assortments, 12 on one page; no page keys.
constinit CVellKey keysSortiment[] = {
    CVellKey(1, 0, 80, 42, 0, 0),
    CVellKey(80, 0, 80, 42, 1, 0),
    CVellKey(159, 0, 80, 42, 2, 0),
    CVellKey(1, 41, 80, 42, 3, 0),
    CVellKey(80, 41, 80, 42, 4, 0),
    CVellKey(159, 41, 80, 42, 5, 0),
    CVellKey(1, 82, 80, 42, 6, 0),
    CVellKey(80, 82, 80, 42, 7, 0),
    CVellKey(159, 82, 80, 42, 8, 0),
    CVellKey(1, 123, 80, 41, 9, 0),
    CVellKey(80, 123, 80, 41, 10, 0),
    CVellKey(159, 123, 80, 41, 11, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Qualities: 24 keys that write their current label into the quality edit, one blank key.
CVellKey keysAkost[] = {
    CVellKey(1, 0, 49, 33, QualityCodes[0], kQualityEdit, 0, 0, 0),
    CVellKey(49, 0, 49, 33, QualityCodes[1], kQualityEdit, 0, 0, 0),
    CVellKey(97, 0, 48, 33, QualityCodes[2], kQualityEdit, 0, 0, 0),
    CVellKey(144, 0, 48, 33, QualityCodes[3], kQualityEdit, 0, 0, 0),
    CVellKey(191, 0, 48, 33, QualityCodes[4], kQualityEdit, 0, 0, 0),
    CVellKey(1, 32, 49, 34, QualityCodes[5], kQualityEdit, 0, 0, 0),
    CVellKey(49, 32, 49, 34, QualityCodes[6], kQualityEdit, 0, 0, 0),
    CVellKey(97, 32, 48, 34, QualityCodes[7], kQualityEdit, 0, 0, 0),
    CVellKey(144, 32, 48, 34, QualityCodes[8], kQualityEdit, 0, 0, 0),
    CVellKey(191, 32, 48, 34, QualityCodes[9], kQualityEdit, 0, 0, 0),
    CVellKey(1, 65, 49, 34, QualityCodes[10], kQualityEdit, 0, 0, 0),
    CVellKey(49, 65, 49, 34, QualityCodes[11], kQualityEdit, 0, 0, 0),
    CVellKey(97, 65, 48, 34, QualityCodes[12], kQualityEdit, 0, 0, 0),
    CVellKey(144, 65, 48, 34, QualityCodes[13], kQualityEdit, 0, 0, 0),
    CVellKey(191, 65, 48, 34, QualityCodes[14], kQualityEdit, 0, 0, 0),
    CVellKey(1, 98, 49, 34, QualityCodes[15], kQualityEdit, 0, 0, 0),
    CVellKey(49, 98, 49, 34, QualityCodes[16], kQualityEdit, 0, 0, 0),
    CVellKey(97, 98, 48, 34, QualityCodes[17], kQualityEdit, 0, 0, 0),
    CVellKey(144, 98, 48, 34, QualityCodes[18], kQualityEdit, 0, 0, 0),
    CVellKey(191, 98, 48, 34, QualityCodes[19], kQualityEdit, 0, 0, 0),
    CVellKey(1, 131, 49, 33, QualityCodes[20], kQualityEdit, 0, 0, 0),
    CVellKey(49, 131, 49, 33, QualityCodes[21], kQualityEdit, 0, 0, 0),
    CVellKey(97, 131, 48, 33, QualityCodes[22], kQualityEdit, 0, 0, 0),
    CVellKey(144, 131, 48, 33, QualityCodes[23], kQualityEdit, 0, 0, 0),
    CVellKey(191, 131, 48, 33, L"", KEYACT_TYPE, 0, 0, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Log kinds and list types: four full-width rows.
constinit CVellKey keysDruh[] = {
    CVellKey(1, 0, 238, 41, 0, 0),
    CVellKey(1, 41, 238, 41, 1, 0),
    CVellKey(1, 82, 238, 41, 2, 0),
    CVellKey(1, 123, 238, 41, 3, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Has the same rectangles as keysDruh but is an array of its own, because keys hold state that
// changes at run time and a shared array would carry it from one keyboard to the other. The last
// row ends at y 123 + 41 = 164, just above the bar at 166.
constinit CVellKey keysTyp[] = {
    CVellKey(1, 0, 238, 41, 0, 0),
    CVellKey(1, 41, 238, 41, 1, 0),
    CVellKey(1, 82, 238, 41, 2, 0),
    CVellKey(1, 123, 238, 41, 3, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Species settings: the eight quick-species slots, page keys, 12 species a page.
CVellKey keysDrevinaSetup[] = {
    CVellKey(159, 0, 40, 42, QuickSpecies[0], WM_SET_QUICK_SPECIES + 0, 0, 0, nullptr),
    CVellKey(159, 41, 40, 42, QuickSpecies[1], WM_SET_QUICK_SPECIES + 1, 0, 0, nullptr),
    CVellKey(159, 82, 40, 42, QuickSpecies[2], WM_SET_QUICK_SPECIES + 2, 0, 0, nullptr),
    CVellKey(159, 123, 40, 41, QuickSpecies[3], WM_SET_QUICK_SPECIES + 3, 0, 0, nullptr),
    CVellKey(198, 0, 40, 42, QuickSpecies[4], WM_SET_QUICK_SPECIES + 4, 0, 0, nullptr),
    CVellKey(198, 41, 40, 42, QuickSpecies[5], WM_SET_QUICK_SPECIES + 5, 0, 0, nullptr),
    CVellKey(198, 82, 40, 42, QuickSpecies[6], WM_SET_QUICK_SPECIES + 6, 0, 0, nullptr),
    CVellKey(198, 123, 40, 41, QuickSpecies[7], WM_SET_QUICK_SPECIES + 7, 0, 0, nullptr),
    CVellKey(0, 0, 36, 83, KEYLABEL_PAGE_UP, KEYLABEL_PAGE_UP, KEYF_BMPCENTER, IDB_KEYB_PAGEUP),
    CVellKey(0, 82, 36, 82, KEYLABEL_PAGE_DOWN, KEYLABEL_PAGE_DOWN, KEYF_BMPCENTER, IDB_KEYB_PAGEDOWN),
    CVellKey(35, 0, 40, 42, 0, 0),
    CVellKey(74, 0, 40, 42, 1, 0),
    CVellKey(113, 0, 40, 42, 2, 0),
    CVellKey(35, 41, 40, 42, 3, 0),
    CVellKey(74, 41, 40, 42, 4, 0),
    CVellKey(113, 41, 40, 42, 5, 0),
    CVellKey(35, 82, 40, 42, 6, 0),
    CVellKey(74, 82, 40, 42, 7, 0),
    CVellKey(113, 82, 40, 42, 8, 0),
    CVellKey(35, 123, 40, 41, 9, 0),
    CVellKey(74, 123, 40, 41, 10, 0),
    CVellKey(113, 123, 40, 41, 11, 0),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// The page size of 20 has to match the position keys, numbered 0 to 19 in keysDrevina; with 2
// pages the list covers 40 table positions. SpeciesCodes is passed twice because the code shown on
// a key is also the value it enters. Keys and keyboard are both constant-initialised, so they are
// complete before any start-up code runs.
constinit CVellKeyboard keybDrevina(WDL_ENTRY_RECT, keysDrevina, SpeciesCodes, SpeciesCodes,
                                    kSpeciesEdit, 20, 2, nullptr);
// LogSortCodes is only the starting table, as screens point this shared keyboard at other tables.
// Whichever screen shows it must therefore set its own table first, or it may offer the codes of
// the screen before. With 12 keys, 1 page and no page keys, a table entry at position 12 or later
// cannot be reached.
constinit CVellKeyboard keybSortiment(WDL_ENTRY_RECT, keysSortiment, LogSortCodes, LogSortCodes,
                                      kSortEdit, 12, 1, nullptr);
// Needs no tables or page size, since each key holds its own label and target. The 24 codes and
// the blank key fill a grid of five by five. The keyboard itself is constant-initialised and holds
// just the address of keysAkost, whose keys may be filled later, during start-up; code running
// before that must not draw or press them.
constinit CVellKeyboard keybAkost(WDL_ENTRY_RECT, keysAkost, 0, 0, nullptr);
// Texts and codes are separate tables paired by position: the key at position 2 shows DruhTexts[2]
// and stands for DruhCodes[2]. Reordering one table without the other would make keys enter the
// wrong code.
constinit CVellKeyboard keybDruh(WDL_ENTRY_RECT, keysDruh, DruhTexts, DruhCodes, kDruhEdit, 4, 1,
                                 nullptr);
// Position keys count from 0 to 11 whatever their place in the array, where they sit at indexes 10
// to 21 behind the eight slots and two page keys. Three pages of 12 cover 36 table positions. The
// species edit is the target of these keys only; slot keys send their own message, slot 7 for
// instance WM_SET_QUICK_SPECIES + 7. As with keybAkost, the keys may be filled only during
// start-up.
constinit CVellKeyboard keybDrevinaSetup(WDL_ENTRY_RECT, keysDrevinaSetup, SpeciesCodes,
                                         SpeciesCodes, kSpeciesEdit, 12, 3, nullptr);
// Pairs TypTexts with TypCodes by position, as keybDruh does with its tables. Four keys and 1 page
// mean that a fifth list type would need another key or page keys.
constinit CVellKeyboard keybTyp(WDL_ENTRY_RECT, keysTyp, TypTexts, TypCodes, kTypEdit, 4, 1,
                                nullptr);
