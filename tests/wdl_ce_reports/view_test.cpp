// The on-screen overview, opened from the evaluation menu and switched by its tab keys.
#include "ReportTest.h"

#include "Keyboards.h"
#include "ListMenuDlg.h"

namespace {

using Lines = std::vector<std::string>;

class Overview : public ReportApp {
protected:
    // A receipt list with pieces of every kind.
    void AddMixedList(long id)
    {
        AddList(id, " ", "ZMES");
        // Species, assortment and quality stay at Piece's defaults, which the overview shows as
        // SM, V1 and 3A.
        Piece log;
        log.idFile = id;
        log.cisSort = 12;
        log.kubatura = 41;
        AddLog(log);
        // Only the diameter class separates this log from the first, so they make two details
        // under one quality subtotal: 1 + 3 pieces, 41 + 150 = 191, shown as 1.91.
        log.hrSt = "3b";
        log.pocet = 3;
        log.kubatura = 150;
        AddLog(log);

        Piece stack;
        stack.idFile = id;
        stack.drevina = "BK";
        stack.sortiment = "PV";
        stack.akost = "A";
        stack.pocet = 5;
        stack.pm = 1234;
        stack.kubatura = 864;
        AddStack(stack);

        Piece pole;
        pole.idFile = id;
        pole.sortiment = "T1";
        pole.akost = "";
        pole.pocet = 10;
        pole.kubatura = 250;
        AddPole(pole);
        // The keys are those of the pole before, so both records fall into one row with 250 + 500
        // = 750, shown as 7.50.
        pole.pocet = 20;
        pole.kubatura = 500;
        AddPole(pole);

        Piece sawn;
        sawn.idFile = id;
        sawn.drevina = "DB";
        sawn.akost = "I";
        sawn.sirka = 150;
        sawn.pocet = 10;
        // Sawn timber is shown with three decimals, 2.345, where the other kinds have two.
        sawn.kubatura = 2345;
        AddSawn(sawn);
    }
    // The tab is an index into keysEvalView: 0 logs, 1 stacks, 2 poles, 3 sawn timber. Other flags
    // of the key do not matter.
    bool Latched(int tab) const { return (keysEvalView[tab].m_nFlags & KEYF_INVERT) != 0; }
    bool Shown(CWnd& list) const { return list.IsWindowVisible(); }
};

TEST_F(Overview, EachTabShowsItsKindsSums)
{
    Start();
    AddMixedList(1);
    OpenEvaluation(1);
    TapKey(L"Prehľad na displeji");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&View()));
    // The name is padded to ten characters, so ZMES is followed by six blanks.
    EXPECT_EQ(Text(&View(), CEvalViewDlg::IDC_TITLE), CString(L"Zoznam: ZMES      "));

    EXPECT_TRUE(Shown(View().m_listVyrezy));
    EXPECT_TRUE(Latched(0));
    // Five rows: two details, their subtotal, an empty row and the total. The tests that count
    // items rely on this number.
    EXPECT_EQ(ListRows(View().m_listVyrezy),
              (Lines{"    1|SM|V1| 12|3A |2a|   0.41", "    3|SM|V1| 12|3A |3b|   1.50",
                     "    4|SM|V1| 12|3A |....|   1.91", "||||||", "    4||||||   1.91"}));

    TapKey(L"Rovn.");
    EXPECT_TRUE(Shown(View().m_listRovnacka));
    EXPECT_FALSE(Shown(View().m_listVyrezy));
    EXPECT_TRUE(Latched(1));
    EXPECT_FALSE(Latched(0));
    EXPECT_EQ(ListRows(View().m_listRovnacka),
              (Lines{"    5|BK|PV|   |A  |  12.34|   8.64", "    5|BK|PV|   |....|  12.34|   8.64", "||||||",
                     "    5|||||  12.34|   8.64"}));

    // Poles count their Pocet, as the printed summaries do: 10 + 20 poles are 30.
    TapKey(L"Tyče");
    EXPECT_TRUE(Latched(2));
    EXPECT_EQ(ListRows(View().m_listTyce),
              (Lines{"   30|SM|T1|   |   |   7.50", "   30|SM|T1|   |....|   7.50", "|||||", "   30|||||   7.50"}));

    TapKey(L"Rezivo");
    EXPECT_TRUE(Latched(3));
    // The detail has no subtotal under it, because a species with a single quality gets none here.
    EXPECT_EQ(ListRows(View().m_listRezivo), (Lines{"   10|DB|I  |   2.345", "|||", "   10|||   2.345"}));
    Shot("overview_rezivo");

    // Back to the menu and in again: the logs, whatever tab was shown.
    Back();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    TapKey(L"Prehľad na displeji");
    EXPECT_TRUE(Shown(View().m_listVyrezy));
    EXPECT_FALSE(Shown(View().m_listRezivo));
    EXPECT_TRUE(Latched(0));
    EXPECT_FALSE(Latched(3));
}

// Going back to the evaluation menu keeps the filled lists; only entering from the list menu makes
// them be read again.
TEST_F(Overview, AKindIsFilledOncePerVisitFromTheListMenu)
{
    Start();
    AddMixedList(1);
    OpenEvaluation(1);
    TapKey(L"Prehľad na displeji");
    ASSERT_EQ(View().m_listVyrezy.GetItemCount(), 5);

    // The log goes straight into the database while the overview is open, so the screen can learn
    // of it only by reading again.
    Piece log;
    log.drevina = "BK";
    AddLog(log);
    Back();
    TapKey(L"Prehľad na displeji");
    EXPECT_EQ(View().m_listVyrezy.GetItemCount(), 5) << "filled again without a new visit";

    // From the list menu again: the piece is there.
    Back();
    Back();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
    // The key of the list menu is tapped here because that way in is what starts a new visit.
    TapKey(L"Vyhodnotenie");
    TapKey(L"Prehľad na displeji");
    // The BK log adds three rows to the five: its detail, its subtotal and the gap before SM. Its
    // default volume of 30 takes the total from 1.91 to 2.21.
    EXPECT_EQ(View().m_listVyrezy.GetItemCount(), 8);
    EXPECT_EQ(ListRows(View().m_listVyrezy).back(), "    5||||||   2.21");
}

TEST_F(Overview, EachListIsReadInItsOwnMode)
{
    Start();
    Piece p;
    p.idFile = 1;
    p.kubatura = 10;
    p.vyber = 1;
    AddList(1, "V", "VYDAJ");
    AddLog(p);
    AddList(2, "X", "NEZNAMY");
    p.idFile = 2;
    p.kubatura = 20;
    // Not dispatched, so a mode 1 left over from list 1 would miss this piece and the total below
    // would fail.
    p.vyber = 0;
    AddLog(p);

    OpenEvaluation(1);
    EXPECT_EQ(Menu().m_nListMode, 1);
    TapKey(L"Prehľad na displeji");
    EXPECT_EQ(ListRows(View().m_listVyrezy).back(), "    1||||||   0.10");
    // Two steps back, through the evaluation menu to the list menu, end the visit of list 1 before
    // the next list is opened.
    Back();
    Back();

    // An unknown list type is a receipt, not the mode of the list before.
    OpenEvaluation(2);
    EXPECT_EQ(Menu().m_nListMode, 0);
    TapKey(L"Prehľad na displeji");
    EXPECT_EQ(View().m_nListMode, 0);
    EXPECT_EQ(ListRows(View().m_listVyrezy).back(), "    1||||||   0.20");
}

TEST_F(Overview, AKindWithoutPiecesShowsItsColumnsOnly)
{
    Start();
    AddList(1, " ", "PRAZDNY");
    OpenEvaluation(1);
    TapKey(L"Prehľad na displeji");
    // Without pieces there is no total row either. The seven columns are the pieces, five keys and
    // the volume; sawn timber has two keys and so four columns.
    EXPECT_EQ(View().m_listVyrezy.GetItemCount(), 0);
    EXPECT_EQ(View().m_listVyrezy.GetColumnCount(), 7);
    TapKey(L"Rezivo");
    EXPECT_EQ(View().m_listRezivo.GetColumnCount(), 4);
    // Enter does nothing here.
    Enter();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&View()));
}

} // namespace
