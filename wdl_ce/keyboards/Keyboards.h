#pragma once
// The program's 26 on-screen keyboards and their key arrays.
//
// Every keyboard is a static CVellKeyboard over its own key array (keysX for keybX),
// ended by an end-marker key. Keyboards, arrays and the label tables they point into
// live for the whole run; only the page, shift and pressed state, KEYF_INVERT of a
// few keys and the texts of the live label buffers (QuickSpecies, QualityCodes)
// change at run time. Keys labelled from a code table hold the table's own buffer,
// so a rewritten code shows the next time the key is drawn.
//
// Which screen shows which keyboard ("default" = CVellDBDialog::m_pDefKeyboard;
// bar key 2 clicks the screen's hidden button IDC_KEYB_ZIFF):
//
//   screen                 shown / default keyboard            edits with their own keyboard
//   CMainDlg               keybMainMenu (at creation)          -
//   CListSelectDlg         keybListSelect (at creation)        -
//   CNewListDlg            default keybAlpha                   list type: keybTyp
//   CListMenuDlg           keybListMenu (at creation)          -
//   CFunctionMenuDlg       keybFunctionMenu (at creation);     -
//                          1014 -> keybBackupMenu, 1041 -> keybStockMenu, back returns
//   CPrinterDlg            keybPrinterTest (constructor)       -
//   CFirmDlg               default keybAlpha                   -
//   CCommSettingsDlg       default keybZiff (phone)            server, user, password, folder:
//                                                              keybAlpha; lookup address: keybZiff
//   CSettingsDlg           keybBar (at creation)               -
//   CHeaderDlg             default keybAlpha                   transport costs: keybZiff; M3: keybBar
//   CSpeciesDlg            keybDrevinaSetup (at creation,      species: keybDrevinaSetup
//                          also default)
//   CVyrezyDlg             default keybVyrezyFkt (receipts) /  Drevina keybDrevina, Sortiment
//                          keybDrAkZiff (issues), every show   keybSortiment, Akost keybAkost,
//                                                              HrSt and Poznamka keybAlpha
//   CRovnackaDlg           default keybRovnackaFkt             Drevina, Sortiment, Akost as logs;
//                                                              Poznamka keybAlpha
//   CTyceDlg               default keybTyceFkt                 Drevina keybDrevina; Poznamka keybAlpha
//   CRezivoDlg             default keybRezivoFkt               Drevina keybDrevina, Akost keybAkost,
//                                                              Poznamka keybAlpha
//   CEvalMenuDlg           keybEvalMenu (at creation);         -
//                          1058 -> keybPrintMenu, back returns
//   CEvalViewDlg           keybEvalView (at creation)          -
//
// Entry screens: "Fkt" (1085) shows keybRiadok, "HrSt" (1076, logs) shows keybDruh,
// bar key 2 (ToggleQuickKeyboard) swaps the screen's quick keys and keybDrAkZiff;
// keybZiff is shown for the piece number. keybAlpha, keybSonder and keybZiff switch
// among themselves through their message keys (WM_KEYB_SET_KEYBOARD).
#include <QImage>

#include "VellKeyboard.h"

// Keyboard rectangles (x, y, width, height in client coordinates); both reach y 320.
struct KeybRect {
    int x, y, w, h;
};
constexpr KeybRect kMenuKeybRect{0, 50, 240, 270};   // keybBar and the menu panels
constexpr KeybRect kEntryKeybRect{0, 133, 240, 187}; // every other keyboard

// The six-key bar at the bottom of every keyboard.
constexpr int kBarKeys = 6;
constexpr int kBarKeyWidth = 40;
constexpr int kBarKeyHeight = 20;
constexpr int kMenuBarRow = 249;  // key y of the bar on menu keyboards
constexpr int kEntryBarRow = 166; // key y of the bar on entry keyboards
constexpr int IDC_KEYB_ZIFF = 1143; // hidden button "Ziff" clicked by bar key 2 of entry keyboards

// Key bitmap ids.
constexpr int IDB_KEYB_LAST = 144;     // 48 x 40  triangle down onto a bar
constexpr int IDB_KEYB_FIRST = 145;    // 48 x 40  triangle up under a bar
constexpr int IDB_KEYB_SHIFT = 151;    // 30 x 24  outlined arrow up
constexpr int IDB_KEYB_PAGEUP = 153;   // 27 x 48  filled arrow up
constexpr int IDB_KEYB_PAGEDOWN = 154; // 27 x 48  filled arrow down
constexpr int IDB_KEYB_SONDER = 156;   // 30 x 30  special characters
constexpr int IDB_KEYB_ALPHA = 158;    // 35 x 30  "abc"
constexpr int IDB_KEYB_BACK = 159;     // 38 x 20  bar key 1
constexpr int IDB_KEYB_ZIFF = 160;     // 38 x 20  bar key 2
constexpr int IDB_KEYB_TAB = 161;      // 38 x 20  bar key 3
constexpr int IDB_KEYB_BKSP = 162;     // 38 x 20  bar key 4
constexpr int IDB_KEYB_DEL = 163;      // 38 x 20  bar key 5
constexpr int IDB_KEYB_OK = 164;       // 38 x 20  bar key 6
constexpr int IDB_KEYB_DIGITS = 165;   // 30 x 30  "123"

// The quick-species slot keys of keybDrevinaSetup post WM_SET_QUICK_SPECIES + n
// (n = slot 0..7, lParam 0) to the species settings screen. The block lies in the
// application range, clear of the dialog manager's WM_USER messages.
constexpr UINT WM_SET_QUICK_SPECIES = WM_APP + 0x100;
constexpr int kQuickSpeciesKeys = 8;
constexpr UINT WM_SET_QUICK_SPECIES_LAST = WM_SET_QUICK_SPECIES + kQuickSpeciesKeys - 1;

// Labels of the function menu and its backup and stock pages, in this order:
// "Všetko vymazať", "Tlačiareň", "Hlavička", "Dreviny", "Nastavenia", "ActiveSync",
// "Modem", "Internet", "Backup", "Zálohovať dáta", "Obnoviť dáta", "Prenos na kartu",
// "Zásoba", "Vytvoriť zásobník", "Vymazať odvezené kusy".
constexpr int kFunctionMenuLabels = 15;
extern const wchar_t* const FunctionMenuLabels[kFunctionMenuLabels];

// Key arrays: the keyboard's keys, then the end marker.
extern CVellKey keysBar[6 + 1];
extern CVellKey keysAlpha[36 + 1];
extern CVellKey keysSonder[36 + 1];
extern CVellKey keysZiff[19 + 1];
extern CVellKey keysMainMenu[9 + 1];
extern CVellKey keysFunctionMenu[15 + 1];
extern CVellKey keysPrinterTest[7 + 1];
extern CVellKey keysBackupMenu[9 + 1];
extern CVellKey keysStockMenu[9 + 1];
extern CVellKey keysListSelect[9 + 1];
extern CVellKey keysListMenu[12 + 1];
extern CVellKey keysEvalMenu[17 + 1];
extern CVellKey keysPrintMenu[9 + 1];
extern CVellKey keysEvalView[14 + 1];
extern CVellKey keysDrevina[28 + 1];
extern CVellKey keysSortiment[18 + 1];
extern CVellKey keysAkost[31 + 1];
extern CVellKey keysDruh[10 + 1];
extern CVellKey keysVyrezyFkt[30 + 1];
extern CVellKey keysDrAkZiff[27 + 1];
extern CVellKey keysRovnackaFkt[30 + 1];
extern CVellKey keysTyceFkt[30 + 1];
extern CVellKey keysRezivoFkt[30 + 1];
extern CVellKey keysRiadok[10 + 1];
extern CVellKey keysDrevinaSetup[28 + 1];
extern CVellKey keysTyp[10 + 1];

// Letters, special characters, digits, the bar alone.
extern CVellKeyboard keybBar;
extern CVellKeyboard keybAlpha;
extern CVellKeyboard keybSonder;
extern CVellKeyboard keybZiff;
// Menu panels.
extern CVellKeyboard keybMainMenu;
extern CVellKeyboard keybFunctionMenu;
extern CVellKeyboard keybPrinterTest;
extern CVellKeyboard keybBackupMenu;
extern CVellKeyboard keybStockMenu;
extern CVellKeyboard keybListSelect;
extern CVellKeyboard keybListMenu;
extern CVellKeyboard keybEvalMenu;
extern CVellKeyboard keybPrintMenu;
extern CVellKeyboard keybEvalView;
// Pick lists (keybSortiment's tables are re-pointed by the log and stacked-wood screens).
extern CVellKeyboard keybDrevina;
extern CVellKeyboard keybSortiment;
extern CVellKeyboard keybAkost;
extern CVellKeyboard keybDruh;
extern CVellKeyboard keybDrevinaSetup;
extern CVellKeyboard keybTyp;
// Quick keys of the entry screens.
extern CVellKeyboard keybVyrezyFkt;
extern CVellKeyboard keybDrAkZiff;
extern CVellKeyboard keybRovnackaFkt;
extern CVellKeyboard keybTyceFkt;
extern CVellKeyboard keybRezivoFkt;
extern CVellKeyboard keybRiadok;

// Key bitmap by id from the program's resources (":/bitmaps/<id>.png"); a null
// image when the id is unknown.
QImage LoadKeyBitmap(int id);
// Makes LoadKeyBitmap the keyboard engine's bitmap loader.
void RegisterKeyBitmaps();
