// Menu button panels: large keys that click the screens' hidden command buttons.
#include "KeyBar.h"

// The constinit key arrays below read these elements while compiling, which works because the
// array is constexpr. It has kFunctionMenuLabels slots, 15 here: one text too many does not
// compile, and one too few leaves a null pointer in the last slot.
constexpr const wchar_t* FunctionMenuLabels[kFunctionMenuLabels] = {
    L"Všetko vymazať", L"Tlačiareň", L"Hlavička", L"Dreviny", L"Nastavenia",
    L"ActiveSync", L"Modem", L"Internet", L"Backup", L"Zálohovať dáta",
    L"Obnoviť dáta", L"Prenos na kartu", L"Zásoba", L"Vytvoriť zásobník",
    L"Vymazať odvezené kusy"};

namespace {
// Index of each text in FunctionMenuLabels, in the same order. A text inserted or moved there
// needs the same change here, or keys show another key's text. The enum is unscoped, so its values
// index the array without a cast.
enum FunctionMenuLabel {
    // These run from 0 to 7 and follow neither key places nor command ids: flDeleteAll is 0, yet
    // it labels the lowest large key of the stock page, with command 1040.
    flDeleteAll, flPrinter, flHeader, flSpecies, flSettings, flActiveSync, flModem, flInternet,
    // These run from 8 to 14, the last valid index; flSave is 9 and so picks "Zálohovať dáta".
    flBackup, flSave, flRestore, flCardCopy, flStock, flBuildStock, flDeleteDispatched
};
} // namespace

// Main screen.
constinit CVellKey keysMainMenu[] = {
    CVellKey(20, 20, 200, 60, L"Nový zoznam", 1001, 0, 0, 0),
    CVellKey(20, 90, 200, 60, L"Zoznam vybrať", 1002, 0, 0, 0),
    CVellKey(20, 160, 200, 60, L"Funkčné menu", 1003, 0, KEYF_INVERT, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// List selection.
constinit CVellKey keysListSelect[] = {
    CVellKey(5, 188, 70, 50, L"Prenos", 1012, 0, 0, 0),
    CVellKey(80, 188, 80, 50, L"Nový zoznam", 1001, 0, KEYF_WRAP, 0),
    CVellKey(165, 188, 70, 50, L"Model", 1084, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// List menu.
constinit CVellKey keysListMenu[] = {
    CVellKey(10, 1, 220, 50, L"Hlavička", 1016, 0, 0, 0),
    CVellKey(10, 61, 105, 50, L"Výrezy", 1017, 0, 0, 0),
    CVellKey(10, 121, 105, 50, L"Tyče", 1053, 0, 0, 0),
    CVellKey(125, 61, 105, 50, L"Rovnačka", 1051, 0, 0, 0),
    CVellKey(125, 121, 105, 50, L"Rezivo", 1120, 0, 0, 0),
    CVellKey(10, 181, 220, 50, L"Vyhodnotenie", 1046, 0, KEYF_INVERT, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Evaluation and print menu, page 1. Keys 1, 2, 3 and 10 are report options of
// which at most one is on, key 4 an option of its own; an option is on while its
// key carries KEYF_INVERT.
constinit CVellKey keysEvalMenu[] = {
    CVellKey(5, 0, 230, 45, L"Prehľad na displeji", 1045, 0, 0, 0),
    CVellKey(5, 50, 73, 45, L"Kompl.1", 1056, 0, KEYF_INVERT, 0),
    CVellKey(83, 50, 73, 45, L"Kompl.2", 1059, 0, 0, 0),
    CVellKey(161, 50, 74, 23, L"Export A", 1098, 0, 0, 0),
    CVellKey(5, 100, 113, 45, L"Triedenie", 1057, 0, KEYF_INVERT, 0),
    CVellKey(123, 100, 112, 45, L"Star\n SP-200", 1058, 0, KEYF_WRAP, 0),
    CVellKey(5, 150, 113, 45, L"Dopravné", 1139, 0, 0, 0),
    CVellKey(123, 150, 112, 45, L"Text", 1138, 0, 0, 0),
    CVellKey(5, 200, 113, 45, L"Tlač", 1096, 0, 0, 0),
    CVellKey(123, 200, 112, 45, L"Tlač bez hlavičky", 1097, 0, KEYF_WRAP, 0),
    CVellKey(161, 72, 74, 23, L"Export D", 1099, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Evaluation and print menu, page 2: the narrow printer.
constinit CVellKey keysPrintMenu[] = {
    CVellKey(20, 20, 200, 60, L"Kompletná tlač", 1060, 0, 0, 0),
    CVellKey(20, 90, 200, 60, L"Kompl. + triedenie", 1061, 0, 0, 0),
    CVellKey(20, 160, 200, 60, L"Triedenie", 1062, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// On-screen overview: four tabs, the bar, and four keys under the list views or
// right of the screen, never reached.
constinit CVellKey keysEvalView[] = {
    CVellKey(1, 188, 60, 50, L"Výrezy", 1017, 0, 0, 0),
    CVellKey(61, 188, 59, 50, L"Rovn.", 1051, 0, 0, 0),
    CVellKey(120, 188, 59, 50, L"Tyče", 1053, 0, 0, 0),
    CVellKey(179, 188, 60, 50, L"Rezivo", 1120, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(8, 3, 150, 80, L"Výrezy", 1017, 0, KEYF_LARGE, 0),
    CVellKey(166, 3, 150, 80, L"Rovnačka", 1051, 0, KEYF_LARGE, 0),
    CVellKey(324, 3, 150, 80, L"Tyče", 1053, 0, KEYF_LARGE, 0),
    CVellKey(482, 3, 150, 80, L"Rezivo", 1120, 0, KEYF_LARGE, 0),
    CVellKey(0)};

// Function menu, in two columns.
constinit CVellKey keysFunctionMenu[] = {
    CVellKey(5, 1, 113, 45, FunctionMenuLabels[flStock], 1041, 0, 0, 0),
    CVellKey(5, 51, 113, 45, FunctionMenuLabels[flPrinter], 1063, 0, 0, 0),
    CVellKey(5, 101, 113, 45, FunctionMenuLabels[flHeader], 1016, 0, 0, 0),
    CVellKey(5, 151, 113, 45, FunctionMenuLabels[flSpecies], 1132, 0, 0, 0),
    CVellKey(123, 1, 112, 45, FunctionMenuLabels[flSettings], 1077, 0, 0, 0),
    CVellKey(123, 51, 112, 45, FunctionMenuLabels[flActiveSync], 1112, 0, 0, 0),
    CVellKey(123, 151, 112, 45, FunctionMenuLabels[flModem], 1012, 0, 0, 0),
    CVellKey(123, 201, 112, 45, FunctionMenuLabels[flInternet], 1013, 0, 0, 0),
    CVellKey(5, 201, 113, 45, FunctionMenuLabels[flBackup], 1014, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Printer settings.
constinit CVellKey keysPrinterTest[] = {
    CVellKey(10, 181, 220, 50, L"Test", 1146, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Function menu, backup page.
constinit CVellKey keysBackupMenu[] = {
    CVellKey(3, 51, 234, 45, FunctionMenuLabels[flSave], 1015, 0, 0, 0),
    CVellKey(3, 101, 234, 45, FunctionMenuLabels[flRestore], 1017, 0, 0, 0),
    CVellKey(3, 151, 234, 45, FunctionMenuLabels[flCardCopy], 1018, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Function menu, stock page.
constinit CVellKey keysStockMenu[] = {
    CVellKey(3, 51, 234, 45, FunctionMenuLabels[flBuildStock], 1042, 0, 0, 0),
    CVellKey(3, 101, 234, 45, FunctionMenuLabels[flDeleteDispatched], 1043, 0, 0, 0),
    CVellKey(3, 151, 234, 45, FunctionMenuLabels[flDeleteAll], 1040, 0, 0, 0),
    WDL_MENU_BAR,
    CVellKey(0)};

// Key coordinates count from the panel's corner, which WDL_MENU_RECT puts at y 50. The bar keys
// start at 249 and are 20 high, so they end at 269 within the height of 270 and appear at client y
// 299. The header also states each array's length, so a new key means raising that count.
constinit CVellKeyboard keybMainMenu(WDL_MENU_RECT, keysMainMenu, 0, 0, nullptr);
// The keys fill two columns of five rows, with the cell at x 123, y 101 left empty.
constinit CVellKeyboard keybFunctionMenu(WDL_MENU_RECT, keysFunctionMenu, 0, 0, nullptr);
// The single large key starts at y 181, so the panel has no keys above it.
constinit CVellKeyboard keybPrinterTest(WDL_MENU_RECT, keysPrinterTest, 0, 0, nullptr);
// Command 1017 restores data here but is "Výrezy" on the list menu, so an id has a meaning only
// together with the screen that shows the panel.
constinit CVellKeyboard keybBackupMenu(WDL_MENU_RECT, keysBackupMenu, 0, 0, nullptr);
// Uses the same three key rectangles as the backup page, with label indexes 13, 14 and 0.
constinit CVellKeyboard keybStockMenu(WDL_MENU_RECT, keysStockMenu, 0, 0, nullptr);
// The large keys take y 188 to 238, which leaves the panel above them free of keys.
constinit CVellKeyboard keybListSelect(WDL_MENU_RECT, keysListSelect, 0, 0, nullptr);
// Commands 1017, 1051, 1053 and 1120 are also those of the tabs in keybEvalView.
constinit CVellKeyboard keybListMenu(WDL_MENU_RECT, keysListMenu, 0, 0, nullptr);
// The key numbers given above keysEvalMenu count from 0: "Export D" is key 10 although it sits
// right under "Export A", key 3. A key inserted before them shifts these numbers. The options
// start with "Kompl.1" and "Triedenie" on.
constinit CVellKeyboard keybEvalMenu(WDL_MENU_RECT, keysEvalMenu, 0, 0, nullptr);
// The large keys have the same rectangles as those of keybMainMenu.
constinit CVellKeyboard keybPrintMenu(WDL_MENU_RECT, keysPrintMenu, 0, 0, nullptr);
// The bar holds indexes 4 to 9 here instead of the last six places, so counting back from the end
// marker does not find it.
constinit CVellKeyboard keybEvalView(WDL_MENU_RECT, keysEvalView, 0, 0, nullptr);
