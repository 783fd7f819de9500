// Letters, special characters, digits and the bar alone.
#include "KeyBar.h"

// Defines the keys for typing letters, special characters and digits, and a keyboard that has only
// the menu bar. The three typing keyboards form a closed ring: each has two WM_KEYB_SET_KEYBOARD
// keys that carry the addresses of the other two. Only addresses are stored, so the tables can
// refer to keyboards defined further down and still be constant-initialised. CVellKey(0) closes
// each table and has to remain last.
constinit CVellKey keysBar[] = {WDL_MENU_BAR, CVellKey(0)};

// Thirty cells in six columns and five rows: 26 letters, a blank, two keyboard switches and shift.
// Each letter carries its small and its capital form, and the shift key passes KEYLABEL_SHIFT in
// both places. The last row is 32 high instead of 33, so 132 + 32 ends at 164.
constinit CVellKey keysAlpha[] = {
    CVellKey(1, 0, 39, 33, L"a", L"A", 0, 0),
    CVellKey(40, 0, 40, 33, L"b", L"B", 0, 0),
    CVellKey(80, 0, 40, 33, L"c", L"C", 0, 0),
    CVellKey(120, 0, 40, 33, L"d", L"D", 0, 0),
    CVellKey(160, 0, 40, 33, L"e", L"E", 0, 0),
    CVellKey(200, 0, 39, 33, L"f", L"F", 0, 0),
    CVellKey(1, 33, 39, 33, L"g", L"G", 0, 0),
    CVellKey(40, 33, 40, 33, L"h", L"H", 0, 0),
    CVellKey(80, 33, 40, 33, L"i", L"I", 0, 0),
    CVellKey(120, 33, 40, 33, L"j", L"J", 0, 0),
    CVellKey(160, 33, 40, 33, L"k", L"K", 0, 0),
    CVellKey(200, 33, 39, 33, L"l", L"L", 0, 0),
    CVellKey(1, 66, 39, 33, L"m", L"M", 0, 0),
    CVellKey(40, 66, 40, 33, L"n", L"N", 0, 0),
    CVellKey(80, 66, 40, 33, L"o", L"O", 0, 0),
    CVellKey(120, 66, 40, 33, L"p", L"P", 0, 0),
    CVellKey(160, 66, 40, 33, L"q", L"Q", 0, 0),
    CVellKey(200, 66, 39, 33, L"r", L"R", 0, 0),
    CVellKey(1, 99, 39, 33, L"s", L"S", 0, 0),
    CVellKey(40, 99, 40, 33, L"t", L"T", 0, 0),
    CVellKey(80, 99, 40, 33, L"u", L"U", 0, 0),
    CVellKey(120, 99, 40, 33, L"v", L"V", 0, 0),
    CVellKey(160, 99, 40, 33, L"w", L"W", 0, 0),
    CVellKey(200, 99, 39, 33, L"x", L"X", 0, 0),
    CVellKey(1, 132, 39, 32, L"y", L"Y", 0, 0),
    CVellKey(40, 132, 40, 32, L"z", L"Z", 0, 0),
    CVellKey(80, 132, 40, 32, L" ", L" ", 0, 0),
    CVellKey(120, 132, 40, 32, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_DIGITS, &keybZiff),
    CVellKey(160, 132, 40, 32, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_SONDER, &keybSonder),
    CVellKey(200, 132, 39, 32, KEYLABEL_SHIFT, KEYLABEL_SHIFT, KEYF_BMPCENTER, IDB_KEYB_SHIFT),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// Uses the same six by five grid, with 28 characters and two switches. The quote and the backslash
// are C escapes and stand for one character each, while the ampersand really is two characters in
// the string.
constinit CVellKey keysSonder[] = {
    WDL_CHAR(1, 0, 40, 33, L"!"),
    WDL_CHAR(41, 0, 40, 33, L"@"),
    WDL_CHAR(81, 0, 40, 33, L"#"),
    WDL_CHAR(121, 0, 40, 33, L"$"),
    WDL_CHAR(161, 0, 39, 33, L"%"),
    WDL_CHAR(200, 0, 39, 33, L"^"),
    WDL_CHAR(1, 33, 40, 33, L"&&"), // drawn as one ampersand
    WDL_CHAR(41, 33, 40, 33, L"*"),
    WDL_CHAR(81, 33, 40, 33, L"("),
    WDL_CHAR(121, 33, 40, 33, L")"),
    WDL_CHAR(161, 33, 39, 33, L"="),
    WDL_CHAR(200, 33, 39, 33, L"?"),
    WDL_CHAR(1, 66, 40, 33, L"+"),
    WDL_CHAR(41, 66, 40, 33, L"-"),
    WDL_CHAR(81, 66, 40, 33, L"["),
    WDL_CHAR(121, 66, 40, 33, L"]"),
    WDL_CHAR(161, 66, 39, 33, L"{"),
    WDL_CHAR(200, 66, 39, 33, L"}"),
    WDL_CHAR(1, 99, 40, 33, L";"),
    WDL_CHAR(41, 99, 40, 33, L","),
    WDL_CHAR(81, 99, 40, 33, L"."),
    WDL_CHAR(121, 99, 40, 33, L"_"),
    WDL_CHAR(161, 99, 39, 33, L"\""),
    WDL_CHAR(200, 99, 39, 33, L"\\"),
    WDL_CHAR(1, 132, 40, 32, L"'"),
    WDL_CHAR(41, 132, 40, 32, L"/"),
    WDL_CHAR(81, 132, 40, 32, L":"),
    WDL_CHAR(121, 132, 40, 32, L" "),
    CVellKey(161, 132, 39, 32, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_DIGITS, &keybZiff),
    CVellKey(200, 132, 39, 32, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_ALPHA, &keybAlpha),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// A telephone-style pad.
constinit CVellKey keysZiff[] = {
    WDL_CHAR(1, 0, 79, 41, L"7"),
    WDL_CHAR(80, 0, 79, 41, L"8"),
    WDL_CHAR(159, 0, 80, 41, L"9"),
    WDL_CHAR(1, 41, 79, 41, L"4"),
    WDL_CHAR(80, 41, 79, 41, L"5"),
    WDL_CHAR(159, 41, 80, 41, L"6"),
    WDL_CHAR(1, 82, 79, 41, L"1"),
    WDL_CHAR(80, 82, 79, 41, L"2"),
    WDL_CHAR(159, 82, 80, 41, L"3"),
    WDL_CHAR(1, 123, 79, 41, L"0"),
    WDL_CHAR(80, 123, 79, 41, L"."),
    CVellKey(159, 123, 40, 41, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_SONDER, &keybSonder),
    CVellKey(199, 123, 40, 41, L" ", WM_KEYB_SET_KEYBOARD, KEYF_BMPCENTER, IDB_KEYB_ALPHA, &keybAlpha),
    WDL_ENTRY_BAR,
    CVellKey(0)};

// The only keyboard here that pairs WDL_MENU_RECT with WDL_MENU_BAR; the other three use the entry
// rectangle and the entry bar, and the two pairs should not be mixed.
constinit CVellKeyboard keybBar(WDL_MENU_RECT, keysBar, 0, 0, nullptr);
constinit CVellKeyboard keybAlpha(WDL_ENTRY_RECT, keysAlpha, 0, 0, nullptr);
constinit CVellKeyboard keybSonder(WDL_ENTRY_RECT, keysSonder, 0, 0, nullptr);
// Digits run 7 8 9 in the top row and 1 2 3 in the third. In the bottom row the last cell is
// split, 40 + 40 instead of 80, to make room for both switches.
constinit CVellKeyboard keybZiff(WDL_ENTRY_RECT, keysZiff, 0, 0, nullptr);
