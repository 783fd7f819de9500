#pragma once
// The common six-key bar, appended to every key array (internal to the keyboard tables).
#include "Keyboards.h"

// Menu keyboards: bar key 2 types nothing.
#define WDL_MENU_BAR                                                                   \
    CVellKey(0, kMenuBarRow, 40, 20, L"", KEYACT_CLOSE, 0, KEYF_NOFRAME, IDB_KEYB_BACK), \
    CVellKey(40, kMenuBarRow, 40, 20, L"", KEYACT_TYPE, 0, KEYF_NOFRAME, IDB_KEYB_ZIFF), \
    CVellKey(80, kMenuBarRow, 40, 20, L"", KEYACT_TAB, 0, KEYF_NOFRAME, IDB_KEYB_TAB),   \
    CVellKey(120, kMenuBarRow, 40, 20, L"", KEYACT_BACK, 0, KEYF_NOFRAME, IDB_KEYB_BKSP), \
    CVellKey(160, kMenuBarRow, 40, 20, L"", KEYACT_DELETE, 0, KEYF_NOFRAME, IDB_KEYB_DEL), \
    CVellKey(200, kMenuBarRow, 40, 20, L"", KEYACT_OK, 0, KEYF_NOFRAME, IDB_KEYB_OK)

// Entry keyboards: bar key 2 clicks the screen's hidden button "Ziff".
#define WDL_ENTRY_BAR                                                                     \
    CVellKey(0, kEntryBarRow, 40, 20, L"", KEYACT_CLOSE, 0, KEYF_NOFRAME, IDB_KEYB_BACK),   \
    CVellKey(40, kEntryBarRow, 40, 20, L"", IDC_KEYB_ZIFF, 0, KEYF_NOFRAME, IDB_KEYB_ZIFF), \
    CVellKey(80, kEntryBarRow, 40, 20, L"", KEYACT_TAB, 0, KEYF_NOFRAME, IDB_KEYB_TAB),     \
    CVellKey(120, kEntryBarRow, 40, 20, L"", KEYACT_BACK, 0, KEYF_NOFRAME, IDB_KEYB_BKSP),  \
    CVellKey(160, kEntryBarRow, 40, 20, L"", KEYACT_DELETE, 0, KEYF_NOFRAME, IDB_KEYB_DEL), \
    CVellKey(200, kEntryBarRow, 40, 20, L"", KEYACT_OK, 0, KEYF_NOFRAME, IDB_KEYB_OK)

#define WDL_MENU_RECT kMenuKeybRect.x, kMenuKeybRect.y, kMenuKeybRect.w, kMenuKeybRect.h
#define WDL_ENTRY_RECT kEntryKeybRect.x, kEntryKeybRect.y, kEntryKeybRect.w, kEntryKeybRect.h

// Character key whose shifted label equals its label.
#define WDL_CHAR(x, y, w, h, s) CVellKey(x, y, w, h, s, s, 0, 0)
