// Main screen, list selection, new list and list menu, tapped as the user does.
#include "NavTest.h"

#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "ListSelectDlg.h"
#include "MainDlg.h"
#include "NewListDlg.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

using Strings = std::vector<CString>;

class Nav : public NavApp {
protected:
    void AddList(int id, const std::string& name, const std::string& typ, int prenos, bool pieces = true)
    {
        const std::string i = std::to_string(id);
        Exec("INSERT INTO WDL_Hlavicka (ID_File, Riadok28, Typ, Prenos, Datum, Riadok1, Text1, Odvoz, Dopravne) "
             "VALUES (" + i + ", '" + name + "', '" + typ + "', " + std::to_string(prenos) +
             ", '01.02.2024', 'Odberateľ " + i + "', 'Text " + i + "', 125, 4550)");
        if (!pieces)
            return;
        Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Priemer) VALUES (7" + i + ", " + i + ", 11, 'SM', 32)");
        Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Priemer) VALUES (8" + i + ", " + i + ", 12, 'BK', 41)");
        Exec("INSERT INTO WDL_Rovnacka (ID, ID_File) VALUES (1" + i + ", " + i + ")");
        Exec("INSERT INTO WDL_Tyce (ID, ID_File) VALUES (2" + i + ", " + i + ")");
        Exec("INSERT INTO WDL_Rezivo (ID, ID_File) VALUES (3" + i + ", " + i + ")");
    }
    // Pieces of a list per table: logs, stacked wood, poles, sawn timber.
    std::vector<size_t> Pieces(int id)
    {
        std::vector<size_t> n;
        for (const char* table : {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"})
            n.push_back(Query(std::string("SELECT ID FROM ") + table + " WHERE ID_File = " + std::to_string(id)).size());
        return n;
    }
    std::string Prenos(int id)
    {
        auto r = Query("SELECT Prenos FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(id));
        return r.empty() ? "none" : r[0][0];
    }
    Strings Marks()
    {
        Strings v;
        for (int i = 0; i < RowCount(); ++i)
            v.push_back(RowText(i, 0));
        return v;
    }
    Strings Names()
    {
        Strings v;
        for (int i = 0; i < RowCount(); ++i)
            v.push_back(RowText(i, 1));
        return v;
    }
    // Main screen -> list selection with the lists of the database.
    void ToListSelection()
    {
        theApp.FillListSelection();
        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
        TapKey(L"Zoznam vybrať");
        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
    }
    CListSelectDlg& Select() { return *theApp.m_pListSelectDlg; }
    // A new list made while list 2 is the model, the question answered with `button`.
    void NewListFromModel(int button, const std::vector<size_t>& copied);
};

void Nav::NewListFromModel(int button, const std::vector<size_t>& copied)
{
    Start();
    AddList(1, "INY", " ", 1);
    AddList(2, "VZOR", "V", 9);
    AddList(5, "POSLEDNY", " ", 2);
    theApp.FillListSelection();
    answers = {button};
    TapKey(L"Nový zoznam");
    EXPECT_EQ(boxTexts, Strings{L"Kopírovať:"});
    Type(L"KOPIA");
    TapBar(5);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    EXPECT_EQ(CurrentFileId, 6);
    // Header lines, texts, type and transport block from the model; never a model itself.
    auto rows = Query("SELECT ID_File, Riadok28, Typ, Prenos, Datum, Riadok1, Text1, Odvoz, Dopravne FROM "
                      "WDL_Hlavicka WHERE ID_File = 6");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"6", "KOPIA", "V", "0", "03.02.2024", "Odberateľ 2", "Text 2", "125",
                                                 "4550"}));
    EXPECT_EQ(Pieces(6), copied);
    EXPECT_EQ(Pieces(2), (std::vector<size_t>{2, 1, 1, 1}));
    EXPECT_EQ(Prenos(2), "9");
    EXPECT_EQ(Names().back(), CString(L"V-KOPIA     "));
}

TEST_F(Nav, NewListsOfEveryTypeAreSavedOpenedAndListedWithTheirPrefix)
{
    Start();
    CVellBaseDlg* newList = theApp.m_pNewListDlg;
    struct Case {
        const wchar_t* typed;
        int typeKey; // row of the list-type pick list
        std::string stored, typ;
        CString shown;
    };
    const std::vector<Case> cases = {
        {L"PRIJEM", 0, "PRIJEM", " ", L"PRIJEM    "},
        {L"SKLAD", 1, "SKLAD", "V", L"V-SKLAD     "},
        {L"WIFI A", 2, "WIFI A", "W", L"W-WIFI A    "},
        // Ten characters fill the name, and the input moves on to the type.
        {L"CISLA ABCD", 3, "CISLA ABCD", "C", L"C-CISLA ABCD"},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.stored);
        // From the main screen first, then from the list selection.
        TapKey(L"Nový zoznam");
        ASSERT_EQ(theApp.GetActiveDlg(), newList);
        EXPECT_EQ(CurrentFileId, -1);
        EXPECT_EQ(Active()->GetKeyboard(), &keybAlpha);
        if (n == 0) {
            // An empty name (blanks only) is refused and nothing is saved.
            Type(L"  ");
            TapBar(5);
            EXPECT_EQ(boxTexts, Strings{L"Chýba názov!"});
            EXPECT_EQ(theApp.GetActiveDlg(), newList);
            EXPECT_TRUE(Query("SELECT * FROM WDL_Hlavicka").empty());
            TapBar(3);
            TapBar(3);
        }
        Type(c.typed);
        if (c.stored.size() < 10)
            TapBar(2); // TAB to the type, whose pick list shows
        ASSERT_EQ(Active()->GetKeyboard(), &keybTyp);
        if (n == 1)
            Shot("new_list");
        TapKeyAt(c.typeKey);
        TapBar(5);

        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
        const int id = int(n) + 1;
        EXPECT_EQ(CurrentFileId, id);
        EXPECT_EQ(Text(theApp.m_pListMenuDlg, CListMenuDlg::IDC_TITLE), L"Zoznam: " + CString::FromUtf8(c.stored).Left(10) +
                                                                          CString(L' ', 10 - int(c.stored.size())));
        auto rows = Query("SELECT ID_File, Riadok28, Typ, Prenos, Datum, Riadok29, Riadok1 FROM WDL_Hlavicka WHERE ID_File = " +
                          std::to_string(id));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(id), c.stored, c.typ, "0", "03.02.2024",
                                                     "03.02.2024 09:05", ""}));
        // Back to the list selection, which shows the new list selected.
        Back();
        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
        ASSERT_EQ(RowCount(), id);
        EXPECT_EQ(RowText(id - 1, 0), CString(L"  "));
        EXPECT_EQ(RowText(id - 1, 1), c.shown);
        EXPECT_EQ(RowText(id - 1, 2), CString(L"03.02.2024"));
        EXPECT_EQ(Select().m_list.GetSelectionMark(), id - 1);
        if (n + 1 < cases.size() && n > 0)
            continue; // the next list starts from here
        Back();
    }
    // A refill keeps the rows; the selected one is the last list opened.
    theApp.FillListSelection();
    TapKey(L"Zoznam vybrať");
    EXPECT_EQ(Names(), (Strings{L"PRIJEM    ", L"V-SKLAD     ", L"W-WIFI A    ", L"C-CISLA ABCD"}));
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 3);
    Shot("list_select");
}

TEST_F(Nav, BackFromSpecialCharactersReturnsToLettersThenToTheMainScreen)
{
    Start();
    TapKey(L"Nový zoznam");
    TapKeyAt(28); // special characters
    ASSERT_EQ(Active()->GetKeyboard(), &keybSonder);
    Back();
    EXPECT_EQ(Active()->GetKeyboard(), &keybAlpha);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pNewListDlg));
    // Bar key 2 shows the digits; again, the focused edit's own keyboard returns.
    TapBar(1);
    EXPECT_EQ(Active()->GetKeyboard(), &keybZiff);
    TapBar(1);
    EXPECT_EQ(Active()->GetKeyboard(), &keybAlpha);
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
    EXPECT_TRUE(Query("SELECT * FROM WDL_Hlavicka").empty());
}

TEST_F(Nav, TransferMarksAndTheOneModelList)
{
    Start();
    AddList(1, "PRVY", " ", 0, false);
    AddList(2, "DRUHY", "V", 2, false);
    AddList(3, "TRETI", "C", 0, false);
    ToListSelection();
    EXPECT_EQ(Marks(), (Strings{L"  ", L"XX", L"  "}));
    EXPECT_EQ(Names(), (Strings{L"PRVY      ", L"V-DRUHY     ", L"C-TRETI     "}));

    TapRow(0);
    TapKey(L"Prenos");
    EXPECT_EQ(Marks(), (Strings{L"oz", L"XX", L"  "}));
    EXPECT_EQ(Prenos(1), "1");
    TapKey(L"Prenos");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"XX", L"  "}));
    EXPECT_EQ(Prenos(1), "0");
    // A transferred list is unmarked, then marked.
    TapRow(1);
    TapKey(L"Prenos");
    EXPECT_EQ(Prenos(2), "0");
    TapKey(L"Prenos");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"oz", L"  "}));
    EXPECT_EQ(Prenos(2), "1");

    // The model: one list at a time; it loses its transfer mark; "Prenos" leaves it.
    TapKey(L"Model");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"M ", L"  "}));
    TapRow(2);
    TapKey(L"Model");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"  ", L"M "}));
    EXPECT_EQ(Prenos(2), "0");
    EXPECT_EQ(Prenos(3), "9");
    TapKey(L"Prenos");
    EXPECT_EQ(Prenos(3), "9");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"  ", L"M "}));
    TapKey(L"Model");
    EXPECT_EQ(Marks(), (Strings{L"  ", L"  ", L"  "}));
    EXPECT_EQ(Prenos(3), "0");
    // The view is what the table holds.
    theApp.FillListSelection();
    EXPECT_EQ(Marks(), (Strings{L"  ", L"  ", L"  "}));
}

TEST_F(Nav, NewListFromTheModelOnHlavickuTakesItsHeaderOnly)
{
    NewListFromModel(IDC_BOX_YES, {0, 0, 0, 0});
}

TEST_F(Nav, NewListFromTheModelOnKmeneAlsoCopiesEveryPiece)
{
    NewListFromModel(IDC_BOX_NO, {2, 1, 1, 1});
    // The piece key and the values come along.
    EXPECT_EQ(Query("SELECT ID, Cislo, Drevina, Priemer FROM WDL_Vyrezy WHERE ID_File = 6 ORDER BY ID"),
              (Rows{{"72", "11", "SM", "32"}, {"82", "12", "BK", "41"}}));
}

TEST_F(Nav, NewListWhoseCopyFailsIsNotKept)
{
    Start();
    AddList(2, "VZOR", " ", 9);
    Exec("CREATE TRIGGER no_poles BEFORE INSERT ON WDL_Tyce BEGIN SELECT RAISE(ABORT, 'full'); END");
    theApp.FillListSelection();
    answers = {IDC_BOX_NO};
    TapKey(L"Nový zoznam");
    Type(L"KOPIA");
    TapBar(5);
    // Warned, still on the new list screen, and nothing of the list in the database.
    EXPECT_EQ(boxTexts, (Strings{L"Kopírovať:", L"Zoznam sa nepodarilo", L"uložiť!"}));
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pNewListDlg));
    EXPECT_EQ(CurrentFileId, -1);
    EXPECT_TRUE(Query("SELECT * FROM WDL_Hlavicka WHERE ID_File = 3").empty());
    EXPECT_EQ(Pieces(3), (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(RowCount(), 1);

    // Once the cause is gone, the same Enter saves it.
    Exec("DROP TRIGGER no_poles");
    TapBar(5);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    EXPECT_EQ(CurrentFileId, 3);
    EXPECT_EQ(Pieces(3), (std::vector<size_t>{2, 1, 1, 1}));
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(Nav, NewListKeepsItsValuesWhenATransferRunsMeanwhile)
{
    Start();
    AddList(1, "OZNACENY", "C", 1, false);
    theApp.FillListSelection();
    TapKey(L"Nový zoznam");
    Type(L"NOVY");
    // The export reads the marked list through the shared header dataset.
    theApp.HandleRequest(VELLMSG_EXPORT);
    EXPECT_EQ(Prenos(1), "2");
    TapBar(5);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    EXPECT_EQ(Query("SELECT ID_File, Riadok28, Typ, Prenos, Datum, Riadok1 FROM WDL_Hlavicka ORDER BY ID_File"),
              (Rows{{"1", "OZNACENY", "C", "2", "01.02.2024", "Odberateľ 1"}, {"2", "NOVY", "", "0", "03.02.2024", ""}}));
    EXPECT_EQ(CurrentFileId, 2);
}

TEST_F(Nav, DeletingAListTakesItsPiecesAndNoOtherList)
{
    Start();
    AddList(1, "PRVY", " ", 0);
    AddList(2, "DRUHY", "V", 0);
    AddList(3, "TRETI", " ", 0);
    ToListSelection();
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 0);
    TapRow(1);
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 1);

    // "Nie" to either question changes nothing.
    for (auto no : {std::deque<int>{IDC_BOX_NO}, std::deque<int>{IDC_BOX_YES, IDC_BOX_NO}}) {
        answers = no;
        TapBar(4);
        EXPECT_EQ(RowCount(), 3);
        EXPECT_EQ(Pieces(2), (std::vector<size_t>{2, 1, 1, 1}));
    }
    boxTexts.clear();

    // An outside request refills the view during the first question, which moves the
    // selection to the first row: the list asked about is still the one deleted.
    onBox = [] { theApp.HandleRequest(VELLMSG_IMPORT); };
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    EXPECT_EQ(boxTexts, (Strings{L"Zoznam vymazať?", L"Všetky údaje zoznamu", L"budú vymazané!",
                                 L"Zoznam skutočne vymazať?"}));
    EXPECT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{{"1"}, {"3"}}));
    EXPECT_EQ(Pieces(2), (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(Pieces(1), (std::vector<size_t>{2, 1, 1, 1}));
    EXPECT_EQ(Pieces(3), (std::vector<size_t>{2, 1, 1, 1}));
    EXPECT_EQ(Names(), (Strings{L"PRVY      ", L"TRETI     "}));
    EXPECT_EQ(CurrentFileId, 2);

    // A refill while the deleted list is current marks no row: Delete does nothing.
    theApp.FillListSelection();
    EXPECT_EQ(Select().m_list.GetSelectionMark(), -1);
    EXPECT_EQ(Select().m_list.GetCurSel(), -1);
    boxTexts.clear();
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(Names(), (Strings{L"PRVY      ", L"TRETI     "}));

    // A deletion that fails on the way keeps the whole list.
    Exec("CREATE TRIGGER keep BEFORE DELETE ON WDL_Tyce BEGIN SELECT RAISE(ABORT, 'kept'); END");
    TapRow(1);
    boxTexts.clear();
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    EXPECT_EQ(boxTexts.back(), CString(L"vymazať!"));
    EXPECT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{{"1"}, {"3"}}));
    EXPECT_EQ(Pieces(3), (std::vector<size_t>{2, 1, 1, 1}));
    EXPECT_EQ(Names(), (Strings{L"PRVY      ", L"TRETI     "}));

    // The deleted row takes its mark along: "Prenos" and Delete then do nothing.
    Exec("DROP TRIGGER keep");
    TapRow(0);
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    EXPECT_EQ(Names(), Strings{L"TRETI     "});
    EXPECT_EQ(Select().m_list.GetSelectionMark(), -1);
    TapKey(L"Prenos");
    EXPECT_EQ(Prenos(3), "0");
    boxTexts.clear();
    TapBar(4);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka"), Rows{{"3"}});
}

TEST_F(Nav, WhatShowsHighlightedIsWhatDeleteTransferAndModelActOn)
{
    Start();
    AddList(1, "PRVY", " ", 0, false);
    AddList(2, "DRUHY", " ", 0, false);
    ToListSelection();
    TapRow(1);
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 1);
    // A tap on empty space takes the highlight away, and with it the row the keys act on.
    TapBelowRows();
    EXPECT_EQ(Select().m_list.GetCurSel(), -1);
    EXPECT_EQ(Select().m_list.GetSelectionMark(), -1);
    TapKey(L"Prenos");
    TapKey(L"Model");
    boxTexts.clear();
    answers = {IDC_BOX_YES, IDC_BOX_YES};
    TapBar(4);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(Query("SELECT ID_File, Prenos FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{{"1", "0"}, {"2", "0"}}));
    // The row highlighted again is the one acted on.
    TapRow(0);
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 0);
    TapKey(L"Prenos");
    EXPECT_EQ(Query("SELECT ID_File, Prenos FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{{"1", "1"}, {"2", "0"}}));
}

TEST_F(Nav, OpeningAListLeadsToItsMenuAndBack)
{
    Start();
    // An empty database: three column headers, no row; Enter does nothing.
    ToListSelection();
    EXPECT_EQ(Select().m_list.GetColumnCount(), 3);
    EXPECT_EQ(RowCount(), 0);
    TapBar(5);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
    Back();

    AddList(4, "SKLAD", "V", 0, false);
    AddList(7, "DRUHY", " ", 0, false);
    ToListSelection();
    // Enter opens the selected list; a double tap the tapped one.
    TapBar(5);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    EXPECT_EQ(CurrentFileId, 4);
    EXPECT_EQ(Text(theApp.m_pListMenuDlg, CListMenuDlg::IDC_TITLE), CString(L"Zoznam: SKLAD     "));
    Shot("list_menu");
    // Enter does nothing on the menu; keys of screens this build lacks do nothing.
    TapBar(5);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    const int targets[6] = {4, 5, 11, 10, 12, 7}; // screen of each key, in key order
    for (int i = 0; i < 6; ++i)
        if (!theApp.Screen(targets[i]))
            TapKeyAt(i);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    Back();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
    EXPECT_EQ(Select().m_list.GetSelectionMark(), 0);

    TapRow(1, true);
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    EXPECT_EQ(CurrentFileId, 7);
    EXPECT_EQ(Text(theApp.m_pListMenuDlg, CListMenuDlg::IDC_TITLE), CString(L"Zoznam: DRUHY     "));
}

// The list view's headers read whole on an empty database, and its rows never scroll
// sideways: the date column fills what the others leave, even beside a long name and the
// vertical scroll bar of many rows.
TEST_F(Nav, TheListViewsHeadersReadWholeAndItsRowsNeverScrollSideways)
{
    Start();
    ToListSelection();
    auto* tree = static_cast<QTreeWidget*>(platform::WidgetOf(Select().m_list.m_hWnd));
    platform::PumpMessages();
    QCoreApplication::processEvents();
    const QFontMetrics header(tree->header()->font());
    const int margins = 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree->header());
    for (int c = 1; c < 3; ++c)
        EXPECT_GE(tree->header()->sectionSize(c), header.horizontalAdvance(tree->headerItem()->text(c)) + margins)
            << tree->headerItem()->text(c).toStdString();
    EXPECT_EQ(Select().m_list.GetHeaderWidth(2), 45); // the width given stays the minimum
    Shot("list_selection_empty");
    Back();

    for (int id = 1; id <= 30; ++id)
        AddList(id, id == 3 ? "ABCDEFGHIJ" : "LES" + std::to_string(id), id == 3 ? "W" : " ", 0, false);
    ToListSelection();
    platform::PumpMessages();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tree->verticalScrollBar()->isVisible());
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
    EXPECT_EQ(tree->header()->length(), tree->viewport()->width());
    Shot("list_selection_rows");
}

TEST_F(Nav, MainScreenClockBatteryAndTheQuestionBeforeTheEnd)
{
    std::filesystem::create_directories(dev.path("power/BAT0"));
    std::ofstream(dev.path("power/BAT0/type")) << "Battery\n";
    std::ofstream(dev.path("power/BAT0/capacity")) << "57\n";
    std::ofstream(dev.path("power/BAT0/status")) << "Discharging\n";
    Start();
    CMainDlg& main = *theApp.m_pMainDlg;
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&main));
    // Right at the showing.
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TIME), CString(L"09:05"));
    EXPECT_EQ(Text(&main, CMainDlg::IDC_DATE), CString(L"03.02.2024"));
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TITLE), CString(L"Lesomer V4.16"));
    EXPECT_EQ(main.m_battery.m_fPercent, 57.0f);
    Shot("main");

    // Each second while shown; Enter does nothing; "Nie" keeps the screen and its clock.
    SetDeviceTime(9, 6);
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TIME), CString(L"09:06"));
    TapBar(5);
    answers = {IDC_BOX_NO};
    Back();
    EXPECT_EQ(boxTexts, Strings{L"Ukončiť program?"});
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&main));
    EXPECT_FALSE(platform::QuitPosted());
    // The device cannot tell the level: the bar says it does not know.
    std::filesystem::remove_all(dev.path("power/BAT0"));
    SetDeviceTime(10, 7);
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TIME), CString(L"10:07"));
    EXPECT_EQ(CVellProgress::PercentText(main.m_battery.m_fPercent), CString(L" ??%"));

    // Away from the screen, the clock stands.
    TapKey(L"Zoznam vybrať");
    SetDeviceTime(11, 8);
    platform::AdvanceTimerClock(3000);
    platform::PumpMessages();
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TIME), CString(L"10:07"));
    Back();
    EXPECT_EQ(Text(&main, CMainDlg::IDC_TIME), CString(L"11:08"));

    // "Áno" ends the program.
    answers = {IDC_BOX_YES};
    Back();
    EXPECT_TRUE(platform::QuitPosted());
}

} // namespace
