// The real program under Xvfb, driven by real X input only: the path a user's taps take,
// which in-process tests (posting Qt events into the layer) cannot see.
#include "X11Session.h"
#include "ScreenKeys.h"

#include "Keyboards.h"
#include "TestDevice.h"
#include "VellKeybDlg.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

// A rectangle in failure messages: x, y, width x height.
void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height(); }

namespace {

// Bar keys: 0 back, 1 digits, 2 TAB, 3 back space, 4 Delete, 5 OK.
Point Bar(const CVellKeyboard& kb, int n) { return KeyCentre(kb, kb.m_pKeys[kb.KeyCount() - kBarKeys + n]); }
Point TableRow(const CVellKeyboard& kb, int index)
{
    for (int i = 0; i < kb.KeyCount(); ++i)
        if (kb.m_pKeys[i].m_nTableIndex == index)
            return KeyCentre(kb, kb.m_pKeys[i]);
    ADD_FAILURE() << "no table key " << index;
    return {0, 0};
}

// What the screens show, by a few pixels that tell them apart.
bool MainScreen(const QImage& s) { return White(s, 2, 15) && Black(s, 30, 240) && White(s, 11, 150) && White(s, 120, 133); }
bool QuestionOverMain(const QImage& s) { return White(s, 2, 15) && Black(s, 30, 240) && Black(s, 11, 150); }
bool NewListScreen(const QImage& s) { return White(s, 2, 15) && Black(s, 120, 133) && White(s, 30, 240); }
// The letters keyboard's row lines, or the list types' rows (a key pressed before the new
// keyboard is drawn would be ignored, as on the device).
bool Letters(const QImage& s) { return NewListScreen(s) && Black(s, 10, 165) && White(s, 10, 173) && White(s, 10, 255); }
bool ListTypes(const QImage& s) { return NewListScreen(s) && White(s, 10, 165) && Black(s, 10, 173) && Black(s, 10, 255); }
bool ListMenu(const QImage& s)
{
    return Black(s, 2, 15) && White(s, 5, 60) && White(s, 120, 133) && KeyDrawn(s, keybListMenu, L"Hlavička");
}
bool LogScreen(const QImage& s) { return Black(s, 2, 15) && Black(s, 5, 60); }
// An entry screen's quick keys ("Dreviny" and "Sor" black) or its digit pad ("7" white,
// "Dr" black).
bool QuickKeys(const QImage& s) { return Black(s, 2, 15) && Black(s, 103, 143) && Black(s, 20, 150); }
bool DigitPad(const QImage& s) { return Black(s, 2, 15) && White(s, 103, 143) && Black(s, 20, 150); }
// The warning box over an entry screen (its frame at x 10, white inside).
bool WarningOverEntry(const QImage& s) { return LogScreen(s) && Black(s, 11, 150) && White(s, 20, 150); }
bool ListSelection(const QImage& s)
{
    return Black(s, 2, 15) && KeyDrawn(s, keybListSelect, L"Prenos") && KeyDrawn(s, keybListSelect, L"Model");
}
// The list view's rows: 18 points high from y 49; a highlighted row is black at x 40
// (the transfer mark's column, beside its text).
constexpr int kRowX = 40;
int RowY(int row) { return 49 + 18 * row + 9; }
bool Highlighted(const QImage& s, int row) { return Black(s, kRowX, RowY(row)); }
// Text in a row that is not highlighted.
bool RowText(const QImage& s, int row)
{
    for (int y = RowY(row) - 7; y <= RowY(row) + 7; ++y)
        for (int x = 50; x < 200; ++x)
            if (Black(s, x, y))
                return true;
    return false;
}
// The list selection's rows reach the bottom of its list view (0, 25, 240 x 205) with no
// scroll bar across it: between the name and date columns (x 100 to 140) the 15 pixel rows
// above its bottom frame line (y 228) are pure white, where a horizontal scroll bar would
// draw its light grey trough.
bool NoSidewaysScrollBar(const QImage& s)
{
    for (int y = 213; y < 228; ++y)
        for (int x = 100; x <= 140; ++x)
            if (!s.valid(x, y) || (s.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}
// A control's rectangle as drawn: black text on white (its most frequent colour pure
// white up to the style's shading, its darkest pixel black).
bool BlackOnWhite(const QImage& s, const QRect& r)
{
    std::map<QRgb, int> counts;
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            ++counts[s.pixel(x, y) & 0xFFFFFF];
            darkest = std::min(darkest, qGray(s.pixel(x, y)));
        }
    const auto ground = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return ground != counts.end() && qGray(ground->first) > 240 && darkest < 64;
}
// Text in the rows of the overview's list view (25, 205 high; its column headers end at 42).
bool OverviewRows(const QImage& s)
{
    for (int y = 44; y < 226; ++y)
        for (int x = 5; x < 220; ++x)
            if (Black(s, x, y))
                return true;
    return false;
}
bool EvalMenu(const QImage& s) { return Black(s, 2, 15) && KeyDrawn(s, keybEvalMenu, L"Dopravné"); }
// The header screen's transport page: the distance edit at the top right, white title bar.
bool TransportPage(const QImage& s) { return White(s, 2, 15) && Black(s, 200, 10) && White(s, 236, 10); }
bool FunctionMenu(const QImage& s) { return Black(s, 2, 15) && KeyDrawn(s, keybFunctionMenu, L"Tlačiareň"); }
// The header lines with the letters keyboard.
bool HeaderLetters(const QImage& s)
{
    return Black(s, 2, 15) && KeyDrawn(s, keybAlpha, L"a") && KeyDrawn(s, keybAlpha, L"y");
}
// The device settings: white at the top, the volume slider's groove filled to its end.
bool SettingsScreen(const QImage& s)
{
    return White(s, 2, 15) && Black(s, 150, 182) && White(s, 150, 160) && White(s, 150, 200);
}
bool PrinterScreen(const QImage& s) { return White(s, 2, 15) && KeyDrawn(s, keybPrinterTest, L"Test"); }

// The question box's "Nie" (the box at 10, 85; the button at 115, 70, 90 x 40 in it).
constexpr Point kNo{10 + 115 + 45, 85 + 70 + 20};
// The log screen's count edit (175, 101, 38 x 28).
constexpr Point kCount{175 + 19, 101 + 14};
// The question box's "Áno" (the button at 15, 70, 90 x 40 in it).
constexpr Point kYes{10 + 15 + 45, 85 + 70 + 20};
// A box over the list selection (its frame at x 10, white inside); with a third line of
// text (at y 45, 20 high, in the box) or without.
bool BoxOverLists(const QImage& s) { return Black(s, 2, 15) && Black(s, 11, 150) && White(s, 20, 150); }
bool ThirdLine(const QImage& s)
{
    for (int y = 85 + 47; y < 85 + 63; ++y)
        for (int x = 20; x < 220; ++x)
            if (Black(s, x, y))
                return true;
    return false;
}
// The warning box's "OK" (the button at 70, 70, 80 x 40 in the box).
constexpr Point kBoxOk{10 + 70 + 40, 85 + 70 + 20};
// The sawn-timber screen's length, thickness and width edits (y 101, 28 high).
constexpr Point kSawnLength{21, 115}, kSawnThickness{60, 115}, kSawnWidth{95, 115}, kSawnCount{196, 115};
// The width edit's inside (77, 101, 37 x 28 with its box): white while it is empty and
// without the focus, no caret left in it.
bool SawnWidthBlank(const QImage& s)
{
    for (int y = 103; y < 127; ++y)
        for (int x = 79; x < 112; ++x)
            if (!White(s, x, y))
                return false;
    return true;
}
// Its number edit (0, 20, 67 x 28), above the box.
constexpr Point kSawnNumber{33, 34};
// The device settings' volume slider (110, 170, 130 x 25, positions 1 to 6): its handle at
// the end, and the third position; the date picker's arrows (80, 80, 120 x 25).
constexpr Point kVolumeEnd{232, 182}, kVolumeThird{163, 182}, kDateUp{192, 87}, kDateDown{192, 98};
// The transport page's haulage rate edit (100, 21, 61 x 22).
constexpr Point kHaulage{130, 32};
// The firm-lines screen's four edits (0, 21 + 21 n, 240 x 22).
Point FirmLine(int n) { return {120, 32 + 21 * n}; }
// The communication screen's edits (80, y, 160 x 23): the modem number; the server, user,
// password and lookup address; the pulse dialling radio button (80, 48, 130 x 23).
constexpr Point kModemNumber{160, 86}, kPulse{145, 59};
constexpr Point kServer{160, 31}, kUser{160, 53}, kPassword{160, 75}, kLookup{160, 119};
// A key's inside, without its frame.
QImage KeyFace(const QImage& s, const CVellKeyboard& kb, const CVellKey& k)
{
    const CRect r = CVellKeybDlg::KeyRect(kb, k);
    return s.copy(r.left + 3, r.top + 3, r.Width() - 6, r.Height() - 6);
}
// The settings screens: white title line (firm lines) or black (the others) over the letters
// or the digit keyboard.
bool FirmScreen(const QImage& s) { return White(s, 200, 10) && KeyDrawn(s, keybAlpha, L"a"); }
bool InternetLetters(const QImage& s) { return Black(s, 200, 10) && KeyDrawn(s, keybAlpha, L"a"); }
bool TitledDigits(const QImage& s) { return Black(s, 200, 10) && KeyDrawn(s, keybZiff, L"7"); }
bool BackupPage(const QImage& s) { return Black(s, 2, 15) && KeyDrawn(s, keybBackupMenu, L"Obnoviť dáta"); }
// The layer's system box (220 wide at x 10, centred; a two-pixel frame) over a keyboard.
bool MessageBoxShown(const QImage& s) { return White(s, 9, 160) && Black(s, 10, 160) && Black(s, 11, 160) && White(s, 14, 160); }
// One of the program's boxes (the frame at x 10, white inside) over a menu.
bool BoxOverMenu(const QImage& s) { return Black(s, 11, 150) && White(s, 20, 150); }

// An entry screen's second-row labels as the display shows them: the black boxes on their
// last pixel row (y 69, under their white text), from left to right.
std::vector<std::pair<int, int>> SecondRowLabels(const QImage& s)
{
    std::vector<std::pair<int, int>> boxes;
    for (int x = 0; x < s.width();) {
        int end = x;
        while (end < s.width() && Black(s, end, 69))
            ++end;
        if (end - x >= 10)
            boxes.push_back({x, end - 1});
        x = end + 1;
    }
    return boxes;
}
// The words of the newest history line (drawn from y 87 over the edits' row at y 101):
// the runs of pixel columns that hold its dark text. The face's cells are 9 points wide:
// two words lie a blank cell apart, 8 points or more, the glyphs of one word closer.
std::vector<std::pair<int, int>> HistoryWords(const QImage& s)
{
    std::vector<std::pair<int, int>> words;
    int gap = 8;
    for (int x = 0; x < s.width(); ++x) {
        bool ink = false;
        for (int y = 88; y <= 100 && !ink; ++y)
            ink = qGray(s.pixel(x, y)) < 128;
        if (ink && gap >= 8)
            words.push_back({x, x});
        else if (ink)
            words.back().second = x;
        gap = ink ? 0 : gap + 1;
    }
    return words;
}
// Under which label (its place from the left) each word of the history line stands, by the
// word's middle; -1 under none. The line's columns are to stand under their labels, which
// they do only when the monospaced face keeps its own width.
std::vector<int> HistoryColumns(const QImage& s)
{
    const auto labels = SecondRowLabels(s);
    std::vector<int> under;
    for (const auto& [left, right] : HistoryWords(s)) {
        const int middle = (left + right) / 2;
        int at = -1;
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].first <= middle && middle <= labels[i].second)
                at = int(i);
        under.push_back(at);
    }
    return under;
}
bool HistoryShown(const QImage& s) { return !HistoryWords(s).empty() && SecondRowLabels(s).size() >= 3; }

bool Exec(const std::string& db, const std::string& sql)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK &&
              sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

std::vector<std::string> Rows(const std::string& db, const std::string& sql)
{
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const unsigned char* t = sqlite3_column_text(st, c);
                    row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
                }
                out.push_back(row);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// Rows as one text for a failure message.
std::string Shown(const std::vector<std::string>& rows)
{
    std::string out = rows.empty() ? "no rows" : "";
    for (const auto& r : rows)
        out += (out.empty() ? "" : "; ") + r;
    return out;
}

class X11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = x.Start(dev.root());
        if (why.find("not installed") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
        ASSERT_TRUE(x.WaitFor("start", MainScreen));
    }
    void TearDown() override
    {
        // With no session bus, no start forks to launch one (the fork could hang the start).
        EXPECT_FALSE(x.RanSessionBusLauncher());
        x.Stop();
    }
    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }
    // Waits until the database (the program's, or another file) answers the query with
    // these rows.
    bool WaitForRows(const std::string& sql, const std::vector<std::string>& rows, std::string db = {})
    {
        if (db.empty())
            db = Db();
        for (int i = 0; i < 900; ++i) {
            if (Rows(db, sql) == rows)
                return true;
            usleep(100 * 1000);
        }
        return false;
    }

    // Rows put into the database that the program made at its start; the program is
    // started again to show them (the list selection is filled once, at start).
    void Seed(const std::string& sql)
    {
        ASSERT_TRUE(Exec(Db(), sql));
        ASSERT_EQ(x.Restart(), "");
        ASSERT_TRUE(x.WaitFor("seeded", MainScreen));
    }
    // Opens the first list through the list selection's OK key.
    void OpenFirstList()
    {
        const Point choose = Key(keybMainMenu, L"Zoznam vybrať");
        x.Tap(choose.first, choose.second);
        ASSERT_TRUE(x.WaitFor("list_selection", ListSelection));
        const Point ok = Bar(keybListSelect, 5);
        x.Tap(ok.first, ok.second);
        ASSERT_TRUE(x.WaitFor("list_menu", ListMenu));
    }
    // The hex digits of a value of the layer's registry, a key of that name.
    std::string RegistryQuery(const std::string& key, const std::string& value) const
    {
        return "SELECT hex(v.data) FROM reg_values v JOIN reg_keys k ON k.id = v.key WHERE k.name = '" + key +
               "' AND v.name = '" + value + "'";
    }
    std::string Registry() const { return dev.path("registry.db"); }
    // A text value of the program's settings, a key of that name.
    std::string Setting(const std::string& key, const std::string& value) const
    {
        const auto rows = Rows(Registry(), "SELECT CAST(v.data AS TEXT) FROM reg_values v JOIN reg_keys k ON k.id = v.key "
                                           "WHERE k.name = '" + key + "' AND v.name = '" + value + "'");
        return rows.empty() ? "(none)" : rows[0];
    }
    // Waits until the settings value reads so.
    bool WaitForSetting(const std::string& key, const std::string& value, const std::string& text)
    {
        for (int i = 0; i < 900; ++i) {
            if (Setting(key, value) == text)
                return true;
            usleep(100 * 1000);
        }
        return false;
    }
    void OpenFunctionMenu()
    {
        TapKey(keybMainMenu, L"Funkčné menu");
        ASSERT_TRUE(x.WaitFor("function_menu", FunctionMenu));
    }
    void TapAt(Point p) { x.Tap(p.first, p.second); }
    void TapKey(const CVellKeyboard& kb, const wchar_t* label)
    {
        const Point p = Key(kb, label);
        x.Tap(p.first, p.second);
    }

    TestDevice dev;
    X11Session x;
};

TEST_F(X11, OneWindowAndOneQuestionHoweverOftenTheBackKeyIsTapped)
{
    EXPECT_EQ(x.TopLevelWindows(), 1);
    // Three quick taps on the back key: the box that the first one opens blocks the others.
    const Point back = Bar(keybMainMenu, 0);
    x.TapAll({back, back, back}, 100);
    ASSERT_TRUE(x.WaitFor("question", QuestionOverMain));
    x.Tap(back.first, back.second);
    EXPECT_EQ(x.TopLevelWindows(), 1); // the box is drawn inside the one device screen
    // One "Nie" returns to the main screen: there was only one box.
    x.Tap(kNo.first, kNo.second);
    EXPECT_TRUE(x.WaitFor("question_answered", MainScreen));
    EXPECT_EQ(x.TopLevelWindows(), 1);
}

TEST_F(X11, TheMainScreenIsOnTheDisplayBeforeTheOtherScreensAreBuiltAndATapMeanwhileFindsItsScreen)
{
    // Many lists, and the other screens held back: the program says when it holds them,
    // then waits on its one thread until the hold file is gone.
    std::string lists = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                        "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok28, Typ) "
                        "SELECT i, '', '01.02.2024', 0, 'LES' || i, ' ' FROM n";
    ASSERT_TRUE(Exec(Db(), lists));
    const std::string hold = dev.path("hold-screens");
    std::ofstream(hold).close();
    x.SetProgramEnv({"WDL_HOLD_SCREENS=" + hold});
    ASSERT_EQ(x.Restart(), "");
    bool held = false;
    for (int i = 0; i < 900 && !held; ++i, usleep(100 * 1000))
        held = std::filesystem::exists(hold + ".held");
    ASSERT_TRUE(held) << "the program never came to building its other screens";
    // Held there, the list selection not built: the X server shows the main screen.
    EXPECT_TRUE(x.WaitFor("main_screen_while_the_others_wait", MainScreen));

    // A tap on "Zoznam vybrať" meanwhile waits for the program; once the screens are
    // built it opens the list selection with the lists.
    TapKey(keybMainMenu, L"Zoznam vybrať");
    std::filesystem::remove(hold);
    EXPECT_TRUE(x.WaitFor("list_selection_after_the_hold", [](const QImage& s) {
        return ListSelection(s) && Highlighted(s, 0);
    }));
}

// Another program holds the database through the start: the start says so over the main
// screen; once it lets go, the list selection shows the lists that the start could not read.
TEST_F(X11, TheListsOfADatabaseHeldThroughTheStartAreShownOnceItIsLetGo)
{
    ASSERT_TRUE(Exec(Db(), "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Datum, Prenos, Riadok28, Typ) "
                           "VALUES (1, '', '01.02.2024', 0, 'LES', ' ')"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(x.Restart(), "");
    const bool said = x.WaitFor("held_database_box", QuestionOverMain);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(said) << "no box about the held database over the main screen";
    x.Key("Return");
    ASSERT_TRUE(x.WaitFor("held_database_box_answered", MainScreen));
    TapKey(keybMainMenu, L"Zoznam vybrať");
    EXPECT_TRUE(x.WaitFor("lists_after_the_held_start", [](const QImage& s) {
        return ListSelection(s) && Highlighted(s, 0);
    }));
}

TEST_F(X11, LogTypedWithTapsIsSavedAndReadBackFromTheDatabase)
{
    // A new receipt list named with real key presses.
    const Point newList = Key(keybMainMenu, L"Nový zoznam");
    x.Tap(newList.first, newList.second);
    ASSERT_TRUE(x.WaitFor("new_list", Letters));
    x.Type("les");
    const Point tab = Bar(keybAlpha, 2);
    x.Tap(tab.first, tab.second);
    ASSERT_TRUE(x.WaitFor("list_types", ListTypes));
    x.TapAll({TableRow(keybTyp, 0), Bar(keybTyp, 5)}, 300);
    ASSERT_TRUE(WaitForRows("SELECT ID_File, Riadok28, Typ FROM WDL_Hlavicka", {"1|les| "}));
    ASSERT_TRUE(x.WaitFor("list_menu", ListMenu));

    // The log screen: spruce, the digit pad, 4 m and 30 cm as one number, then the count
    // 100 typed with taps 100 ms apart (a second tap within the double-click time is a tap).
    const Point logs = Key(keybListMenu, L"Výrezy");
    x.Tap(logs.first, logs.second);
    ASSERT_TRUE(x.WaitFor("log_screen", QuickKeys));
    x.TapAll({Key(keybVyrezyFkt, L"SM"), Bar(keybVyrezyFkt, 1)}, 300);
    ASSERT_TRUE(x.WaitFor("digit_pad", DigitPad));
    x.TapAll({Key(keybDrAkZiff, L"4"), Key(keybDrAkZiff, L"3"), Key(keybDrAkZiff, L"0"), kCount}, 300);
    x.TapAll({Key(keybDrAkZiff, L"1"), Key(keybDrAkZiff, L"0"), Key(keybDrAkZiff, L"0")}, 100);
    x.TapAll({Bar(keybDrAkZiff, 5)}, 0);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Cislo, Drevina, Dlzka, Priemer, Pocet, Kubatura FROM WDL_Vyrezy",
                            {"1|1|SM|400|30|100|2600"}))
        << Shown(Rows(Db(), "SELECT Dlzka, Priemer, Pocet FROM WDL_Vyrezy"));
    x.WaitFor("log_saved", LogScreen);
    EXPECT_EQ(x.TopLevelWindows(), 1);
    // Its history line: length, diameter, bark, volume and count under dl, pr, odk, m3, ks.
    ASSERT_TRUE(x.WaitFor("log_history", [](const QImage& s) { return LogScreen(s) && HistoryShown(s); }));
    EXPECT_EQ(HistoryColumns(x.Shot()), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Keys typed on the hardware keyboard right after the tap that opens the new list screen
// belong to it, even those made before its image reached the display.
TEST_F(X11, KeysTypedRightAfterTheTapThatOpensTheNewListScreenAllType)
{
    const Point newList = Key(keybMainMenu, L"Nový zoznam");
    x.TapThenType(newList.first, newList.second, "xyz", 40);
    ASSERT_TRUE(x.WaitFor("typed_new_list", Letters));
    x.Tap(Bar(keybAlpha, 2).first, Bar(keybAlpha, 2).second);
    ASSERT_TRUE(x.WaitFor("typed_list_types", ListTypes));
    x.TapAll({TableRow(keybTyp, 0), Bar(keybTyp, 5)}, 300);
    EXPECT_TRUE(WaitForRows("SELECT Riadok28 FROM WDL_Hlavicka", {"xyz"})) << Shown(Rows(Db(), "SELECT Riadok28 FROM WDL_Hlavicka"));
}

TEST_F(X11, ListRowsAreTappedScrolledAndADoubleTapOpensTheListShown)
{
    std::string sql;
    for (int id = 1; id <= 12; ++id)
        sql += "INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28, Datum) VALUES (" + std::to_string(id) +
               ", 0, ' ', '" + (id == 3 ? std::string("ABCDEFGHIJ") : "L" + std::to_string(id)) + "', '01.02.2026');";
    Seed(sql);
    TapKey(keybMainMenu, L"Zoznam vybrať");
    ASSERT_TRUE(x.WaitFor("lists", [](const QImage& s) { return ListSelection(s) && Highlighted(s, 0); }));
    // The date column fills what the others leave and no more: the rows never scroll sideways.
    EXPECT_TRUE(NoSidewaysScrollBar(x.Grab()));

    // A tap highlights the third list; "Prenos" marks that one.
    x.Tap(kRowX, RowY(2));
    ASSERT_TRUE(x.WaitFor("third_list", [](const QImage& s) { return Highlighted(s, 2) && !Highlighted(s, 0); }));
    TapKey(keybListSelect, L"Prenos");
    EXPECT_TRUE(WaitForRows("SELECT ID_File FROM WDL_Hlavicka WHERE Prenos <> 0", {"3"}));

    // A tap on the scroll bar's trough pages down: the last row shown is the last list,
    // and a double tap on it opens that list.
    x.Tap(231, 195);
    ASSERT_TRUE(x.WaitFor("scrolled", [](const QImage& s) { return ListSelection(s) && !Highlighted(s, 2); }));
    x.DoubleTap(kRowX, RowY(8));
    ASSERT_TRUE(x.WaitFor("last_list_menu", ListMenu));

    // Stacked wood of that list: spruce fuel wood with bark, 2 x 1 x 1.5 m give 3.00
    // stacked m3 and, at 66 %, 1.98 m3.
    TapKey(keybListMenu, L"Rovnačka");
    ASSERT_TRUE(x.WaitFor("stacked", QuickKeys));
    x.TapAll({Key(keybRovnackaFkt, L"SM"), Key(keybRovnackaFkt, L"NR"), Key(keybRovnackaFkt, L"RK"),
              Key(keybRovnackaFkt, L"dxšxv"), Bar(keybRovnackaFkt, 1)},
             300);
    ASSERT_TRUE(x.WaitFor("stacked_digits", DigitPad));
    const Point tab = Bar(keybDrAkZiff, 2);
    x.TapAll({Key(keybDrAkZiff, L"2"), tab, Key(keybDrAkZiff, L"1"), tab, Key(keybDrAkZiff, L"1"),
              Key(keybDrAkZiff, L"."), Key(keybDrAkZiff, L"5"), tab, Bar(keybDrAkZiff, 5)},
             300);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Drevina, Sortiment, Odkor, Faktor, Dlzka, Sirka, Vyska, Pm, Kubatura "
                            "FROM WDL_Rovnacka",
                            {"12|SM|NR|RK|66|200|100|150|300|198"}))
        << Shown(Rows(Db(), "SELECT * FROM WDL_Rovnacka"));
    EXPECT_EQ(Rows(Db(), "SELECT ID_File FROM WDL_Hlavicka WHERE Prenos <> 0"), std::vector<std::string>{"3"});
}

TEST_F(X11, ATapQueuedBehindEnterIsDroppedUnderTheWarningAndTheBoardIsSavedAsTyped)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Rezivo')");
    OpenFirstList();
    TapKey(keybListMenu, L"Rezivo");
    ASSERT_TRUE(x.WaitFor("sawn", QuickKeys));
    const Point digits = Bar(keybRezivoFkt, 1);
    x.Tap(digits.first, digits.second);
    ASSERT_TRUE(x.WaitFor("sawn_digits", DigitPad));
    // The width had the focus with its text selected; a tap on the count takes the focus
    // away, and with it the caret.
    x.Tap(kSawnCount.first, kSawnCount.second);
    EXPECT_TRUE(x.WaitFor("sawn_width_left", [](const QImage& s) { return DigitPad(s) && SawnWidthBlank(s); }));

    // Enter without a species opens "Chýba drevina!"; a tap on the number field right
    // behind it reaches the screen only once the box runs, and must not take the focus
    // from the box: the Enter key answers the box.
    x.TapAll({Bar(keybDrAkZiff, 5), kSawnNumber}, 0);
    ASSERT_TRUE(x.WaitFor("sawn_warning", WarningOverEntry));
    x.Key("Return");
    ASSERT_TRUE(x.WaitFor("sawn_warning_answered", [](const QImage& s) { return LogScreen(s) && !Black(s, 11, 150); }));

    // 10 boards of 32 x 150 mm, 4.5 m: 0.216 m3.
    x.Tap(kSawnWidth.first, kSawnWidth.second);
    ASSERT_TRUE(x.WaitFor("sawn_width", DigitPad));
    auto digit = [](const wchar_t* d) { return Key(keybDrAkZiff, d); };
    x.TapAll({digit(L"SM"), digit(L"1"), digit(L"5"), digit(L"0"), digit(L"1"), digit(L"0"), kSawnLength, digit(L"4"),
              digit(L"."), digit(L"5"), kSawnThickness, digit(L"3"), digit(L"2"), Bar(keybDrAkZiff, 5)},
             300);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Drevina, Sortiment, Faktor, Dlzka, Hrubka, Sirka, Pocet, Kubatura "
                            "FROM WDL_Rezivo",
                            {"1|SM|Re|100|45|32|150|10|216"}))
        << Shown(Rows(Db(), "SELECT * FROM WDL_Rezivo"));
    // Length, thickness, width, volume and count under dl, hr, ši, m3, ks.
    ASSERT_TRUE(x.WaitFor("sawn_history", HistoryShown));
    EXPECT_EQ(HistoryColumns(x.Shot()), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(X11, TransportCostsTypedFromTheEvaluationMenuAreStoredAndItsOverviewShowsTheStack)
{
    // A list with one stack of 1.98 m3.
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Doprava');"
         "INSERT INTO WDL_Rovnacka (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Pm, Kubatura, "
         "Odkor, \"Cast\", Dlzka, Sirka, Vyska, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) VALUES "
         "(1, 1, 1, 'SM', 'NR', 0, '5  ', 66, 300, 198, 'RK', 0, 200, 100, 150, 1, ' ', '', 0, 'NR   ', 0)");
    OpenFirstList();
    TapKey(keybListMenu, L"Vyhodnotenie");
    ASSERT_TRUE(x.WaitFor("eval_menu", EvalMenu));
    TapKey(keybEvalMenu, L"Dopravné");
    ASSERT_TRUE(x.WaitFor("transport", TransportPage));

    // 10 km at 2.00 Sk per m3 and km: 1.98 x 10 x 2 = 39.60 Sk.
    x.TapAll({Key(keybZiff, L"1"), Key(keybZiff, L"0"), kHaulage, Key(keybZiff, L"2"), Bar(keybZiff, 5)}, 300);
    EXPECT_TRUE(WaitForRows("SELECT M3, Vzdialenost, Odvoz, Dopravne FROM WDL_Hlavicka", {"198|10|200|3960"}))
        << Shown(Rows(Db(), "SELECT M3, Vzdialenost, Odvoz, Dopravne FROM WDL_Hlavicka"));
    ASSERT_TRUE(x.WaitFor("transport_saved", EvalMenu));

    // The overview on the screen: its stacked-wood tab shows the stack's rows.
    TapKey(keybEvalMenu, L"Prehľad na displeji");
    ASSERT_TRUE(x.WaitFor("overview", [](const QImage& s) { return Black(s, 2, 15) && KeyDrawn(s, keybEvalView, L"Rovn."); }));
    EXPECT_FALSE(OverviewRows(x.Shot())); // no logs
    TapKey(keybEvalView, L"Rovn.");
    EXPECT_TRUE(x.WaitFor("overview_stacks", [](const QImage& s) {
        return !KeyDrawn(s, keybEvalView, L"Rovn.") && KeyDrawn(s, keybEvalView, L"Tyče") && OverviewRows(s);
    }));
}

TEST_F(X11, APortPickedFromTheDropDownIsStoredAndTheTestPageGoesThere)
{
    TapKey(keybMainMenu, L"Funkčné menu");
    ASSERT_TRUE(x.WaitFor("function_menu", FunctionMenu));
    TapKey(keybFunctionMenu, L"Tlačiareň");
    ASSERT_TRUE(x.WaitFor("printer", PrinterScreen));

    // The port box (5, 150, 230 wide, 200 high with its list) drops its list down as a
    // window of its own: under the box and on the device screen, whole rows of the eight
    // ports, as many as fit; so the display shows it from the moment it maps it.
    ASSERT_TRUE(x.WatchWindows());
    x.Tap(120, 160);
    const QRect list = x.WaitForPopup();
    ASSERT_FALSE(list.isEmpty()) << "no drop-down list";
    EXPECT_EQ(x.MappedWindows(1), std::vector<QRect>{list});
    EXPECT_TRUE(QRect(0, 0, 240, 320).contains(list))
        << list.x() << ", " << list.y() << ", " << list.width() << " x " << list.height();
    EXPECT_GE(list.top(), 170);
    EXPECT_LE(list.top(), 180);
    // The first port, shown in the box, is highlighted: its band tells a row's height.
    QImage screen = x.ScreenShot();
    int row = 0;
    while (row < 60 && Black(screen, list.left() + 3, list.top() + 1 + row))
        ++row;
    ASSERT_GE(row, 10) << "no highlighted first row";
    const int rows = (list.height() - 2) / row;
    ASSERT_LT(rows, 8) << "the list should scroll";

    // A tap on the scroll bar's down arrow (in the list's bottom right corner) scrolls the
    // list, which stays open: the highlighted first port goes out of view.
    x.Tap(list.right() - 7, list.bottom() - 6);
    for (int i = 0; i < 900 && Black(screen, list.left() + 3, list.top() + 1 + row / 2); ++i) {
        usleep(100 * 1000);
        screen = x.ScreenShot();
    }
    screen.save(QString::fromStdString(ArtifactDir() + "/x11_port_list_scrolled.png"));
    ASSERT_FALSE(Black(screen, list.left() + 3, list.top() + 1 + row / 2)) << "the list did not scroll";
    ASSERT_EQ(x.Popup(), list);
    // Scrolled to its end, the list shows "Subor", the print file, above its last row.
    x.Tap(list.center().x(), list.top() + 1 + (rows - 2) * row + row / 2);
    ASSERT_TRUE(x.WaitForNoPopup());

    // The type box near the top: its list of six types opens under it, whole. A tap outside
    // the list, on the Test key, only closes the list, as the handheld's does: once the port
    // list opened by a tap after it is there, still no test page was printed.
    x.Tap(120, 72);
    const QRect types = x.WaitForPopup();
    ASSERT_FALSE(types.isEmpty()) << "no drop-down list";
    EXPECT_TRUE(QRect(0, 0, 240, 320).contains(types));
    EXPECT_GE(types.top(), 80);
    EXPECT_LE(types.top(), 90);
    const Point test = Key(keybPrinterTest, L"Test");
    ASSERT_GT(test.second, types.bottom());
    x.Tap(test.first, test.second);
    ASSERT_TRUE(x.WaitForNoPopup());
    x.Tap(120, 160);
    EXPECT_EQ(x.WaitForPopup(), list);
    const std::string page = dev.path("Test.rtf");
    EXPECT_NE(access(page.c_str(), F_OK), 0) << "the tap that closed the list printed a test page";
    x.Key("Escape"); // closes the list only
    ASSERT_TRUE(x.WaitForNoPopup());
    ASSERT_TRUE(x.WaitFor("printer_again", PrinterScreen));

    // The test page goes to the port picked; Enter stores it.
    x.Tap(test.first, test.second);
    for (int i = 0; i < 900 && access(page.c_str(), R_OK) != 0; ++i)
        usleep(100 * 1000);
    ASSERT_EQ(access(page.c_str(), R_OK), 0) << "no test page in the print file";
    const Point ok = Bar(keybPrinterTest, 5);
    x.Tap(ok.first, ok.second);
    ASSERT_TRUE(x.WaitFor("printer_saved", FunctionMenu));
    // Port 7 is the print file; the value is a little-endian DWORD.
    EXPECT_EQ(Rows(Registry(), RegistryQuery("Printer", "Port")), std::vector<std::string>{"07000000"});
}

// On a display of the device's own size, where the display's edge would cut a list within a
// row, the printer screen's drop-down lists show whole rows: the six types all, without a scroll
// bar; the eight ports of the own engine and the nineteen of the component as many as fit
// under the box, with the scroll bar.
class X11OnADeviceSizedDisplay : public X11 {
protected:
    void SetUp() override
    {
        x.SetDisplaySize(240, 320);
        X11::SetUp();
    }

    struct DropDown {
        QRect list;
        int row = 0;          // the height of a row: the band of the highlighted current entry
        bool scrolls = false; // the highlight stops short of the list's right edge
    };
    // The list that a tap on its box drops down, as the display shows it; closed again.
    DropDown Drop(int tapX, int tapY)
    {
        DropDown d;
        x.Tap(tapX, tapY);
        d.list = x.WaitForPopup();
        const int left = d.list.left() + 3;
        int band = 0;
        QImage s;
        for (int i = 0; i < 900; ++i) {
            s = x.ScreenShot();
            for (band = d.list.top() + 1; band < d.list.bottom() && !Black(s, left, band);)
                ++band;
            if (band < d.list.bottom())
                break;
            usleep(100 * 1000);
        }
        while (d.row < 60 && Black(s, left, band + d.row))
            ++d.row;
        d.scrolls = !Black(s, d.list.right() - 7, band + d.row / 2);
        s.save(QString::fromStdString(ArtifactDir() + "/x11_drop_down_" + std::to_string(tapY) + ".png"));
        x.Key("Escape");
        EXPECT_TRUE(x.WaitForNoPopup());
        return d;
    }
};

TEST_F(X11OnADeviceSizedDisplay, ThePrinterScreensDropDownListsShowWholeRows)
{
    TapKey(keybMainMenu, L"Funkčné menu");
    ASSERT_TRUE(x.WaitFor("function_menu", FunctionMenu));
    TapKey(keybFunctionMenu, L"Tlačiareň");
    ASSERT_TRUE(x.WaitFor("printer", PrinterScreen));

    const DropDown types = Drop(120, 72);
    ASSERT_GE(types.row, 10) << "no highlighted first row";
    EXPECT_EQ(types.list.height(), 2 + 6 * types.row);
    EXPECT_FALSE(types.scrolls);

    const auto expectWholeRowsThatFill = [](const DropDown& d, const char* which) {
        SCOPED_TRACE(which);
        ASSERT_GE(d.row, 10) << "no highlighted first row";
        EXPECT_TRUE(QRect(0, 0, 240, 320).contains(d.list)) << d.list.y() << " to " << d.list.bottom();
        EXPECT_EQ((d.list.height() - 2) % d.row, 0) << d.list.height() << " high, rows of " << d.row;
        EXPECT_GT(d.list.bottom() + d.row, 319); // another row would not fit
        EXPECT_TRUE(d.scrolls);
    };
    expectWholeRowsThatFill(Drop(120, 160), "own ports");

    x.Tap(60, 215); // "FieldSoftware" (5, 200, 230 x 30): the component's lists
    ASSERT_TRUE(x.WaitFor("printer_component", [](const QImage& s) {
        bool ticked = false;
        for (int y = 207; y < 221; ++y)
            for (int x = 4; x < 18; ++x)
                ticked = ticked || Black(s, x, y);
        return PrinterScreen(s) && ticked;
    }));
    expectWholeRowsThatFill(Drop(120, 160), "component ports");
}

// In Zebra mode the printer type list and the component box are greyed as every screen
// greys its controls: black on white, on the display as well.
TEST_F(X11, ZebraModeDrawsTheTypeListAndTheComponentBoxBlackOnWhite)
{
    TapKey(keybMainMenu, L"Funkčné menu");
    ASSERT_TRUE(x.WaitFor("function_menu", FunctionMenu));
    TapKey(keybFunctionMenu, L"Tlačiareň");
    ASSERT_TRUE(x.WaitFor("printer", PrinterScreen));
    x.Tap(60, 100); // "Zebra RW420/ZQ520" (5, 85, 230 x 30)
    ASSERT_TRUE(x.WaitFor("printer_zebra", [](const QImage& s) {
        // Zebra's box ticked (its mark black in the box at 4, 92); then the type list's closed
        // box (5, 60, 230 wide) and "FieldSoftware" (5, 200, 230 x 30), greyed.
        bool ticked = false;
        for (int y = 92; y < 106; ++y)
            for (int x = 4; x < 18; ++x)
                ticked = ticked || Black(s, x, y);
        return PrinterScreen(s) && ticked && BlackOnWhite(s, QRect(5, 60, 230, 22)) &&
            BlackOnWhite(s, QRect(5, 200, 230, 30));
    }));
    const Point ok = Bar(keybPrinterTest, 5);
    x.Tap(ok.first, ok.second);
    ASSERT_TRUE(x.WaitFor("printer_zebra_saved", FunctionMenu));
    EXPECT_EQ(Rows(Registry(), RegistryQuery("Printer", "Canon")), std::vector<std::string>{"01000000"});
}

TEST_F(X11, PolesCountedWithTapsGetTheVolumeOfTheirClass)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Tyce')");
    OpenFirstList();
    TapKey(keybListMenu, L"Tyče");
    ASSERT_TRUE(x.WaitFor("poles", QuickKeys));
    // Spruce poles "Zd" of class 2 count 3.35 m3 a hundred: ten are 0.34 m3 (0.335 up).
    x.TapAll({Key(keybTyceFkt, L"SM"), Key(keybTyceFkt, L"Zd"), Key(keybTyceFkt, L"2  "), Bar(keybTyceFkt, 1)}, 300);
    ASSERT_TRUE(x.WaitFor("poles_digits", DigitPad));
    x.TapAll({Key(keybDrAkZiff, L"1"), Key(keybDrAkZiff, L"0"), Bar(keybDrAkZiff, 5)}, 300);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Drevina, Sortiment, Akost, Faktor, Pocet, Kubatura FROM WDL_Tyce",
                            {"1|SM|Zd|2  |335|10|34"}))
        << Shown(Rows(Db(), "SELECT * FROM WDL_Tyce"));
    // Count and volume under ks and m3 (the labels ks, m3, ca from the left).
    ASSERT_TRUE(x.WaitFor("poles_history", HistoryShown));
    EXPECT_EQ(HistoryColumns(x.Shot()), (std::vector<int>{0, 1}));
}

TEST_F(X11, AStackSavedWithTapsStandsInItsHistoryLineUnderItsLabels)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Rovnacka')");
    OpenFirstList();
    TapKey(keybListMenu, L"Rovnačka");
    ASSERT_TRUE(x.WaitFor("stacks", QuickKeys));
    // Spruce pulpwood with bark, 3.00 stacked m3 typed into the start edit.
    x.TapAll({Key(keybRovnackaFkt, L"SM"), Key(keybRovnackaFkt, L"NR"), Bar(keybRovnackaFkt, 1)}, 300);
    ASSERT_TRUE(x.WaitFor("stacks_digits", DigitPad));
    x.TapAll({Key(keybDrAkZiff, L"3"), Bar(keybDrAkZiff, 5)}, 300);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Drevina, Sortiment, Odkor, Pm, Kubatura > 0 FROM WDL_Rovnacka",
                            {"1|SM|NR|RK|300|1"}))
        << Shown(Rows(Db(), "SELECT * FROM WDL_Rovnacka"));
    // Stacked volume, bark, volume and count under pm, odk, m3 and ks (ca between them).
    ASSERT_TRUE(x.WaitFor("stacks_history", HistoryShown));
    EXPECT_EQ(HistoryColumns(x.Shot()), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(X11, AHeaderLineTypedWithSlovakLettersIsStoredAsTyped)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Hlavicka')");
    OpenFirstList();
    TapKey(keybListMenu, L"Hlavička");
    ASSERT_TRUE(x.WaitFor("header", HeaderLetters));
    // The first header line has the focus; Enter saves the page and goes on to the next.
    x.Type("Čierny Balog ľš");
    const Point ok = Bar(keybAlpha, 5);
    x.Tap(ok.first, ok.second);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Riadok1 FROM WDL_Hlavicka", {"1|Čierny Balog ľš"}))
        << Shown(Rows(Db(), "SELECT ID_File, Riadok1 FROM WDL_Hlavicka"));
}

TEST_F(X11, TheVolumeSliderDraggedAndTheDateSteppedSetTheDevice)
{
    TapKey(keybMainMenu, L"Funkčné menu");
    ASSERT_TRUE(x.WaitFor("function_menu", FunctionMenu));
    TapKey(keybFunctionMenu, L"Nastavenia");
    ASSERT_TRUE(x.WaitFor("settings", SettingsScreen));

    // The volume slider dragged from full to the third of six positions: 0x66666666.
    x.Drag(kVolumeEnd, kVolumeThird);
    EXPECT_TRUE(WaitForRows(RegistryQuery("Platform", "Volume"), {"66666666"}, Registry()))
        << Shown(Rows(Registry(), RegistryQuery("Platform", "Volume")));

    // The date picker's arrow steps its day (down on a month's last day, where up stays): the
    // device clock goes one day on or back, less what the picker lags behind the clock (it
    // follows it once a second).
    const QDate today = QDateTime::currentDateTimeUtc().date(); // the program runs in UTC
    const bool back = today.day() == today.daysInMonth();
    x.Tap(kDateUp.first, back ? kDateDown.second : kDateUp.second);
    long long offset = 0;
    for (int i = 0; i < 900 && offset == 0; ++i) {
        const auto rows = Rows(Registry(), RegistryQuery("Clock", "OffsetMs"));
        if (!rows.empty() && rows[0].size() == 16)
            for (int b = 7; b >= 0; --b) // a little-endian QWORD
                offset = offset * 256 + std::stoi(rows[0].substr(size_t(b) * 2, 2), nullptr, 16);
        if (offset == 0)
            usleep(100 * 1000);
    }
    const long long day = 86400000;
    EXPECT_LE(std::llabs(offset - (back ? -day : day)), 60000) << offset;
}

TEST_F(X11, TheDeleteKeyOnAListAnsweredTwiceDeletesItWithItsPieces)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Ostava'), (2, 0, ' ', 'Preč');"
         "INSERT INTO WDL_Rovnacka (ID, ID_File, Cislo, Drevina, Pm, Kubatura, Pocet) VALUES (1, 1, 1, 'SM', 300, 198, 1), "
         "(2, 2, 1, 'SM', 300, 198, 1);"
         "INSERT INTO WDL_Rezivo (ID, ID_File, Cislo, Drevina, Kubatura, Pocet) VALUES (1, 2, 1, 'SM', 216, 10)");
    TapKey(keybMainMenu, L"Zoznam vybrať");
    ASSERT_TRUE(x.WaitFor("lists", [](const QImage& s) { return ListSelection(s) && Highlighted(s, 0); }));
    x.Tap(kRowX, RowY(1));
    ASSERT_TRUE(x.WaitFor("second_list", [](const QImage& s) { return Highlighted(s, 1) && !Highlighted(s, 0); }));

    // The Delete key of the keyboard asks "Zoznam vymazať?", then, on "Áno", the three lines
    // that end "Zoznam skutočne vymazať?".
    x.Key("Delete");
    ASSERT_TRUE(x.WaitFor("delete_question", [](const QImage& s) { return BoxOverLists(s) && !ThirdLine(s); }));
    x.Tap(kYes.first, kYes.second);
    ASSERT_TRUE(x.WaitFor("delete_question_again", [](const QImage& s) { return BoxOverLists(s) && ThirdLine(s); }));
    x.Tap(kYes.first, kYes.second);
    EXPECT_TRUE(WaitForRows("SELECT ID_File FROM WDL_Hlavicka", {"1"}));
    EXPECT_TRUE(WaitForRows("SELECT ID_File FROM WDL_Rovnacka UNION ALL SELECT ID_File FROM WDL_Rezivo", {"1"}));
    EXPECT_TRUE(x.WaitFor("list_deleted", [](const QImage& s) { return ListSelection(s) && !BoxOverLists(s); }));
}

TEST_F(X11, ASpeciesPutOnAQuickKeyOnItsScreenIsTheOneALogIsSavedWith)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Dreviny')");
    OpenFunctionMenu();
    TapKey(keybFunctionMenu, L"Dreviny");
    const CVellKeyboard& kb = keybDrevinaSetup;
    ASSERT_TRUE(x.WaitFor("species", [&kb](const QImage& s) { return Black(s, 2, 15) && KeyDrawn(s, kb, L"SM"); }));

    // The page key shows the second twelve species; "HB" (the fourth of them) chosen and the
    // first quick key tapped: that key is drawn as the "HB" key of the list is.
    const CVellKey& slot = kb.m_pKeys[0];
    const CVellKey& pageDown = kb.m_pKeys[9];
    auto tableKey = [&kb](int index) -> const CVellKey& {
        for (int i = 0; i < kb.KeyCount(); ++i)
            if (kb.m_pKeys[i].m_nTableIndex == index && !kb.m_pKeys[i].m_pszLabel)
                return kb.m_pKeys[i];
        return kb.m_pKeys[0];
    };
    const QImage firstPage = KeyFace(x.Shot(), kb, tableKey(0));
    TapAt(KeyCentre(kb, pageDown));
    ASSERT_TRUE(x.WaitFor("species_page_2", [&](const QImage& s) { return KeyFace(s, kb, tableKey(0)) != firstPage; }));
    x.TapAll({KeyCentre(kb, tableKey(3)), KeyCentre(kb, slot)}, 300);
    EXPECT_TRUE(x.WaitFor("species_slot_set", [&](const QImage& s) {
        return KeyFace(s, kb, slot) == KeyFace(s, kb, tableKey(3));
    }));

    // The log screen's first quick species is "HB" now: a log typed with it is saved so.
    TapAt(Bar(kb, 0));
    ASSERT_TRUE(x.WaitFor("species_left", FunctionMenu));
    TapAt(Bar(keybFunctionMenu, 0));
    ASSERT_TRUE(x.WaitFor("main_again", MainScreen));
    OpenFirstList();
    TapKey(keybListMenu, L"Výrezy");
    ASSERT_TRUE(x.WaitFor("log_screen", QuickKeys));
    x.TapAll({KeyCentre(keybVyrezyFkt, keybVyrezyFkt.m_pKeys[1]), Bar(keybVyrezyFkt, 1)}, 300);
    ASSERT_TRUE(x.WaitFor("digit_pad", DigitPad));
    x.TapAll({Key(keybDrAkZiff, L"4"), Key(keybDrAkZiff, L"3"), Key(keybDrAkZiff, L"0"), Bar(keybDrAkZiff, 5)}, 300);
    EXPECT_TRUE(WaitForRows("SELECT Drevina, Dlzka, Priemer FROM WDL_Vyrezy", {"HB|400|30"}))
        << Shown(Rows(Db(), "SELECT Drevina, Dlzka, Priemer FROM WDL_Vyrezy"));
}

TEST_F(X11, FirmLinesAndCommunicationSettingsTypedAcrossTheirEditsAreStored)
{
    // Firm lines: the first has the focus; real key presses go to the edit last tapped, the
    // TAB key moves on, the keyboard's letters type there.
    OpenFunctionMenu();
    TapKey(keybFunctionMenu, L"Hlavička");
    ASSERT_TRUE(x.WaitFor("firm", FirmScreen));
    x.Type("Lesy SR");
    TapAt(FirmLine(2));
    x.Type("Pila Hron");
    x.TapAll({Bar(keybAlpha, 2), Key(keybAlpha, L"a"), Key(keybAlpha, L"b"), Bar(keybAlpha, 5)}, 300);
    ASSERT_TRUE(x.WaitFor("firm_saved", FunctionMenu));
    EXPECT_EQ(Setting("Firma", "Firma1"), "Lesy SR" + std::string(33, ' '));
    EXPECT_EQ(Setting("Firma", "Firma2"), std::string(80, ' '));
    EXPECT_EQ(Setting("Firma", "Firma3"), "Pila Hron" + std::string(71, ' '));
    EXPECT_EQ(Setting("Firma", "Firma4"), "ab" + std::string(78, ' '));

    // Internet: "Nastavenia" in the box opens the settings; each tapped edit takes the typing
    // over its selected text; the lookup address has the digit keyboard.
    TapKey(keybFunctionMenu, L"Internet");
    ASSERT_TRUE(x.WaitFor("upload_question", [](const QImage& s) { return Black(s, 2, 15) && BoxOverMenu(s); }));
    TapAt(kNo);
    ASSERT_TRUE(x.WaitFor("internet", InternetLetters));
    x.Type("ftp.les.sk");
    TapAt(kUser);
    x.Type("jano");
    TapAt(kPassword);
    x.Type("Tajne-7");
    TapAt(kLookup);
    ASSERT_TRUE(x.WaitFor("internet_digits", TitledDigits));
    x.TapAll({Key(keybZiff, L"1"), Key(keybZiff, L"0"), Key(keybZiff, L"."), Key(keybZiff, L"0"), Key(keybZiff, L"."),
              Key(keybZiff, L"0"), Key(keybZiff, L"."), Key(keybZiff, L"7"), Bar(keybZiff, 5)},
             300);
    ASSERT_TRUE(x.WaitFor("internet_saved", FunctionMenu));
    EXPECT_EQ(Setting("Internet", "Server"), "ftp.les.sk");
    EXPECT_EQ(Setting("Internet", "Meno"), "jano");
    EXPECT_EQ(Setting("Internet", "Adresar"), "vella-web/data");
    EXPECT_EQ(Setting("Internet", "IP"), "10.0.0.7");
    // The password only in the secret store, readable by the user alone.
    for (const std::string& file : {Registry(), Db()}) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("Tajne-7"), std::string::npos) << file;
    }
    struct stat st {};
    ASSERT_EQ(stat(dev.path(".secrets").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The modem: the number typed, then pulse dialling tapped (the radio button takes the
    // focus), Enter: both are stored before the modem is tried; no port is set up for it,
    // so the system box says so and a real Enter answers it.
    TapKey(keybFunctionMenu, L"Modem");
    ASSERT_TRUE(x.WaitFor("modem", TitledDigits));
    x.TapAll({Key(keybZiff, L"0"), Key(keybZiff, L"9"), Key(keybZiff, L"0"), Key(keybZiff, L"5"), kPulse, Bar(keybZiff, 5)},
             300);
    EXPECT_TRUE(WaitForSetting("Modem", "Cislo", "0905")) << Setting("Modem", "Cislo");
    EXPECT_EQ(Rows(Registry(), RegistryQuery("Modem", "Modulacia")), std::vector<std::string>{"01000000"});
    ASSERT_TRUE(x.WaitFor("modem_box", MessageBoxShown));
    x.Key("Return");
    EXPECT_TRUE(x.WaitFor("modem_done", FunctionMenu));
}

TEST_F(X11, TheDatabaseBackedUpToTheCardComesBackWithWhatTheCardHolds)
{
    Seed("INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Pred zalohou')");
    OpenFunctionMenu();
    TapKey(keybFunctionMenu, L"Backup");
    ASSERT_TRUE(x.WaitFor("backup_page", BackupPage));
    const std::string card = dev.path("Storage Card/WDL_CE.cdb");
    // The box's lines of text (from 5, 5 in the box, above its buttons); written or not.
    const auto lines = [](const QImage& s) { return s.copy(15, 90, 210, 45); };
    const auto written = [](const QImage& t) {
        for (int y = 0; y < t.height(); ++y)
            for (int col = 0; col < t.width(); ++col)
                if (Black(t, col, y))
                    return true;
        return false;
    };
    auto answerYesThenOk = [&](const std::string& name) {
        QImage asked;
        ASSERT_TRUE(x.WaitFor(name + "_question", [&](const QImage& s) {
            asked = lines(s);
            return BoxOverMenu(s) && written(asked);
        }));
        TapAt(kYes);
        // The question goes and the box with the outcome comes, with other lines.
        ASSERT_TRUE(x.WaitFor(name + "_warning", [&](const QImage& s) { return BoxOverMenu(s) && lines(s) != asked; }));
        TapAt(kBoxOk);
        ASSERT_TRUE(x.WaitFor(name + "_done", [](const QImage& s) { return BackupPage(s) && !BoxOverMenu(s); }));
    };

    // Without a card the copy fails and nothing is written.
    TapKey(keybBackupMenu, L"Zálohovať dáta");
    answerYesThenOk("no_card");
    EXPECT_NE(access(card.c_str(), F_OK), 0);

    // With one, the database is on it.
    ASSERT_EQ(mkdir(dev.path("Storage Card").c_str(), 0755), 0);
    TapKey(keybBackupMenu, L"Zálohovať dáta");
    answerYesThenOk("backup");
    EXPECT_EQ(Rows(card, "SELECT ID_File, Riadok28 FROM WDL_Hlavicka"), std::vector<std::string>{"1|Pred zalohou"});

    // A list added to the card's copy: the restore brings it, and the list selection shows
    // both lists.
    ASSERT_TRUE(Exec(card, "INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (2, 0, ' ', 'Z karty')"));
    TapKey(keybBackupMenu, L"Obnoviť dáta");
    answerYesThenOk("restore");
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Riadok28 FROM WDL_Hlavicka ORDER BY ID_File", {"1|Pred zalohou", "2|Z karty"}));
    TapAt(Bar(keybBackupMenu, 0));
    ASSERT_TRUE(x.WaitFor("function_menu_again", FunctionMenu));
    TapAt(Bar(keybFunctionMenu, 0));
    ASSERT_TRUE(x.WaitFor("main_again", MainScreen));
    TapKey(keybMainMenu, L"Zoznam vybrať");
    EXPECT_TRUE(x.WaitFor("restored_lists", [](const QImage& s) {
        return ListSelection(s) && Highlighted(s, 0) && RowText(s, 1) && !RowText(s, 2);
    }));
}

TEST_F(X11, TheOverviewScrollsItsLogsAndShowsThePolesAndSawnTimberOfTheirTabs)
{
    // Logs of twelve species, two diameters each: more rows than the list view shows; ten
    // poles and ten boards.
    std::string sql = "INSERT INTO WDL_Hlavicka (ID_File, Prenos, Typ, Riadok28) VALUES (1, 0, ' ', 'Prehlad');"
                      "INSERT INTO WDL_Tyce (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Pocet, "
                      "Kubatura, Odkor, \"Cast\", Znak, Poznamka, Cena, SortMerg, Vyber) VALUES "
                      "(1, 1, 1, 'SM', 'Zd', 0, '2  ', 335, 10, 34, '  ', 0, ' ', '', 0, 'Zd   ', 0);"
                      "INSERT INTO WDL_Rezivo (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Dlzka, "
                      "Hrubka, Sirka, Kubatura, \"Cast\", Znak, Poznamka, Pocet, Cena, SortMerg, Vyber) VALUES "
                      "(1, 1, 1, 'SM', 'Re', 0, '   ', 100, 45, 32, 150, 216, 0, ' ', '', 10, 0, 'Re   ', 0);";
    int id = 0;
    for (const char* species : {"SM", "JD", "BK", "DB", "OM", "OT", "BO", "BB", "AG", "BT", "BR", "CR"})
        for (int diameter : {20, 40}) {
            ++id;
            sql += "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, "
                   "Priemer, Kubatura, Odkor, \"Cast\", Zrazka, Pocet, Znak, Poznamka, Cena, SortMerg, Vyber) VALUES (" +
                   std::to_string(id) + ", 1, " + std::to_string(id) + ", '" + species + "', 'Vy', 0, '3A ', ' ', '  ', 400, " +
                   std::to_string(diameter) + ", 100, '  ', 0, 0, 1, ' ', '', 0, 'Vy   ', 0);";
        }
    Seed(sql);
    OpenFirstList();
    TapKey(keybListMenu, L"Vyhodnotenie");
    ASSERT_TRUE(x.WaitFor("eval_menu", EvalMenu));
    TapKey(keybEvalMenu, L"Prehľad na displeji");
    // The rows of the list view (0, 25, 240 x 205) above its horizontal scroll bar, left of
    // its vertical one.
    const auto rows = [](const QImage& s) { return s.copy(2, 44, 220, 160); };
    const auto rowsShown = [](const QImage& s) {
        for (int y = 44; y < 204; ++y)
            for (int col = 2; col < 222; ++col)
                if (Black(s, col, y))
                    return true;
        return false;
    };
    const auto tab = [](const QImage& s, const wchar_t* on) {
        // The tab shown is inverted; the others are drawn as keys.
        int drawn = 0;
        for (const wchar_t* key : {L"Výrezy", L"Rovn.", L"Tyče", L"Rezivo"})
            drawn += KeyDrawn(s, keybEvalView, key) == (std::wcscmp(key, on) != 0);
        return Black(s, 2, 15) && drawn == 4;
    };
    ASSERT_TRUE(x.WaitFor("overview_logs", [&](const QImage& s) { return tab(s, L"Výrezy") && rowsShown(s); }));
    const QImage top = rows(x.Shot());
    // The columns fit beside the vertical scroll bar: no horizontal one (its left arrow, a
    // dark grey glyph, would lie at 5..14, 214..226) hides the volumes' column.
    const QImage shown = x.Shot();
    bool arrow = false;
    for (int y = 214; y < 227; ++y)
        for (int col = 4; col < 15; ++col)
            arrow |= shown.valid(col, y) && qGray(shown.pixel(col, y)) < 128;
    EXPECT_FALSE(arrow) << "a horizontal scroll bar under the logs";

    // A tap on the vertical scroll bar's trough pages down: other rows are shown.
    x.Tap(231, 150);
    EXPECT_TRUE(x.WaitFor("overview_logs_paged", [&](const QImage& s) { return rowsShown(s) && rows(s) != top; }));

    // The poles and the sawn timber tabs show their own rows, each one row and its total.
    TapKey(keybEvalView, L"Tyče");
    QImage poles;
    EXPECT_TRUE(x.WaitFor("overview_poles", [&](const QImage& s) {
        poles = rows(s);
        return tab(s, L"Tyče") && rowsShown(s) && poles != top;
    }));
    TapKey(keybEvalView, L"Rezivo");
    EXPECT_TRUE(x.WaitFor("overview_sawn", [&](const QImage& s) {
        return tab(s, L"Rezivo") && rowsShown(s) && rows(s) != poles && rows(s) != top;
    }));
    // Back on the logs, the list is where it was paged to.
    TapKey(keybEvalView, L"Výrezy");
    EXPECT_TRUE(x.WaitFor("overview_logs_again", [&](const QImage& s) { return tab(s, L"Výrezy") && rows(s) != top; }));
}

} // namespace
