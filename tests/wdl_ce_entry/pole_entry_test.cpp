// The pole screen driven by taps: the pole rule, validation, stock issue and its
// delete, and the lookup on issue lists.
#include "EntryTestSupport.h"

#include "AppProfile.h"
#include "Keyboards.h"
#include "LoopbackServer.h"
#include "TyceDlg.h"

namespace {

// A pole row written directly (the stock list is ID_File 0).
void AddPole(EntryDriver& d, long idFile, long id, long cislo, long pocet, long vyber = 0)
{
    ASSERT_TRUE(Exec(d.Db(), "INSERT INTO WDL_Tyce (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, "
                             "Pocet, Kubatura, Odkor, \"Cast\", Znak, Poznamka, Cena, SortMerg, Vyber) VALUES (" +
                                 std::to_string(id) + ", " + std::to_string(idFile) + ", " + std::to_string(cislo) +
                                 ", 'SM', 'Zd', 0, '2  ', 335, " + std::to_string(pocet) + ", " +
                                 std::to_string((pocet * 335 + 50) / 100) + ", '  ', 0, ' ', 'stock', 0, 'Zd   ', " +
                                 std::to_string(vyber) + ")"));
}

class PoleTest : public EntryTest {
protected:
    void OpenList(long id)
    {
        ty = theApp.m_pTyceDlg;
        ASSERT_NE(ty, nullptr);
        OpenScreen(ty, id);
    }
    long Value(CVellDBEdit& e) { return e.m_pField->GetLValue(); }
    // Row functions from the quick keys, whichever keyboard is shown.
    void TapDeleteRow()
    {
        for (int i = 0; i < 2 && ty->GetKeyboard() != &keybTyceFkt; ++i)
            TapAction(IDC_ENTRY_ZIFF);
        ASSERT_EQ(ty->GetKeyboard(), &keybTyceFkt);
        Tap(L"Fkt");
        Tap(L"Vymazať riadok");
    }
    CTyceDlg* ty = nullptr;
};

} // namespace

TEST_F(PoleTest, PoleRuleGivesFactorAndVolumeAndTestRefusesInOrder)
{
    AddList(1, " ", "Tyce");
    OpenList(1);
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Pocet);
    EXPECT_EQ(ty->GetKeyboard(), &keybTyceFkt);
    EXPECT_EQ(Value(ty->m_Pocet), 0);

    // "Zd", spruce (group 1), class 2, ten poles: 3.35 per pole, 0.34 m3.
    Tap(L"SM");
    Tap(L"Zd");
    Tap(L"2  ");
    EXPECT_EQ(Value(ty->m_Faktor), 335);
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"10");
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Sortiment, Akost, Faktor, Pocet, Kubatura, SortMerg, "
                          "Vyber FROM WDL_Tyce"),
              Rows{"1|1|1|SM|Zd|2  |335|10|34|Zd   |0"});
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L"      10      0.34    "));
    Screenshot("tyce_prijem");

    // The next entry keeps all but the count, which must be typed.
    EXPECT_EQ(Value(ty->m_Cislo), 2);
    EXPECT_EQ(Value(ty->m_Faktor), 335);
    EXPECT_EQ(Value(ty->m_Pocet), 0);
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba počet!")});
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Pocet);

    // One pole of "Zk" class 1: 0.15 rounds to nothing; four give 0.01 m3.
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"Zk");
    Tap(L"1  ");
    TapAction(IDC_ENTRY_ZIFF); // the count is still focused and selected
    TapDigits(L"1");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Value(ty->m_Pocet), 1);
    EXPECT_EQ(Value(ty->m_Faktor), 15);
    EXPECT_EQ(Value(ty->m_Kubatura), 0);
    boxes.clear();
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chyba!")});
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Pocet);
    TapDigits(L"4");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Value(ty->m_Kubatura), 1);

    // "Tm": ten times the class, 5 for class 0, without the 0.01.
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"Tm");
    Tap(L"0  ");
    EXPECT_EQ(Value(ty->m_Faktor), 5);
    EXPECT_EQ(Value(ty->m_Kubatura), 20);
    Tap(L"3  ");
    EXPECT_EQ(Value(ty->m_Kubatura), 120);

    // Aspen (group 8) has no "Zk" volume; no species at all is refused first.
    TapEdit(ty->m_Drevina);
    ASSERT_EQ(ty->GetKeyboard(), &keybDrevina);
    Tap(KEYLABEL_PAGE_DOWN);
    TapEntry(L"OS");
    TapEdit(ty->m_Pocet);
    Tap(L"Zk");
    EXPECT_EQ(Value(ty->m_Faktor), 0);
    EXPECT_EQ(Value(ty->m_Kubatura), 0);
    boxes.clear();
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chyba!")});
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Tyce"), Rows{"1"});
}

TEST_F(PoleTest, IssuedPolesKeepTheirKeyAndADeleteGivesTheSourceBack)
{
    AddList(2, "V", "Vydaj");
    AddList(5, " ", "Iny");
    AddList(6, " ", "Treti");
    AddPole(*this, 0, 5, 701, 10);
    AddPole(*this, 5, 3, 702, 4);
    AddPole(*this, 0, 9, 703, 0); // no count: its copy is refused
    // An issued pole whose number is marked in the stock list and in another list.
    AddPole(*this, 0, 7, 704, 2, 1);
    AddPole(*this, 6, 7, 704, 2, 1);
    AddPole(*this, 2, 7, 704, 2, 1);
    const std::string rows = "SELECT ID_File, ID, Cislo, Vyber FROM WDL_Tyce ORDER BY ID_File, ID";
    OpenList(2);
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Cislo);
    EXPECT_EQ(ty->GetKeyboard(), &keybZiff);
    EXPECT_FALSE(ty->m_Pocet.IsWindowVisible());
    // Enter before any number: refused by Test (the new record carries the last pole's
    // species, not its count); the hidden count edit hands the focus to the number.
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba počet!")});
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Cislo);
    EXPECT_FALSE(ty->m_Pocet.IsWindowVisible());
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Tyce"), Rows{"6"});
    boxes.clear();
    TapAction(IDC_ENTRY_ZIFF); // the digits again

    // Stock list and another list: each copy keeps its source's key; both sources marked.
    for (const wchar_t* n : {L"701", L"702"}) {
        TapDigits(n);
        TapAction(KEYACT_TAB);
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), rows), (Rows{"0|5|701|1", "0|7|704|1", "0|9|703|0", "2|3|702|1", "2|5|701|1", "2|7|704|1",
                                       "5|3|702|1", "6|7|704|1"}));
    EXPECT_EQ(Query(Db(), "SELECT Pocet, Kubatura FROM WDL_Tyce WHERE ID_File = 2 AND Cislo = 701"), Rows{"10|34"});
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Cislo);
    EXPECT_FALSE(ty->m_Pocet.IsWindowVisible());

    // Refused by Test: the stock row stays unmarked.
    TapDigits(L"703");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba počet!")});
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Vyber FROM WDL_Tyce WHERE Cislo = 703"), Rows{"0|0"});

    // Deleting each copy gives its source back in stock, the stock list's first.
    Back();
    OpenList(2);
    DeviceKey(VK_UP);
    EXPECT_EQ(Value(ty->m_Cislo), 704);
    TapDeleteRow();
    EXPECT_EQ(Query(Db(), rows), (Rows{"0|5|701|1", "0|7|704|0", "0|9|703|0", "2|3|702|1", "2|5|701|1",
                                       "5|3|702|1", "6|7|704|1"}));
    DeviceKey(VK_UP);
    EXPECT_EQ(Value(ty->m_Cislo), 701);
    TapDeleteRow();
    DeviceKey(VK_UP);
    EXPECT_EQ(Value(ty->m_Cislo), 702);
    TapDeleteRow();
    EXPECT_EQ(Query(Db(), rows), (Rows{"0|5|701|0", "0|7|704|0", "0|9|703|0", "5|3|702|0", "6|7|704|1"}));
}

TEST_F(PoleTest, ALookupReplyOf39CharactersIsTakenAndItsVolumeComputedAgain)
{
    AddList(4, "W", "WiFi");
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    OpenList(4);
    EXPECT_EQ(ty->m_nListType, ltVydajWiFi);
    // 38 characters: the server does not know the number.
    {
        LoopbackServer server(ServerScript{{std::string(38, '0')}});
        ASSERT_TRUE(server.ok());
        theApp.Lookup().SetPort(server.port());
        TapDigits(L"800");
        TapAction(KEYACT_TAB);
    }
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Číslo neexistuje!")});
    EXPECT_EQ(Value(ty->m_Cislo), 0);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Tyce"), Rows{"0"});

    // 39: taken, the note gets its one character, the "Zd" volume is computed again.
    boxes.clear();
    const std::string reply = std::string("00801") + "SM" + "Zd" + "  1" + "2  " + std::string(11, ' ') + " 9.99" +
                              "RK" + " 0" + " 10" + "P";
    ASSERT_EQ(reply.size(), 39u);
    {
        LoopbackServer server(ServerScript{{reply}});
        theApp.Lookup().SetPort(server.port());
        // Back on the number, under the screen's own keys: the digit pad first.
        EXPECT_EQ(CWnd::GetFocus(), &ty->m_Cislo);
        TapAction(IDC_ENTRY_ZIFF);
        TapDigits(L"801");
        TapAction(KEYACT_TAB);
        platform::PumpMessages();
        EXPECT_EQ(server.Request(), "801");
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, Pocet, Kubatura, "
                          "Odkor, Poznamka, Vyber FROM WDL_Tyce"),
              Rows{"1|4|801|SM|Zd|1|2  |335|10|34|RK|P|0"});
    EXPECT_EQ(CWnd::GetFocus(), &ty->m_Cislo);
    EXPECT_FALSE(ty->m_Pocet.IsWindowVisible());
}

TEST_F(PoleTest, ARefusedDeleteKeepsTheCopyAndItsSourceMarked)
{
    AddList(2, "V", "Vydaj");
    AddPole(*this, 0, 5, 701, 10, 1);
    AddPole(*this, 2, 5, 701, 10, 1);
    ASSERT_TRUE(Exec(Db(), "CREATE TRIGGER refuse BEFORE DELETE ON WDL_Tyce BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const std::string rows = "SELECT ID_File, ID, Cislo, Vyber FROM WDL_Tyce ORDER BY ID_File, ID";
    OpenList(2);
    DeviceKey(VK_UP);
    ASSERT_EQ(Value(ty->m_Cislo), 701);
    TapDeleteRow();
    EXPECT_EQ(boxes, (std::vector<CString>{CString(L"Záznam sa nepodarilo"), CString(L"uložiť!")}));
    EXPECT_EQ(Query(Db(), rows), (Rows{"0|5|701|1", "2|5|701|1"}));
    EXPECT_EQ(Value(ty->m_Cislo), 701); // still on the copy
    // Allowed again: the same delete goes through.
    ASSERT_TRUE(Exec(Db(), "DROP TRIGGER refuse"));
    boxes.clear();
    TapDeleteRow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), rows), Rows{"0|5|701|0"});
}
