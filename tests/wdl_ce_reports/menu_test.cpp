// The evaluation menu's keys: the option latches, the narrow page, back and Enter.
#include "ReportTest.h"

#include "Keyboards.h"
#include "ListMenuDlg.h"

namespace {

class EvalMenu : public ReportApp {
protected:
    // Which of Kompl.1, Kompl.2, Export A, Export D, Triedenie are latched, as "10001".
    static std::string Latches()
    {
        std::string s;
        for (int k : {CEvalMenuDlg::KEY_KOMPL1, CEvalMenuDlg::KEY_KOMPL2, CEvalMenuDlg::KEY_EXPORT_A,
                      CEvalMenuDlg::KEY_EXPORT_D, CEvalMenuDlg::KEY_TRIEDENIE})
            s += CEvalMenuDlg::IsLatched(k) ? '1' : '0';
        return s;
    }
};

TEST_F(EvalMenu, ListingOptionsAreARadioGroupThatMayBeEmpty)
{
    Start();
    AddList(1, " ", "ZOZNAM");
    OpenEvaluation(1);
    EXPECT_EQ(Text(&Menu(), CEvalMenuDlg::IDC_TITLE), CString(L"Zoznam: ZOZNAM    "));
    EXPECT_EQ(Latches(), "10001");
    const struct {
        const wchar_t* key;
        const char* after;
    } steps[] = {
        {L"Kompl.2", "01001"},  {L"Export A", "00101"}, {L"Export D", "00011"},
        {L"Export D", "00001"}, {L"Triedenie", "00000"}, {L"Kompl.1", "10000"},
        {L"Triedenie", "10001"}, {L"Kompl.1", "00001"},
    };
    for (const auto& s : steps) {
        TapKey(s.key);
        EXPECT_EQ(Latches(), s.after) << CString(s.key).ToUtf8();
    }
    // Pressing a latched key clears only its latch: its other flags stay.
    EXPECT_EQ(keysEvalMenu[CEvalMenuDlg::KEY_EXPORT_D].m_nFlags, 0);

    // The latches outlive the screen and apply to the next list.
    Back();
    AddList(2, " ", "DRUHY");
    OpenEvaluation(2);
    EXPECT_EQ(Latches(), "00001");
}

TEST_F(EvalMenu, BackFromTheNarrowPageReturnsToTheEvaluationPage)
{
    Start();
    AddList(1, " ", "ZOZNAM");
    OpenEvaluation(1);
    TapKey(L"Star\n SP-200");
    EXPECT_EQ(Menu().GetKeyboard(), &keybPrintMenu);
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    EXPECT_EQ(Menu().GetKeyboard(), &keybEvalMenu);
    // Enter does nothing.
    Enter();
    platform::PumpMessages();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListMenuDlg));
}

} // namespace

namespace {

TEST_F(EvalMenu, TextAndTransportOpenTheHeaderScreenWithTheCostsComputed)
{
    Start();
    AddList(1, " ", "DOPRAVA");
    Exec("UPDATE WDL_Hlavicka SET Vzdialenost = 30, Odvoz = 150 WHERE ID_File = 1");
    Piece p;
    p.kubatura = 2500;
    AddLog(p);
    OpenEvaluation(1);
    CVellBaseDlg* header = theApp.Screen(4);
    ASSERT_NE(header, nullptr);

    TapKey(L"Text");
    EXPECT_EQ(theApp.GetActiveDlg(), header);
    EXPECT_EQ(header->m_nMode, 2);
    Back();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    EXPECT_FALSE(Menu().m_bTransportValid);

    TapKey(L"Dopravné");
    EXPECT_EQ(theApp.GetActiveDlg(), header);
    EXPECT_EQ(header->m_nMode, 3);
    EXPECT_EQ(Text(header, 1141), CString(L"  1125.00"));
    EXPECT_EQ(Text(header, 1142), CString(L""));
    Back();
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    // Back from the header screen keeps the volume of this visit.
    EXPECT_TRUE(Menu().m_bTransportValid);
    EXPECT_EQ(Query("SELECT M3, Dopravne FROM WDL_Hlavicka"), (Rows{{"2500", "112500"}}));
}

} // namespace
