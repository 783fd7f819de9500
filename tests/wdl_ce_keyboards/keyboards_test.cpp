// The 26 keyboards: invariants over all of them, then spot values per keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "CodeTables.h"
#include "Keyboards.h"

namespace {

// Picks which of the two shared rectangles and bar rows a keyboard is held against: kMenu means
// kMenuKeybRect with kMenuBarRow, kEntry means kEntryKeybRect with kEntryBarRow.
enum Rect { kMenu, kEntry };

// What the invariant test expects of one keyboard. The counts and ids are written out by hand
// instead of being read from the object, so a change to a keyboard has to be repeated here to
// pass. Both the object and its key array are stored, which lets the test prove that the two are
// wired together.
struct KeybInfo {
    const char* name;
    CVellKeyboard* kb;
    CVellKey* keys;
    // Taken by std::size from the real array, while keyCount is typed in by hand. The test wants
    // exactly one more element than keys, for instance 7 elements for the 6 keys of keybBar.
    int arraySize; // with the end marker
    Rect rect;
    int keyCount;
    // Value table of list keyboards (nullptr for plain ones).
    const wchar_t* const* texts = nullptr;
    // Runs parallel to texts: the same index gives the text shown and the value written. The
    // species and sort lists pass one table for both; Druh and Typ pass two different tables.
    const wchar_t* const* values = nullptr;
    // Number of entries in the table, used as the upper limit for perPage * pages.
    int tableSlots = 0;
    // These defaults matter: KB leaves them out, so a plain keyboard is expected to have target,
    // page size and page count zero.
    int target = 0, perPage = 0, pages = 0;
};

// Builds an entry from the bare name by token pasting: KB(Bar, kMenu, 6) yields "Bar", &keybBar,
// keysBar and the size of keysBar. The array type must be visible here with its length, because
// std::size does not accept a pointer. The string form is also what the test compares with
// "EvalView".
#define KB(n, rect, count) KeybInfo{#n, &keyb##n, keys##n, int(std::size(keys##n)), rect, count}
// Same as KB for a keyboard with a value table. The rectangle is fixed to kEntry, so a list on a
// menu panel would need another macro.
#define KBL(n, count, texts, values, slots, target, per, pages) \
    KeybInfo{#n, &keyb##n, keys##n, int(std::size(keys##n)), kEntry, count, texts, values, slots, target, per, pages}

// Built on the first call and kept for the rest of the run, so the returned reference and the
// pointers inside it stay valid for the callers.
const std::vector<KeybInfo>& AllKeyboards()
{
    // The counts include the six bar keys but not the end marker. MainMenu has 3 + 6 = 9, Drevina
    // 20 table keys + 2 paging keys + 6 = 28, and EvalView 4 + 6 + 4 = 14.
    static const std::vector<KeybInfo> all = {
        KB(Bar, kMenu, 6),
        KB(Alpha, kEntry, 36),
        KB(Sonder, kEntry, 36),
        KB(Ziff, kEntry, 19),
        KB(MainMenu, kMenu, 9),
        KB(FunctionMenu, kMenu, 15),
        KB(PrinterTest, kMenu, 7),
        KB(BackupMenu, kMenu, 9),
        KB(StockMenu, kMenu, 9),
        KB(ListSelect, kMenu, 9),
        KB(ListMenu, kMenu, 12),
        KB(EvalMenu, kMenu, 17),
        KB(PrintMenu, kMenu, 9),
        KB(EvalView, kMenu, 14),
        KBL(Drevina, 28, SpeciesCodes, SpeciesCodes, kSpeciesSlots, 1023, 20, 2),
        KBL(Sortiment, 18, LogSortCodes, LogSortCodes, kSortSlots, 1024, 12, 1),
        KB(Akost, kEntry, 31),
        KBL(Druh, 10, DruhTexts, DruhCodes, 5, 1075, 4, 1),
        KB(VyrezyFkt, kEntry, 30),
        KB(DrAkZiff, kEntry, 27),
        KB(RovnackaFkt, kEntry, 30),
        KB(TyceFkt, kEntry, 30),
        KB(RezivoFkt, kEntry, 30),
        KB(Riadok, kEntry, 10),
        KBL(DrevinaSetup, 28, SpeciesCodes, SpeciesCodes, kSpeciesSlots, 1023, 12, 3),
        KBL(Typ, 10, TypTexts, TypCodes, 5, 1012, 4, 1),
    };
    return all;
}

// Lets labels be compared by content, and turns a null pointer into a readable text, since
// building a std::wstring from null is undefined. An empty label and a missing one therefore stay
// different: L"" against L"<null>".
std::wstring W(LPCTSTR s) { return s ? std::wstring(s) : std::wstring(L"<null>"); }

// Tells whether an action is one of the KEYACT codes or a plausible control id. The bar keys pass
// through this check as well, so their actions have to be covered by it.
bool IsKnownAction(int a)
{
    // The range test relies on the codes from KEYACT_TAB to KEYACT_RIGHT being numbered without
    // foreign values between them. The id range is half open: 1146 passes, 1200 does not.
    return a == KEYACT_TYPE || a == KEYACT_CLOSE || (a >= KEYACT_TAB && a <= KEYACT_RIGHT) ||
           (a >= 1000 && a < 1200); // a control id of the screens' templates
}

} // namespace

// Checks each keyboard in four steps: the object's own fields, the bar, the single keys with their
// neighbours, and finally the set of table indexes gathered on the way.
TEST(Keyboards, InvariantsOfAll26)
{
    const auto& all = AllKeyboards();
    // An ASSERT, because the list is the basis for the rest: a keyboard left out would go
    // unchecked, and a key that switches to it would be reported as pointing nowhere.
    ASSERT_EQ(all.size(), 26u);
    std::set<const CVellKey*> arrays;
    for (const KeybInfo& k : all) {
        // The same expectations run for 26 keyboards, so a failure needs the name to be traceable.
        SCOPED_TRACE(k.name);
        const CVellKeyboard& kb = *k.kb;
        // insert() reports false in second when the address is already in the set, which means
        // that two keyboards use one key array.
        EXPECT_TRUE(arrays.insert(kb.m_pKeys).second) << "key array shared";
        EXPECT_EQ(kb.m_pKeys, k.keys);
        EXPECT_EQ(kb.KeyCount(), k.keyCount);
        EXPECT_EQ(k.arraySize, k.keyCount + 1);
        // With keyCount + 1 elements, index keyCount is the last one, and it has to be the marker
        // that ends the array.
        EXPECT_TRUE(kb.m_pKeys[k.keyCount].m_bEnd);

        const KeybRect r = k.rect == kMenu ? kMenuKeybRect : kEntryKeybRect;
        EXPECT_EQ(kb.m_nX, r.x);
        EXPECT_EQ(kb.m_nY, r.y);
        EXPECT_EQ(kb.m_nWidth, r.w);
        EXPECT_EQ(kb.m_nHeight, r.h);
        // Both rectangles end at the same bottom edge. With the bar rows of the layout test, a
        // menu panel starts at 299 - 249 = 50 and is 270 high, an entry panel starts at 299 - 166
        // = 133 and is 187 high.
        EXPECT_EQ(kb.m_nY + kb.m_nHeight, 320);
        // From here on the idle state is checked: not linked, not shifted, nothing pressed. The
        // keyboards are globals shared by the tests, so a test that changes one has to put it
        // back.
        EXPECT_EQ(kb.m_pNext, nullptr);
        EXPECT_EQ(kb.m_bShift, FALSE);
        EXPECT_EQ(kb.m_bPressed, FALSE);
        // Index 0 is a real key, so "no key pressed" is expressed as -1.
        EXPECT_EQ(kb.m_nPressed, -1);

        // Constructor form: plain keyboards have no table, lists a text-valued one on page 1.
        EXPECT_EQ(kb.m_plValues, nullptr);
        EXPECT_EQ(kb.m_ppszTexts, k.texts);
        EXPECT_EQ(kb.m_ppszValues, k.values);
        EXPECT_EQ(kb.m_nTargetID, k.target);
        EXPECT_EQ(kb.m_nPerPage, k.perPage);
        EXPECT_EQ(kb.m_nPages, k.pages);
        // Pages count from 1. Page 0 is kept for keyboards without a table.
        EXPECT_EQ(kb.m_nPage, k.texts ? 1 : 0);
        // The table's pages fit the table.
        EXPECT_LE(k.perPage * k.pages, k.tableSlots);

        // The bar: last, except on keybEvalView where four keys follow it.
        const int barAt = std::string(k.name) == "EvalView" ? 4 : k.keyCount - kBarKeys;
        const int row = k.rect == kMenu ? kMenuBarRow : kEntryBarRow;
        // Only the second bar key depends on the panel: on a menu it merely has the KEYACT_TYPE
        // action, on an entry keyboard it carries the control id IDC_KEYB_ZIFF.
        const int actions[kBarKeys] = {KEYACT_CLOSE, k.rect == kMenu ? KEYACT_TYPE : IDC_KEYB_ZIFF,
                                       KEYACT_TAB, KEYACT_BACK, KEYACT_DELETE, KEYACT_OK};
        // The bar covers keys 3 to 8 on MainMenu (9 - 6 = 3) and keys 4 to 9 on EvalView, whose
        // keys 10 to 13 come after it.
        for (int i = 0; i < kBarKeys; ++i) {
            const CVellKey& b = kb.m_pKeys[barAt + i];
            SCOPED_TRACE(barAt + i);
            EXPECT_EQ(b.m_nX, 40 * i);
            EXPECT_EQ(b.m_nY, row);
            // The rows differ inside the two panels, but on the screen the bar has to land on the
            // same line, so that it does not jump when the keyboard changes.
            EXPECT_EQ(kb.m_nY + b.m_nY, 299);
            EXPECT_EQ(b.m_nWidth, 40);
            EXPECT_EQ(b.m_nHeight, 20);
            // The label must be an empty string and not null, because a null label marks a table
            // key further down.
            EXPECT_EQ(W(b.m_pszLabel), L"");
            EXPECT_EQ(b.m_nAction, actions[i]);
            EXPECT_EQ(b.m_nFocusID, 0);
            EXPECT_EQ(b.m_nFlags, KEYF_NOFRAME);
            // Ties the order of the bar to the numbering of the bitmaps: the six ids have to
            // follow one another from IDB_KEYB_BACK to IDB_KEYB_BACK + 5.
            EXPECT_EQ(b.m_nBitmapID, IDB_KEYB_BACK + i);
            EXPECT_EQ(b.m_nMessage, 0u);
        }

        std::vector<int> tableIndexes;
        for (int i = 0; i < k.keyCount; ++i) {
            const CVellKey& key = kb.m_pKeys[i];
            SCOPED_TRACE(i);
            // A marker in the middle would cut the keyboard short for code that walks the array
            // until m_bEnd.
            EXPECT_FALSE(key.m_bEnd);
            // Inside the keyboard, but for the overview's four unreachable keys.
            const bool exempt = std::string(k.name) == "EvalView" && i >= 10;
            // EvalView's key 13 ends at x = 482 + 150 = 632, while the bar is 240 wide, so the
            // bounds cannot hold for that group. Size, overlap and label rules still apply to it.
            if (!exempt) {
                EXPECT_GE(key.m_nX, 0);
                EXPECT_GE(key.m_nY, 0);
                // The right and bottom edges are exclusive, so a key may end exactly at the
                // keyboard's width or height.
                EXPECT_LE(key.m_nX + key.m_nWidth, kb.m_nWidth);
                EXPECT_LE(key.m_nY + key.m_nHeight, kb.m_nHeight);
            }
            // A key without an area would also slip through the overlap test below, whose result
            // could not exceed zero for it.
            EXPECT_GT(key.m_nWidth, 0);
            EXPECT_GT(key.m_nHeight, 0);
            // Neighbours overlap by at most three pixels.
            for (int j = 0; j < i; ++j) {
                // Comparing with earlier keys alone visits each pair once.
                const CVellKey& o = kb.m_pKeys[j];
                // Length shared by the two horizontal spans, zero or negative if they do not meet.
                // Drevina's keys 15 (35 to 77) and 16 (76 to 118) give 77 - 76 = 1.
                const int ox = std::min(key.m_nX + key.m_nWidth, o.m_nX + o.m_nWidth) -
                               std::max(key.m_nX, o.m_nX);
                const int oy = std::min(key.m_nY + key.m_nHeight, o.m_nY + o.m_nHeight) -
                               std::max(key.m_nY, o.m_nY);
                // Keys cover a common area only if both spans overlap, so one narrow direction is
                // enough to pass. On DrAkZiff "0" ends at 193 and "." starts at 191: oy is 41, but
                // ox is 2.
                EXPECT_TRUE(ox <= 3 || oy <= 3) << "keys " << j << " and " << i << " overlap";
            }
            // A table key takes its text from the current page of the value table, so it has an
            // index in place of a label. The label, action and message rules below are skipped for
            // it.
            if (key.m_nTableIndex >= 0) {
                EXPECT_NE(k.texts, nullptr) << "table key on a plain keyboard";
                EXPECT_EQ(key.m_pszLabel, nullptr);
                tableIndexes.push_back(key.m_nTableIndex);
                continue;
            }
            // Other negative values are refused: -1 is the single mark for a key without a table
            // entry.
            EXPECT_EQ(key.m_nTableIndex, -1);
            EXPECT_NE(key.m_pszLabel, nullptr) << "only table keys lack a label";
            // Keys without a separate shifted form still need a shift label; they repeat the
            // normal one.
            EXPECT_NE(key.m_pszShiftLabel, nullptr);
            EXPECT_TRUE(IsKnownAction(key.m_nAction)) << key.m_nAction;
            // A focus id goes together with KEYACT_TYPE, so a key cannot name one control to act
            // on and another to focus. "Dreviny" on VyrezyFkt, for example, has focus 1023 and no
            // command.
            if (key.m_nFocusID) {
                EXPECT_EQ(key.m_nAction, KEYACT_TYPE);
            }
            // The parameter of a switch message has to be the address of a keyboard in the list,
            // so a null or foreign pointer fails here.
            if (key.m_nMessage == WM_KEYB_SET_KEYBOARD) {
                EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                        [&](const KeybInfo& o) { return o.kb == key.m_pParam; }));
            } else if (key.m_nMessage) {
                // Besides the keyboard switch, the quick species block is the one kind of message
                // a key may carry.
                EXPECT_TRUE(key.m_nMessage >= WM_SET_QUICK_SPECIES &&
                            key.m_nMessage <= WM_SET_QUICK_SPECIES_LAST);
            }
        }
        // A list keyboard shows each entry of its page on exactly one table key.
        std::sort(tableIndexes.begin(), tableIndexes.end());
        // Holds 0 to perPage - 1. For a plain keyboard it stays empty, which demands that no table
        // key was collected.
        std::vector<int> expected(k.perPage);
        for (int i = 0; i < k.perPage; ++i)
            expected[i] = i;
        // Comparing the sorted lists finds gaps, duplicates and stray indexes at once: Druh needs
        // 0, 1, 2, 3, and a key entered twice would give something like 0, 1, 2, 2.
        EXPECT_EQ(tableIndexes, expected);
    }
}

namespace {

// One expected key, filled by position in the rows below. The key is held by reference, so the
// checks read the live array element and not a copy made when the row was built.
struct Spot {
    const char* where;
    const CVellKey& key;
    int x, y, w, h;
    const wchar_t* label; // nullptr: no label (table key)
    int tableIndex, action, focus, flags, bitmap;
    UINT message;
    const void* param;
};

} // namespace

// Compares hand-typed values for selected keys, mainly at places where a grid changes its step, a
// column ends or a key has a special role.
TEST(Keyboards, SpotValues)
{
    // Labels are compared exactly, padding included: "3S " with its trailing blank is not the same
    // as "3S". The first string serves only to name the row in a failure.
    const Spot spots[] = {
        {"Alpha a", keysAlpha[0], 1, 0, 39, 33, L"a", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Alpha z", keysAlpha[25], 40, 132, 40, 32, L"z", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Alpha space", keysAlpha[26], 80, 132, 40, 32, L" ", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Alpha 123", keysAlpha[27], 120, 132, 40, 32, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 165, WM_KEYB_SET_KEYBOARD, &keybZiff},
        {"Alpha sonder", keysAlpha[28], 160, 132, 40, 32, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 156, WM_KEYB_SET_KEYBOARD, &keybSonder},
        {"Alpha shift", keysAlpha[29], 200, 132, 39, 32, L"shift", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 151, 0, nullptr},
        {"Sonder &", keysSonder[6], 1, 33, 40, 33, L"&&", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Sonder \"", keysSonder[22], 161, 99, 39, 33, L"\"", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Sonder \\", keysSonder[23], 200, 99, 39, 33, L"\\", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Sonder '", keysSonder[24], 1, 132, 40, 32, L"'", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Sonder 123", keysSonder[28], 161, 132, 39, 32, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 165, WM_KEYB_SET_KEYBOARD, &keybZiff},
        {"Sonder abc", keysSonder[29], 200, 132, 39, 32, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 158, WM_KEYB_SET_KEYBOARD, &keybAlpha},
        {"Ziff 9", keysZiff[2], 159, 0, 80, 41, L"9", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Ziff .", keysZiff[10], 80, 123, 79, 41, L".", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Ziff sonder", keysZiff[11], 159, 123, 40, 41, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 156, WM_KEYB_SET_KEYBOARD, &keybSonder},
        {"Ziff abc", keysZiff[12], 199, 123, 40, 41, L" ", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 158, WM_KEYB_SET_KEYBOARD, &keybAlpha},
        {"MainMenu 2", keysMainMenu[2], 20, 160, 200, 60, L"Funkčné menu", -1, 1003, 0, KEYF_INVERT, 0, 0, nullptr},
        {"ListSelect 1", keysListSelect[1], 80, 188, 80, 50, L"Nový zoznam", -1, 1001, 0, KEYF_WRAP, 0, 0, nullptr},
        {"ListSelect 2", keysListSelect[2], 165, 188, 70, 50, L"Model", -1, 1084, 0, 0, 0, 0, nullptr},
        {"ListMenu 3", keysListMenu[3], 125, 61, 105, 50, L"Rovnačka", -1, 1051, 0, 0, 0, 0, nullptr},
        {"ListMenu 5", keysListMenu[5], 10, 181, 220, 50, L"Vyhodnotenie", -1, 1046, 0, KEYF_INVERT, 0, 0, nullptr},
        {"FunctionMenu 0", keysFunctionMenu[0], 5, 1, 113, 45, L"Zásoba", -1, 1041, 0, 0, 0, 0, nullptr},
        {"FunctionMenu 6", keysFunctionMenu[6], 123, 151, 112, 45, L"Modem", -1, 1012, 0, 0, 0, 0, nullptr},
        {"FunctionMenu 8", keysFunctionMenu[8], 5, 201, 113, 45, L"Backup", -1, 1014, 0, 0, 0, 0, nullptr},
        {"BackupMenu 1", keysBackupMenu[1], 3, 101, 234, 45, L"Obnoviť dáta", -1, 1017, 0, 0, 0, 0, nullptr},
        {"StockMenu 2", keysStockMenu[2], 3, 151, 234, 45, L"Všetko vymazať", -1, 1040, 0, 0, 0, 0, nullptr},
        {"PrinterTest 0", keysPrinterTest[0], 10, 181, 220, 50, L"Test", -1, 1146, 0, 0, 0, 0, nullptr},
        {"EvalMenu 1", keysEvalMenu[1], 5, 50, 73, 45, L"Kompl.1", -1, 1056, 0, KEYF_INVERT, 0, 0, nullptr},
        {"EvalMenu 4", keysEvalMenu[4], 5, 100, 113, 45, L"Triedenie", -1, 1057, 0, KEYF_INVERT, 0, 0, nullptr},
        {"EvalMenu 5", keysEvalMenu[5], 123, 100, 112, 45, L"Star\n SP-200", -1, 1058, 0, KEYF_WRAP, 0, 0, nullptr},
        {"EvalMenu 10", keysEvalMenu[10], 161, 72, 74, 23, L"Export D", -1, 1099, 0, 0, 0, 0, nullptr},
        {"PrintMenu 1", keysPrintMenu[1], 20, 90, 200, 60, L"Kompl. + triedenie", -1, 1061, 0, 0, 0, 0, nullptr},
        {"EvalView 1", keysEvalView[1], 61, 188, 59, 50, L"Rovn.", -1, 1051, 0, 0, 0, 0, nullptr},
        {"EvalView 13", keysEvalView[13], 482, 3, 150, 80, L"Rezivo", -1, 1120, 0, KEYF_LARGE, 0, 0, nullptr},
        {"Drevina 4", keysDrevina[4], 199, 0, 41, 41, nullptr, 4, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Drevina 15", keysDrevina[15], 35, 123, 42, 41, nullptr, 15, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Drevina up", keysDrevina[20], 0, 0, 36, 82, L"page_up", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 153, 0, nullptr},
        {"Drevina down", keysDrevina[21], 0, 82, 36, 82, L"page_down", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 154, 0, nullptr},
        {"Sortiment 11", keysSortiment[11], 159, 123, 80, 41, nullptr, 11, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Akost 7", keysAkost[7], 97, 32, 48, 34, L"3S ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"Akost 24", keysAkost[24], 191, 131, 48, 33, L"", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Druh 3", keysDruh[3], 1, 123, 238, 41, nullptr, 3, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"Typ 0", keysTyp[0], 1, 0, 238, 41, nullptr, 0, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"DrevinaSetup 0", keysDrevinaSetup[0], 159, 0, 40, 42, L"SM", -1, KEYACT_TYPE, 0, 0, 0, WM_SET_QUICK_SPECIES, nullptr},
        {"DrevinaSetup 7", keysDrevinaSetup[7], 198, 123, 40, 41, L"BB", -1, KEYACT_TYPE, 0, 0, 0, WM_SET_QUICK_SPECIES + 7, nullptr},
        {"DrevinaSetup up", keysDrevinaSetup[8], 0, 0, 36, 83, L"page_up", -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 153, 0, nullptr},
        {"DrevinaSetup 21", keysDrevinaSetup[21], 113, 123, 40, 41, nullptr, 11, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"VyrezyFkt 0", keysVyrezyFkt[0], 2, 0, 91, 33, L"Dreviny", -1, KEYACT_TYPE, 1023, KEYF_INVERT, 0, 0, nullptr},
        {"VyrezyFkt 8", keysVyrezyFkt[8], 48, 131, 48, 33, L"BB", -1, 1023, 0, 0, 0, 0, nullptr},
        {"VyrezyFkt 13", keysVyrezyFkt[13], 96, 131, 48, 33, L"Vk", -1, 1024, 0, 0, 0, 0, nullptr},
        {"VyrezyFkt 17", keysVyrezyFkt[17], 144, 98, 48, 34, L"3A ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"VyrezyFkt 19", keysVyrezyFkt[19], 191, 0, 48, 33, L"KO", -1, 1037, 0, 0, 0, 0, nullptr},
        {"VyrezyFkt 21", keysVyrezyFkt[21], 191, 65, 48, 34, L"HS", -1, 1076, 0, KEYF_INVERT, 0, 0, nullptr},
        {"VyrezyFkt 22", keysVyrezyFkt[22], 191, 98, 48, 34, L"Poz", -1, KEYACT_TYPE, 1123, 0, 0, 0, nullptr},
        {"VyrezyFkt 23", keysVyrezyFkt[23], 191, 131, 48, 33, L"Fkt", -1, 1085, 0, KEYF_INVERT, 0, 0, nullptr},
        {"RovnackaFkt 12", keysRovnackaFkt[12], 96, 98, 48, 34, L"Pa", -1, 1024, 0, 0, 0, 0, nullptr},
        {"RovnackaFkt 17", keysRovnackaFkt[17], 144, 98, 48, 34, L"H  ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"RovnackaFkt 20", keysRovnackaFkt[20], 191, 32, 48, 34, L"RK", -1, 1037, 0, 0, 0, 0, nullptr},
        {"RovnackaFkt 21", keysRovnackaFkt[21], 191, 65, 48, 34, L"dxšxv", -1, KEYACT_TYPE, 1027, 0, 0, 0, nullptr},
        {"TyceFkt 13", keysTyceFkt[13], 96, 131, 48, 33, L"  ", -1, 1024, 0, 0, 0, 0, nullptr},
        {"TyceFkt 14", keysTyceFkt[14], 145, 0, 44, 33, L"Tr", -1, KEYACT_TYPE, 1033, KEYF_INVERT, 0, 0, nullptr},
        {"TyceFkt 21", keysTyceFkt[21], 191, 65, 48, 34, L"6  ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"RezivoFkt 9", keysRezivoFkt[9], 97, 0, 44, 33, L"Sor", -1, KEYACT_TYPE, 1041, KEYF_INVERT, 0, 0, nullptr},
        {"RezivoFkt 10", keysRezivoFkt[10], 96, 32, 48, 34, L"Re", -1, 1024, 0, 0, 0, 0, nullptr},
        {"RezivoFkt 12", keysRezivoFkt[12], 96, 98, 48, 34, L"", -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr},
        {"RezivoFkt 18", keysRezivoFkt[18], 144, 131, 48, 33, L"III", -1, 1033, 0, 0, 0, 0, nullptr},
        {"RezivoFkt 20", keysRezivoFkt[20], 191, 32, 48, 34, L"   ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"RezivoFkt 21", keysRezivoFkt[21], 191, 65, 48, 34, L"ca", -1, KEYACT_TYPE, 1128, 0, 0, 0, nullptr},
        {"DrAkZiff 1", keysDrAkZiff[1], 49, 0, 44, 32, L"Ak", -1, KEYACT_TYPE, 1033, KEYF_INVERT, 0, 0, nullptr},
        {"DrAkZiff 9", keysDrAkZiff[9], 48, 131, 48, 33, L"3B ", -1, 1033, 0, 0, 0, 0, nullptr},
        {"DrAkZiff 13", keysDrAkZiff[13], 144, 0, 48, 42, L"8", -1, KEYACT_TYPE, 0, KEYF_LARGE, 0, 0, nullptr},
        {"DrAkZiff 19", keysDrAkZiff[19], 96, 123, 97, 41, L"0", -1, KEYACT_TYPE, 0, KEYF_LARGE, 0, 0, nullptr},
        {"Riadok 1", keysRiadok[1], 1, 55, 238, 55, L"Vyhľadať riadok", -1, 1089, 0, 0, 0, 0, nullptr},
        {"Riadok 2", keysRiadok[2], 1, 110, 119, 54, L"", -1, 1099, 0, KEYF_BMPCENTER, 145, 0, nullptr},
        {"Riadok 3", keysRiadok[3], 120, 110, 119, 54, L"", -1, 1100, 0, KEYF_BMPCENTER, 144, 0, nullptr},
    };
    // Some labels live in tables that can be rewritten at run time. Resetting after the rows are
    // built is fine, because they refer to the keys and read the text later.
    ResetCodeTables();
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.where);
        const CVellKey& k = s.key;
        EXPECT_EQ(k.m_nX, s.x);
        EXPECT_EQ(k.m_nY, s.y);
        EXPECT_EQ(k.m_nWidth, s.w);
        EXPECT_EQ(k.m_nHeight, s.h);
        // Null needs its own branch: passing it through W() would compare the text "<null>"
        // instead of the pointer.
        if (s.label) {
            EXPECT_EQ(W(k.m_pszLabel), s.label);
        } else {
            EXPECT_EQ(k.m_pszLabel, nullptr);
        }
        EXPECT_EQ(k.m_nTableIndex, s.tableIndex);
        EXPECT_EQ(k.m_nAction, s.action);
        EXPECT_EQ(k.m_nFocusID, s.focus);
        EXPECT_EQ(k.m_nFlags, s.flags);
        EXPECT_EQ(k.m_nBitmapID, s.bitmap);
        EXPECT_EQ(k.m_nMessage, s.message);
        EXPECT_EQ(k.m_pParam, s.param);
    }
    // Letters: lower case typed, upper case shifted; no letter with a diacritic mark.
    for (int i = 0; i < 26; ++i) {
        // Depends on keys 0 to 25 standing in alphabetical order: index 25 must give 'a' + 25 =
        // 'z'.
        EXPECT_EQ(keysAlpha[i].m_pszLabel[0], wchar_t(L'a' + i));
        EXPECT_EQ(W(keysAlpha[i].m_pszShiftLabel), std::wstring(1, wchar_t(L'A' + i)));
    }
    // The pad of keybDrAkZiff is column-major.
    std::wstring pad;
    // Keys 10 to 20 are joined in array order: 7 4 1, 8 5 2, 9 6 3, then 0 and the point.
    for (int i = 10; i <= 20; ++i)
        pad += keysDrAkZiff[i].m_pszLabel;
    // A row-by-row order like that of keybZiff would read 7894561230. instead.
    EXPECT_EQ(pad, L"7418529630.");
    // No minus sign and no space on the digit keyboard.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(std::wstring(L"0123456789.").find(keysZiff[i].m_pszLabel[0]) != std::wstring::npos);
}

// Compares addresses where the other tests compare text. This is what makes a change in a code
// table visible on the keys without touching the keyboards.
TEST(Keyboards, LabelsHoldTheCodeTablesOwnBuffers)
{
    // Table-labelled keys point at the tables' buffers, not at copies.
    struct Link { const char* where; const CVellKey* keys; int first; const wchar_t* const* table; int n; };
    // Each row claims that keys first to first + n - 1 hold table entries 0 to n - 1. The offsets
    // cover tables and keyboards in different order: FunctionMenu's key 0 uses label 12, while its
    // keys 1 to 8 use labels 1 to 8. Taken together, the menu rows use labels 0 to 14 once each.
    const Link links[] = {
        {"VyrezyFkt species", keysVyrezyFkt, 1, QuickSpecies, 8},
        {"RovnackaFkt species", keysRovnackaFkt, 1, QuickSpecies, 8},
        {"TyceFkt species", keysTyceFkt, 1, QuickSpecies, 8},
        {"RezivoFkt species", keysRezivoFkt, 1, QuickSpecies, 8},
        {"DrAkZiff species", keysDrAkZiff, 2, QuickSpecies, 4},
        {"DrevinaSetup slots", keysDrevinaSetup, 0, QuickSpecies, 8},
        {"VyrezyFkt qualities", keysVyrezyFkt, 15, QualityCodes, 4},
        {"DrAkZiff qualities", keysDrAkZiff, 6, QualityCodes, 4},
        {"Akost", keysAkost, 0, QualityCodes, 24},
        {"VyrezyFkt sorts", keysVyrezyFkt, 10, LogSortCodes, 4},
        {"RovnackaFkt sorts", keysRovnackaFkt, 10, StackSortCodes, 4},
        {"TyceFkt sorts", keysTyceFkt, 10, PoleSortCodes, 4},
        {"FunctionMenu", keysFunctionMenu, 0, FunctionMenuLabels + 12, 1},
        {"FunctionMenu", keysFunctionMenu, 1, FunctionMenuLabels + 1, 8},
        {"BackupMenu", keysBackupMenu, 0, FunctionMenuLabels + 9, 3},
        {"StockMenu", keysStockMenu, 0, FunctionMenuLabels + 13, 2},
        {"StockMenu", keysStockMenu, 2, FunctionMenuLabels + 0, 1},
    };
    for (const Link& l : links)
        for (int i = 0; i < l.n; ++i) {
            // EXPECT_EQ on two character pointers compares the addresses, so an equal text in
            // another buffer fails. That is why W() is not used here.
            EXPECT_EQ(l.keys[l.first + i].m_pszLabel, l.table[i]) << l.where << " " << i;
            EXPECT_EQ(l.keys[l.first + i].m_pszShiftLabel, l.table[i]) << l.where << " " << i;
        }

    // A rewritten slot shows on every key that holds it, without a rebuild.
    SetQuickSpecies(2, L"XY");
    // Slots count from 0 and are added to the first key of the link. Species slot 2 is key 1 + 2 =
    // 3 on the four Fkt keyboards, key 4 on DrAkZiff and key 2 on DrevinaSetup.
    SetQualityCode(1, L"Q9");
    for (const CVellKey* k : {&keysVyrezyFkt[3], &keysRovnackaFkt[3], &keysTyceFkt[3],
                              &keysRezivoFkt[3], &keysDrAkZiff[4], &keysDrevinaSetup[2]})
        EXPECT_EQ(W(k->m_pszLabel), L"XY");
    // Quality slot 1 in the same way: 15 + 1 = 16, 6 + 1 = 7 and 0 + 1 = 1.
    for (const CVellKey* k : {&keysVyrezyFkt[16], &keysDrAkZiff[7], &keysAkost[1]})
        EXPECT_EQ(W(k->m_pszLabel), L"Q9");
    // Undoes the change for the tests that follow, and the next line shows that the reset also
    // reaches the keys through the same buffers.
    ResetCodeTables();
    EXPECT_EQ(W(keysDrAkZiff[4].m_pszLabel), L"BK");

    // In table order, not in the order of the menus. A label added to the table needs an entry
    // here too, because the loop runs to kFunctionMenuLabels.
    const wchar_t* labels[] = {L"Všetko vymazať", L"Tlačiareň", L"Hlavička", L"Dreviny",
                               L"Nastavenia", L"ActiveSync", L"Modem", L"Internet", L"Backup",
                               L"Zálohovať dáta", L"Obnoviť dáta", L"Prenos na kartu", L"Zásoba",
                               L"Vytvoriť zásobník", L"Vymazať odvezené kusy"};
    for (int i = 0; i < kFunctionMenuLabels; ++i)
        EXPECT_EQ(W(FunctionMenuLabels[i]), labels[i]);
}

TEST(Keyboards, PickListsShowTheirEntriesPageByPage)
{
    ResetCodeTables();
    // Switches the global keyboard to page p and joins the texts of n table keys, with a comma
    // after each. firstKey is the array index of the first table key: 0 on most lists, 10 on
    // DrevinaSetup, where eight slot keys and two paging keys come first.
    auto page = [](CVellKeyboard& kb, int p, int firstKey, int n) {
        kb.m_nPage = p;
        std::wstring s;
        for (int i = firstKey; i < firstKey + n; ++i)
            s += W(kb.TableText(kb.m_pKeys[i])) + L",";
        // Back to the first page, which the invariant test expects and the value checks at the end
        // of this test depend on.
        kb.m_nPage = 1;
        return s;
    };
    EXPECT_EQ(page(keybDrevina, 1, 0, 20),
              L"SM,JD,BK,DB,OM,OT,BO,BB,AG,BT,BR,CR,CS,DG,GK,HB,HR,JB,JH,JL,");
    // Entries 20 to 39. The last two are blank codes of two spaces, not empty strings, and they
    // still take up a key.
    EXPECT_EQ(page(keybDrevina, 2, 0, 20),
              L"JN,JS,LP,LB,OC,OK,OS,PL,SC,TD,TS,TX,VJ,VR,BH,BC,GJ,TK,  ,  ,");
    // Three pages of twelve: entries 0 to 35, never GJ, TK or the blanks.
    EXPECT_EQ(page(keybDrevinaSetup, 3, 10, 12), L"OC,OK,OS,PL,SC,TD,TS,TX,VJ,VR,BH,BC,");
    // Joins entries 0 to 35. Page 3 starts at (3 - 1) * 12 = 24, which is OC, and ends with entry
    // 35, BC; GJ and TK are entries 36 and 37.
    std::wstring all;
    for (int p = 1; p <= 3; ++p)
        all += page(keybDrevinaSetup, p, 10, 12);
    // The commas keep two neighbouring codes from forming a false match across their border.
    EXPECT_EQ(all.find(L"GJ"), std::wstring::npos);
    EXPECT_EQ(all.find(L"TK"), std::wstring::npos);
    EXPECT_EQ(all.find(L"  "), std::wstring::npos);
    // Counterpart to the three searches above, which would also succeed on an empty string.
    EXPECT_NE(all.find(L"BC,"), std::wstring::npos);
    // Seven sorts and five blank entries: a page shows unused slots as two spaces.
    EXPECT_EQ(page(keybSortiment, 1, 0, 12), L"Vy,Vc,BD,Vk,Nk,DR,BV,  ,  ,  ,  ,  ,");
    EXPECT_EQ(page(keybDruh, 1, 0, 4), L"Export,Priemer,Obyčajný,Netriedené,");
    EXPECT_EQ(page(keybTyp, 1, 0, 4), L"Príjem,Výdaj,Výdaj - WiFi,Výdaj - čísla,");
    // Values written into the target: the parallel code tables.
    EXPECT_EQ(W(keybDruh.m_ppszValues[keybDruh.TableEntry(2)]), L" ");
    // On page 1 a key's index equals its entry, so index 0 pairs the text "Príjem" with the value
    // " ", and index 3 pairs "Výdaj - čísla" with "C". Reordering one of the two tables alone
    // would break this pairing.
    EXPECT_EQ(W(keybTyp.m_ppszValues[keybTyp.TableEntry(0)]), L" ");
    EXPECT_EQ(W(keybTyp.m_ppszValues[keybTyp.TableEntry(3)]), L"C");
}

TEST(Keyboards, QuickSpeciesSlotsUsePrivateMessages)
{
    // The slot keys post a block of their own, clear of WM_USER + n (the dialog
    // manager's own messages) and of the keyboard engine's messages.
    std::set<UINT> seen;
    // The slot number travels in the message itself, so the parameter stays null and slot 7 is
    // WM_SET_QUICK_SPECIES + 7.
    for (int n = 0; n < kQuickSpeciesKeys; ++n) {
        const CVellKey& k = keysDrevinaSetup[n];
        EXPECT_EQ(k.m_nMessage, WM_SET_QUICK_SPECIES + UINT(n));
        EXPECT_EQ(k.m_pParam, nullptr);
        // WM_APP opens the range that Windows leaves to applications, above the WM_USER range that
        // window classes use for themselves.
        EXPECT_GE(k.m_nMessage, WM_APP);
        EXPECT_TRUE(seen.insert(k.m_nMessage).second);
    }
    // WM_USER + 7 stands for the last of eight slots, had the block been based on WM_USER.
    for (UINT m : {WM_KEYB_TEXT_BEGIN, WM_KEYB_TEXT_END, WM_KEYB_SET_KEYBOARD, WM_KEYB_SHIFT_LOCK,
                   WM_USER, WM_USER + 7})
        EXPECT_EQ(seen.count(m), 0u);
    // No other key of the 26 posts these messages.
    for (const auto* arr : {keysVyrezyFkt, keysDrAkZiff, keysAkost, keysDrevina, keysAlpha})
        for (const CVellKey* k = arr; !k->m_bEnd; ++k)
            EXPECT_FALSE(k->m_nMessage >= WM_SET_QUICK_SPECIES && k->m_nMessage <= WM_SET_QUICK_SPECIES_LAST);
}
