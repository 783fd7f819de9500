// Every key of every keyboard against the layout tables: rectangle, labels, table
// index, action, focus, flags, bitmap, message and parameter, the bar included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeTables.h"
#include "Keyboards.h"

namespace {

// One expected key, in the order in which ExpectLayout compares it. The end marker has no field
// here, since it is checked apart from the keys.
struct K {
    int x, y, w, h;
    const wchar_t* label; // nullptr: table key (no label)
    const wchar_t* shift; // shifted label
    int table, action, focus, flags, bitmap;
    UINT message;
    const void* param;
};

// Key that types: the same text serves as normal and shifted label, and the table index is -1
// because it has a label of its own.
K Chr(int x, int y, int w, int h, const wchar_t* s, int flags = 0, int bitmap = 0)
{
    return {x, y, w, h, s, s, -1, KEYACT_TYPE, 0, flags, bitmap, 0, nullptr};
}
// Variant with a separate shifted label, needed for the letters.
K Chr2(int x, int y, int w, int h, const wchar_t* s, const wchar_t* shift)
{
    return {x, y, w, h, s, shift, -1, KEYACT_TYPE, 0, 0, 0, 0, nullptr};
}
// Command key clicking / writing control (or a KEYACT_* action).
K Cmd(int x, int y, int w, int h, const wchar_t* s, int action, int flags = 0, int bitmap = 0)
{
    // The action is a control id such as 1001 or a KEYACT code. The focus stays 0, as a key has
    // either a command or a control to focus.
    return {x, y, w, h, s, s, -1, action, 0, flags, bitmap, 0, nullptr};
}
// Command key that focuses a control.
K Foc(int x, int y, int w, int h, const wchar_t* s, int focus, int flags = 0)
{
    // The action stays KEYACT_TYPE; what sets this key apart is the focus id.
    return {x, y, w, h, s, s, -1, KEYACT_TYPE, focus, flags, 0, 0, nullptr};
}
// Key that posts a message: param is the keyboard to switch to, or nullptr for the quick species
// slots, where the message number says enough.
K Msg(int x, int y, int w, int h, const wchar_t* s, UINT message, int flags, int bitmap,
      const void* param)
{
    return {x, y, w, h, s, s, -1, KEYACT_TYPE, 0, flags, bitmap, message, param};
}
// Both labels are null, because the text comes from the value table by way of the index.
K Tab(int x, int y, int w, int h, int index)
{
    return {x, y, w, h, nullptr, nullptr, index, KEYACT_TYPE, 0, 0, 0, 0, nullptr};
}

// Appends the six bar keys at the end of v, so keys that come before the bar must already be in
// it. The numbers are literals and not the constants the keyboards are built with, so a changed
// constant shows up as a failure.
void AddBar(std::vector<K>& v, bool menu)
{
    const int y = menu ? 249 : 166;
    v.push_back(Cmd(0, y, 40, 20, L"", KEYACT_CLOSE, KEYF_NOFRAME, 159));
    // The one bar key that depends on the panel: KEYACT_TYPE on menus, control 1143 on entry
    // keyboards.
    v.push_back(Cmd(40, y, 40, 20, L"", menu ? KEYACT_TYPE : 1143, KEYF_NOFRAME, 160));
    v.push_back(Cmd(80, y, 40, 20, L"", KEYACT_TAB, KEYF_NOFRAME, 161));
    v.push_back(Cmd(120, y, 40, 20, L"", KEYACT_BACK, KEYF_NOFRAME, 162));
    v.push_back(Cmd(160, y, 40, 20, L"", KEYACT_DELETE, KEYF_NOFRAME, 163));
    v.push_back(Cmd(200, y, 40, 20, L"", KEYACT_OK, KEYF_NOFRAME, 164));
}

// Works on its own copy, so a caller's vector keeps its length, and a braced list of keys can be
// passed directly.
std::vector<K> WithBar(std::vector<K> v, bool menu)
{
    AddBar(v, menu);
    return v;
}

std::wstring W(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(L"<null>"); }

// Compares by position: expected[i] must describe key i of the array, so the order of the rows
// counts as much as their content.
void ExpectLayout(const char* name, const CVellKeyboard& kb, const std::vector<K>& expected)
{
    SCOPED_TRACE(name);
    // An ASSERT, because the loop and the final marker check index the array by the expected size
    // and would read past its end if the keyboard were shorter. It leaves just this helper, so the
    // calling test carries on with its next keyboard.
    ASSERT_EQ(kb.KeyCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        const CVellKey& k = kb.m_pKeys[i];
        const K& e = expected[i];
        EXPECT_EQ(k.m_nX, e.x);
        EXPECT_EQ(k.m_nY, e.y);
        EXPECT_EQ(k.m_nWidth, e.w);
        EXPECT_EQ(k.m_nHeight, e.h);
        // A null label in the expectation means a table key, and then the shifted label has to be
        // null too. Otherwise both are compared as text.
        if (e.label) {
            EXPECT_EQ(W(k.m_pszLabel), e.label);
            EXPECT_EQ(W(k.m_pszShiftLabel), e.shift);
        } else {
            EXPECT_EQ(k.m_pszLabel, nullptr);
            EXPECT_EQ(k.m_pszShiftLabel, nullptr);
        }
        EXPECT_EQ(k.m_nTableIndex, e.table);
        EXPECT_EQ(k.m_nAction, e.action);
        EXPECT_EQ(k.m_nFocusID, e.focus);
        EXPECT_EQ(k.m_nFlags, e.flags);
        EXPECT_EQ(k.m_nBitmapID, e.bitmap);
        EXPECT_EQ(k.m_nMessage, e.message);
        EXPECT_EQ(k.m_pParam, e.param);
        // Together with the check after the loop this fixes the marker's place: not on a key, but
        // directly behind the last one.
        EXPECT_FALSE(k.m_bEnd);
    }
    EXPECT_TRUE(kb.m_pKeys[expected.size()].m_bEnd);
}

constexpr int BC = KEYF_BMPCENTER;
constexpr int INV = KEYF_INVERT;

} // namespace

TEST(KeyboardLayout, LettersSpecialCharactersDigitsAndBar)
{
    // keybBar consists of the bar alone, hence the empty list.
    ExpectLayout("keybBar", keybBar, WithBar({}, true));

    std::vector<K> alpha;
    // Left edges and widths fit together without gaps: 1 + 39 = 40, 40 + 40 = 80, and so on up to
    // 200 + 39 = 239.
    const int xs[6] = {1, 40, 80, 120, 160, 200};
    const int ws[6] = {39, 40, 40, 40, 40, 39};
    for (int i = 0; i < 26; ++i) {
        // Six letters to a row. For i = 25 this gives column 1 and row 4, so "z" sits at x = 40, y
        // = 132.
        const int col = i % 6, row = i / 6;
        // Static, because the K entries keep pointers to these buffers and are read after the loop
        // has ended. Static storage also starts out zeroed, so the second character is the
        // terminator.
        static wchar_t lower[26][2], upper[26][2];
        lower[i][0] = wchar_t(L'a' + i);
        upper[i][0] = wchar_t(L'A' + i);
        // The fifth row is one pixel lower than the others: 4 * 33 + 32 = 164.
        alpha.push_back(Chr2(xs[col], 33 * row, ws[col], row == 4 ? 32 : 33, lower[i], upper[i]));
    }
    // Continues the last row behind "y" and "z" with the four remaining columns.
    alpha.push_back(Chr2(80, 132, 40, 32, L" ", L" "));
    alpha.push_back(Msg(120, 132, 40, 32, L" ", WM_KEYB_SET_KEYBOARD, BC, 165, &keybZiff));
    alpha.push_back(Msg(160, 132, 40, 32, L" ", WM_KEYB_SET_KEYBOARD, BC, 156, &keybSonder));
    alpha.push_back(Chr(200, 132, 39, 32, L"shift", BC, 151));
    ExpectLayout("keybAlpha", keybAlpha, WithBar(alpha, false));

    // Six columns again, but split as four of 40 and two of 39: 1 + 4 * 40 = 161, then 200 and
    // 239. The ampersand key must store a doubled L"&&", since the stored label is what is
    // compared.
    ExpectLayout("keybSonder", keybSonder, WithBar({
        Chr(1, 0, 40, 33, L"!"), Chr(41, 0, 40, 33, L"@"), Chr(81, 0, 40, 33, L"#"),
        Chr(121, 0, 40, 33, L"$"), Chr(161, 0, 39, 33, L"%"), Chr(200, 0, 39, 33, L"^"),
        Chr(1, 33, 40, 33, L"&&"), Chr(41, 33, 40, 33, L"*"), Chr(81, 33, 40, 33, L"("),
        Chr(121, 33, 40, 33, L")"), Chr(161, 33, 39, 33, L"="), Chr(200, 33, 39, 33, L"?"),
        Chr(1, 66, 40, 33, L"+"), Chr(41, 66, 40, 33, L"-"), Chr(81, 66, 40, 33, L"["),
        Chr(121, 66, 40, 33, L"]"), Chr(161, 66, 39, 33, L"{"), Chr(200, 66, 39, 33, L"}"),
        Chr(1, 99, 40, 33, L";"), Chr(41, 99, 40, 33, L","), Chr(81, 99, 40, 33, L"."),
        Chr(121, 99, 40, 33, L"_"), Chr(161, 99, 39, 33, L"\""), Chr(200, 99, 39, 33, L"\\"),
        Chr(1, 132, 40, 32, L"'"), Chr(41, 132, 40, 32, L"/"), Chr(81, 132, 40, 32, L":"),
        Chr(121, 132, 40, 32, L" "),
        Msg(161, 132, 39, 32, L" ", WM_KEYB_SET_KEYBOARD, BC, 165, &keybZiff),
        Msg(200, 132, 39, 32, L" ", WM_KEYB_SET_KEYBOARD, BC, 158, &keybAlpha),
    }, false));

    // Three columns and four rows of 41, with the last cell shared by two switch keys: 159 + 40 =
    // 199 and 199 + 40 = 239.
    ExpectLayout("keybZiff", keybZiff, WithBar({
        Chr(1, 0, 79, 41, L"7"), Chr(80, 0, 79, 41, L"8"), Chr(159, 0, 80, 41, L"9"),
        Chr(1, 41, 79, 41, L"4"), Chr(80, 41, 79, 41, L"5"), Chr(159, 41, 80, 41, L"6"),
        Chr(1, 82, 79, 41, L"1"), Chr(80, 82, 79, 41, L"2"), Chr(159, 82, 80, 41, L"3"),
        Chr(1, 123, 79, 41, L"0"), Chr(80, 123, 79, 41, L"."),
        Msg(159, 123, 40, 41, L" ", WM_KEYB_SET_KEYBOARD, BC, 156, &keybSonder),
        Msg(199, 123, 40, 41, L" ", WM_KEYB_SET_KEYBOARD, BC, 158, &keybAlpha),
    }, false));
}

// Menu keys carry control ids as their action. An id has to be read together with its keyboard:
// 1012 is "Prenos" on the list selection and "Modem" on the function menu.
TEST(KeyboardLayout, MenuPanels)
{
    ExpectLayout("keybMainMenu", keybMainMenu, WithBar({
        Cmd(20, 20, 200, 60, L"Nový zoznam", 1001),
        Cmd(20, 90, 200, 60, L"Zoznam vybrať", 1002),
        Cmd(20, 160, 200, 60, L"Funkčné menu", 1003, INV),
    }, true));
    ExpectLayout("keybListSelect", keybListSelect, WithBar({
        Cmd(5, 188, 70, 50, L"Prenos", 1012),
        Cmd(80, 188, 80, 50, L"Nový zoznam", 1001, KEYF_WRAP),
        Cmd(165, 188, 70, 50, L"Model", 1084),
    }, true));
    // Listed by columns: after the wide first key come the two on the left, then the two on the
    // right.
    ExpectLayout("keybListMenu", keybListMenu, WithBar({
        Cmd(10, 1, 220, 50, L"Hlavička", 1016),
        Cmd(10, 61, 105, 50, L"Výrezy", 1017),
        Cmd(10, 121, 105, 50, L"Tyče", 1053),
        Cmd(125, 61, 105, 50, L"Rovnačka", 1051),
        Cmd(125, 121, 105, 50, L"Rezivo", 1120),
        Cmd(10, 181, 220, 50, L"Vyhodnotenie", 1046, INV),
    }, true));
    // Keys 0 to 3 run down the left column and 4 to 7 down the right one, which skips the place at
    // y = 101. "Backup" closes the left column but is key 8, the last before the bar.
    ExpectLayout("keybFunctionMenu", keybFunctionMenu, WithBar({
        Cmd(5, 1, 113, 45, L"Zásoba", 1041),
        Cmd(5, 51, 113, 45, L"Tlačiareň", 1063),
        Cmd(5, 101, 113, 45, L"Hlavička", 1016),
        Cmd(5, 151, 113, 45, L"Dreviny", 1132),
        Cmd(123, 1, 112, 45, L"Nastavenia", 1077),
        Cmd(123, 51, 112, 45, L"ActiveSync", 1112),
        Cmd(123, 151, 112, 45, L"Modem", 1012),
        Cmd(123, 201, 112, 45, L"Internet", 1013),
        Cmd(5, 201, 113, 45, L"Backup", 1014),
    }, true));
    ExpectLayout("keybBackupMenu", keybBackupMenu, WithBar({
        Cmd(3, 51, 234, 45, L"Zálohovať dáta", 1015),
        Cmd(3, 101, 234, 45, L"Obnoviť dáta", 1017),
        Cmd(3, 151, 234, 45, L"Prenos na kartu", 1018),
    }, true));
    ExpectLayout("keybStockMenu", keybStockMenu, WithBar({
        Cmd(3, 51, 234, 45, L"Vytvoriť zásobník", 1042),
        Cmd(3, 101, 234, 45, L"Vymazať odvezené kusy", 1043),
        Cmd(3, 151, 234, 45, L"Všetko vymazať", 1040),
    }, true));
    ExpectLayout("keybPrinterTest", keybPrinterTest, WithBar({
        Cmd(10, 181, 220, 50, L"Test", 1146),
    }, true));
    // "Export D" is key 10, though it sits right below key 3. "Export A" ends at 50 + 23 = 73 and
    // "Export D" starts at 72, so the two share one pixel row.
    ExpectLayout("keybEvalMenu", keybEvalMenu, WithBar({
        Cmd(5, 0, 230, 45, L"Prehľad na displeji", 1045),
        Cmd(5, 50, 73, 45, L"Kompl.1", 1056, INV),
        Cmd(83, 50, 73, 45, L"Kompl.2", 1059),
        Cmd(161, 50, 74, 23, L"Export A", 1098),
        Cmd(5, 100, 113, 45, L"Triedenie", 1057, INV),
        Cmd(123, 100, 112, 45, L"Star\n SP-200", 1058, KEYF_WRAP),
        Cmd(5, 150, 113, 45, L"Dopravné", 1139),
        Cmd(123, 150, 112, 45, L"Text", 1138),
        Cmd(5, 200, 113, 45, L"Tlač", 1096),
        Cmd(123, 200, 112, 45, L"Tlač bez hlavičky", 1097, KEYF_WRAP),
        Cmd(161, 72, 74, 23, L"Export D", 1099),
    }, true));
    ExpectLayout("keybPrintMenu", keybPrintMenu, WithBar({
        Cmd(20, 20, 200, 60, L"Kompletná tlač", 1060),
        Cmd(20, 90, 200, 60, L"Kompl. + triedenie", 1061),
        Cmd(20, 160, 200, 60, L"Triedenie", 1062),
    }, true));
    // The bar is added in the middle here: keys 0 to 3, bar keys 4 to 9, then the four large keys
    // as 10 to 13.
    std::vector<K> view = WithBar({
        Cmd(1, 188, 60, 50, L"Výrezy", 1017),
        Cmd(61, 188, 59, 50, L"Rovn.", 1051),
        Cmd(120, 188, 59, 50, L"Tyče", 1053),
        Cmd(179, 188, 60, 50, L"Rezivo", 1120),
    }, true);
    // These four repeat the control ids of keys 0 to 3 in the same order, in steps of 158: 8, 166,
    // 324, 482.
    view.push_back(Cmd(8, 3, 150, 80, L"Výrezy", 1017, KEYF_LARGE));
    view.push_back(Cmd(166, 3, 150, 80, L"Rovnačka", 1051, KEYF_LARGE));
    view.push_back(Cmd(324, 3, 150, 80, L"Tyče", 1053, KEYF_LARGE));
    view.push_back(Cmd(482, 3, 150, 80, L"Rezivo", 1120, KEYF_LARGE));
    ExpectLayout("keybEvalView", keybEvalView, view);
}

// The page texts do not appear here, because table keys hold an index alone. What is checked is
// the place of each index, along with the fixed keys around it.
TEST(KeyboardLayout, PickLists)
{
    // The quality and quick species labels are read from tables that can be changed at run time,
    // so their default content has to be in place.
    ResetCodeTables();
    std::vector<K> drevina;
    // The columns are 41 apart and the keys 42 wide, so neighbours share a pixel column. The last
    // key is 41 wide and ends at 199 + 41 = 240.
    const int dx[5] = {35, 76, 117, 158, 199};
    // Index k fills the grid row by row: k = 13 falls in column 3, row 2, at x = 158, y = 82.
    for (int k = 0; k < 20; ++k)
        drevina.push_back(Tab(dx[k % 5], 41 * (k / 5), k % 5 == 4 ? 41 : 42, 41, k));
    // The paging keys come after the twenty table keys in the array although they stand at the
    // left edge. Their two heights of 82 add up to the 164 of the grid.
    drevina.push_back(Chr(0, 0, 36, 82, L"page_up", BC, 153));
    drevina.push_back(Chr(0, 82, 36, 82, L"page_down", BC, 154));
    ExpectLayout("keybDrevina", keybDrevina, WithBar(drevina, false));

    std::vector<K> sortiment;
    const int sx[3] = {1, 80, 159};
    // The first three rows are 42 high and reach one pixel into the next one. The last is 41 high
    // and ends at 3 * 41 + 41 = 164.
    for (int k = 0; k < 12; ++k)
        sortiment.push_back(Tab(sx[k % 3], 41 * (k / 3), 80, k < 9 ? 42 : 41, k));
    ExpectLayout("keybSortiment", keybSortiment, WithBar(sortiment, false));

    // Codes are padded to three characters. The last five slots are three blanks and still belong
    // to keys that act on control 1033.
    const wchar_t* qualities[24] = {L"1  ", L"2  ", L"3A ", L"3B ", L"4  ", L"5  ", L"AA ", L"3S ",
                                    L"3V ", L"SD ", L"SK ", L"SU ", L"SP ", L"ST ", L"BP ", L"BV ",
                                    L"ZB ", L"V  ", L"A  ", L"   ", L"   ", L"   ", L"   ", L"   "};
    std::vector<K> akost;
    // Column and row tables of a 5 by 5 grid. For k = 7 the column is 2 and the row 1, which gives
    // x = 97, y = 32, width 48 and height 34.
    const int ax[5] = {1, 49, 97, 144, 191};
    const int aw[5] = {49, 49, 48, 48, 48};
    const int ay[5] = {0, 32, 65, 98, 131};
    const int ah[5] = {33, 34, 34, 34, 33};
    for (int k = 0; k < 24; ++k)
        akost.push_back(Cmd(ax[k % 5], ay[k / 5], aw[k % 5], ah[k / 5], qualities[k], 1033));
    // Fills the 25th cell, which has no quality slot: an empty label and no control id, unlike the
    // blank slots before it.
    akost.push_back(Cmd(191, 131, 48, 33, L"", KEYACT_TYPE));
    ExpectLayout("keybAkost", keybAkost, WithBar(akost, false));

    // One list serves both keyboards, since they differ in their value tables and targets, which
    // are not part of a key.
    const std::vector<K> rows = WithBar({Tab(1, 0, 238, 41, 0), Tab(1, 41, 238, 41, 1),
                                         Tab(1, 82, 238, 41, 2), Tab(1, 123, 238, 41, 3)}, false);
    ExpectLayout("keybDruh", keybDruh, rows);
    ExpectLayout("keybTyp", keybTyp, rows);

    const wchar_t* quick[8] = {L"SM", L"JD", L"BK", L"DB", L"OM", L"OT", L"BO", L"BB"};
    std::vector<K> setup;
    // Two columns of four slots: n = 7 lands at x = 198, y = 123, with height 41 and the message
    // WM_SET_QUICK_SPECIES + 7.
    for (int n = 0; n < 8; ++n)
        setup.push_back(Msg(n < 4 ? 159 : 198, 41 * (n % 4), 40, n % 4 == 3 ? 41 : 42, quick[n],
                            WM_SET_QUICK_SPECIES + n, 0, 0, nullptr));
    // One pixel higher than its counterpart on keybDrevina, so it overlaps "page_down", which
    // starts at 82.
    setup.push_back(Chr(0, 0, 36, 83, L"page_up", BC, 153));
    setup.push_back(Chr(0, 82, 36, 82, L"page_down", BC, 154));
    const int tx[3] = {35, 74, 113};
    // These keys follow the eight slots and the two paging keys, so index k is key 10 + k: index
    // 11 is key 21, at x = 113, y = 123.
    for (int k = 0; k < 12; ++k)
        setup.push_back(Tab(tx[k % 3], 41 * (k / 3), 40, k < 9 ? 42 : 41, k));
    ExpectLayout("keybDrevinaSetup", keybDrevinaSetup, WithBar(setup, false));
}

namespace {

// Keys 0 to 8 of the four quick-key keyboards: "Dreviny" and the eight quick species.
std::vector<K> QuickSpeciesKeys()
{
    // The species are the table's defaults written out, so a test that uses them has to call
    // ResetCodeTables() first. The heading key focuses control 1023, and the eight keys act on
    // that same control.
    return {
        Foc(2, 0, 91, 33, L"Dreviny", 1023, INV),
        Cmd(1, 32, 48, 34, L"SM", 1023), Cmd(1, 65, 48, 34, L"JD", 1023),
        Cmd(1, 98, 48, 34, L"BK", 1023), Cmd(1, 131, 48, 33, L"DB", 1023),
        Cmd(48, 32, 48, 34, L"OM", 1023), Cmd(48, 65, 48, 34, L"OT", 1023),
        Cmd(48, 98, 48, 34, L"BO", 1023), Cmd(48, 131, 48, 33, L"BB", 1023),
    };
}

// Needs exactly 15 keys: 9 + 15 + 6 for the bar makes the 30 keys of these keyboards. A missing
// row would show as a wrong key count before single keys are compared.
std::vector<K> Quick(std::initializer_list<K> keys9to23)
{
    std::vector<K> v = QuickSpeciesKeys();
    v.insert(v.end(), keys9to23);
    return WithBar(v, false);
}

} // namespace

TEST(KeyboardLayout, EntryScreenQuickKeys)
{
    // Species, sorts and qualities on these keyboards are held in the code tables, so they are set
    // to their defaults before the comparison.
    ResetCodeTables();
    // Column by column: a heading that focuses a control, then four keys that act on it, first for
    // 1024 and then for 1033. The right column mixes commands for other controls with the focus
    // key "Poz".
    ExpectLayout("keybVyrezyFkt", keybVyrezyFkt, Quick({
        Foc(97, 0, 44, 33, L"Sor", 1024, INV),
        Cmd(96, 32, 48, 34, L"Vy", 1024), Cmd(96, 65, 48, 34, L"Vc", 1024),
        Cmd(96, 98, 48, 34, L"BD", 1024), Cmd(96, 131, 48, 33, L"Vk", 1024),
        Foc(145, 0, 44, 33, L"Ak", 1033, INV),
        Cmd(144, 32, 48, 34, L"1  ", 1033), Cmd(144, 65, 48, 34, L"2  ", 1033),
        Cmd(144, 98, 48, 34, L"3A ", 1033), Cmd(144, 131, 48, 33, L"3B ", 1033),
        Cmd(191, 0, 48, 33, L"KO", 1037), Cmd(191, 32, 48, 34, L"KK", 1037),
        Cmd(191, 65, 48, 34, L"HS", 1076, INV),
        Foc(191, 98, 48, 34, L"Poz", 1123),
        Cmd(191, 131, 48, 33, L"Fkt", 1085, INV),
    }));
    // Same grid as above with other sorts, and qualities that start at "5  ". In the right column
    // "dxšxv" focuses control 1027, where keybVyrezyFkt has a command key.
    ExpectLayout("keybRovnackaFkt", keybRovnackaFkt, Quick({
        Foc(97, 0, 44, 33, L"Sor", 1024, INV),
        Cmd(96, 32, 48, 34, L"VR", 1024), Cmd(96, 65, 48, 34, L"NR", 1024),
        Cmd(96, 98, 48, 34, L"Pa", 1024), Cmd(96, 131, 48, 33, L"Zv", 1024),
        Foc(145, 0, 44, 33, L"Ak", 1033, INV),
        Cmd(144, 32, 48, 34, L"5  ", 1033), Cmd(144, 65, 48, 34, L"6  ", 1033),
        Cmd(144, 98, 48, 34, L"H  ", 1033), Cmd(144, 131, 48, 33, L"N  ", 1033),
        Cmd(191, 0, 48, 33, L"RO", 1037), Cmd(191, 32, 48, 34, L"RK", 1037),
        Foc(191, 65, 48, 34, L"dxšxv", 1027),
        Foc(191, 98, 48, 34, L"Poz", 1123),
        Cmd(191, 131, 48, 33, L"Fkt", 1085, INV),
    }));
    // The values for control 1033 do not fit in one column: 0 to 3 stand below "Tr", and 4 to 6
    // continue at the top of the right column.
    ExpectLayout("keybTyceFkt", keybTyceFkt, Quick({
        Foc(97, 0, 44, 33, L"Sor", 1024, INV),
        Cmd(96, 32, 48, 34, L"Zd", 1024), Cmd(96, 65, 48, 34, L"Tm", 1024),
        Cmd(96, 98, 48, 34, L"Zk", 1024), Cmd(96, 131, 48, 33, L"  ", 1024),
        Foc(145, 0, 44, 33, L"Tr", 1033, INV),
        Cmd(144, 32, 48, 34, L"0  ", 1033), Cmd(144, 65, 48, 34, L"1  ", 1033),
        Cmd(144, 98, 48, 34, L"2  ", 1033), Cmd(144, 131, 48, 33, L"3  ", 1033),
        Cmd(191, 0, 48, 33, L"4  ", 1033), Cmd(191, 32, 48, 34, L"5  ", 1033),
        Cmd(191, 65, 48, 34, L"6  ", 1033),
        Foc(191, 98, 48, 34, L"Poz", 1123),
        Cmd(191, 131, 48, 33, L"Fkt", 1085, INV),
    }));
    // Two kinds of blank key are told apart here: an empty label with KEYACT_TYPE has no control,
    // while the label of three spaces at x = 191 still acts on control 1033.
    ExpectLayout("keybRezivoFkt", keybRezivoFkt, Quick({
        Foc(97, 0, 44, 33, L"Sor", 1041, INV),
        Cmd(96, 32, 48, 34, L"Re", 1024), Cmd(96, 65, 48, 34, L"", KEYACT_TYPE),
        Cmd(96, 98, 48, 34, L"", KEYACT_TYPE), Cmd(96, 131, 48, 33, L"", KEYACT_TYPE),
        Foc(145, 0, 44, 33, L"Ak", 1033, INV),
        Cmd(144, 32, 48, 34, L"A  ", 1033), Cmd(144, 65, 48, 34, L"I  ", 1033),
        Cmd(144, 98, 48, 34, L"II ", 1033), Cmd(144, 131, 48, 33, L"III", 1033),
        Cmd(191, 0, 48, 33, L"IV ", 1033), Cmd(191, 32, 48, 34, L"   ", 1033),
        Foc(191, 65, 48, 34, L"ca", 1128),
        Foc(191, 98, 48, 34, L"Poz", 1123),
        Cmd(191, 131, 48, 33, L"Fkt", 1085, INV),
    }));

    constexpr int L = KEYF_LARGE;
    // Two headings, four species, four qualities and eleven pad keys make 21, or 27 with the bar.
    // The pad is listed by columns, and "0" is 97 wide so that it spans the first two of them.
    ExpectLayout("keybDrAkZiff", keybDrAkZiff, WithBar({
        Foc(2, 0, 44, 32, L"Dr", 1023, INV), Foc(49, 0, 44, 32, L"Ak", 1033, INV),
        Cmd(1, 32, 48, 34, L"SM", 1023), Cmd(1, 65, 48, 34, L"JD", 1023),
        Cmd(1, 98, 48, 34, L"BK", 1023), Cmd(1, 131, 48, 33, L"DB", 1023),
        Cmd(48, 32, 48, 34, L"1  ", 1033), Cmd(48, 65, 48, 34, L"2  ", 1033),
        Cmd(48, 98, 48, 34, L"3A ", 1033), Cmd(48, 131, 48, 33, L"3B ", 1033),
        Chr(96, 0, 49, 42, L"7", L), Chr(96, 41, 49, 42, L"4", L), Chr(96, 82, 49, 42, L"1", L),
        Chr(144, 0, 48, 42, L"8", L), Chr(144, 41, 48, 42, L"5", L), Chr(144, 82, 48, 42, L"2", L),
        Chr(191, 0, 48, 42, L"9", L), Chr(191, 41, 48, 42, L"6", L), Chr(191, 82, 48, 42, L"3", L),
        Chr(96, 123, 97, 41, L"0", L), Chr(191, 123, 48, 41, L".", L),
    }, false));

    // The rows add up to 55 + 55 + 54 = 164. The two lower keys have an empty label and are told
    // apart by their bitmaps, 145 on the left and 144 on the right.
    ExpectLayout("keybRiadok", keybRiadok, WithBar({
        Cmd(1, 0, 238, 55, L"Vymazať riadok", 1087),
        Cmd(1, 55, 238, 55, L"Vyhľadať riadok", 1089),
        Cmd(1, 110, 119, 54, L"", 1099, BC, 145),
        Cmd(120, 110, 119, 54, L"", 1100, BC, 144),
    }, false));
}
