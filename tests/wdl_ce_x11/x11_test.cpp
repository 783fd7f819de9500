// The real program under Xvfb, driven by real X input only: the path a user's taps take,
// which in-process tests (posting Qt events into the layer) cannot see.
#include "X11Session.h"

#include "Keyboards.h"
#include "TestDevice.h"
#include "VellKeybDlg.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace {

using Point = std::pair<int, int>;

// The centre of a key on the device screen, found by its label, its action or its row of a
// pick list (the keyboards are the program's own constant data).
Point KeyCentre(const CVellKeyboard& kb, const CVellKey& k)
{
    CPoint p = CVellKeybDlg::KeyRect(kb, k).CenterPoint();
    return {p.x, p.y};
}
Point Key(const CVellKeyboard& kb, const wchar_t* label)
{
    for (int i = 0; i < kb.KeyCount(); ++i)
        if (kb.m_pKeys[i].m_pszLabel && std::wcscmp(kb.m_pKeys[i].m_pszLabel, label) == 0)
            return KeyCentre(kb, kb.m_pKeys[i]);
    ADD_FAILURE() << "no key " << CString(label).ToUtf8();
    return {0, 0};
}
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
bool ListMenu(const QImage& s) { return Black(s, 2, 15) && White(s, 5, 60) && White(s, 120, 133); }
bool LogScreen(const QImage& s) { return Black(s, 2, 15) && Black(s, 5, 60); }
// The log screen's quick keys ("Sor" black) or its digit pad ("7" white).
bool LogQuickKeys(const QImage& s) { return LogScreen(s) && Black(s, 103, 143); }
bool LogDigitPad(const QImage& s) { return LogScreen(s) && White(s, 103, 143); }

// The question box's "Nie" (the box at 10, 85; the button at 115, 70, 90 x 40 in it).
constexpr Point kNo{10 + 115 + 45, 85 + 70 + 20};
// The log screen's count edit (175, 101, 38 x 28).
constexpr Point kCount{175 + 19, 101 + 14};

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
    void TearDown() override { x.Stop(); }
    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }
    // Waits until the database answers the query with these rows.
    bool WaitForRows(const std::string& sql, const std::vector<std::string>& rows)
    {
        for (int i = 0; i < 900; ++i) {
            if (Rows(Db(), sql) == rows)
                return true;
            usleep(100 * 1000);
        }
        return false;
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
    ASSERT_TRUE(x.WaitFor("log_screen", LogQuickKeys));
    x.TapAll({Key(keybVyrezyFkt, L"SM"), Bar(keybVyrezyFkt, 1)}, 300);
    ASSERT_TRUE(x.WaitFor("digit_pad", LogDigitPad));
    x.TapAll({Key(keybDrAkZiff, L"4"), Key(keybDrAkZiff, L"3"), Key(keybDrAkZiff, L"0"), kCount}, 300);
    x.TapAll({Key(keybDrAkZiff, L"1"), Key(keybDrAkZiff, L"0"), Key(keybDrAkZiff, L"0")}, 100);
    x.TapAll({Bar(keybDrAkZiff, 5)}, 0);
    EXPECT_TRUE(WaitForRows("SELECT ID_File, Cislo, Drevina, Dlzka, Priemer, Pocet, Kubatura FROM WDL_Vyrezy",
                            {"1|1|SM|400|30|100|2600"}))
        << (Rows(Db(), "SELECT Dlzka, Priemer, Pocet FROM WDL_Vyrezy").empty()
                ? std::string("no log saved")
                : Rows(Db(), "SELECT Dlzka, Priemer, Pocet FROM WDL_Vyrezy")[0]);
    x.WaitFor("log_saved", LogScreen);
    EXPECT_EQ(x.TopLevelWindows(), 1);
}

} // namespace
