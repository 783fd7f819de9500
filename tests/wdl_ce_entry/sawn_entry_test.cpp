// The sawn-timber screen driven by taps: volume, carry-overs, number lists, paging on
// issue lists, an issued board's delete and a confirmed lookup.
#include "EntryTestSupport.h"

#include "AppProfile.h"
#include "Keyboards.h"
#include "LoopbackServer.h"
#include "RezivoDlg.h"

namespace {

// A board row written directly (the stock list is ID_File 0).
void AddBoard(EntryDriver& d, long idFile, long id, long cislo, long vyber = 0)
{
    // ASSERT_TRUE returns only from this helper, so a failed insert is reported but the calling
    // test runs on. The fixed measures give the stored volume: 4.0 m (40) x 25 mm x 100 mm = 0.010
    // m3, kept as 10.
    ASSERT_TRUE(Exec(d.Db(), "INSERT INTO WDL_Rezivo (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Faktor, "
                             "Dlzka, Hrubka, Sirka, Kubatura, \"Cast\", Znak, Poznamka, Pocet, Cena, SortMerg, Vyber) "
                             "VALUES (" +
                                 std::to_string(id) + ", " + std::to_string(idFile) + ", " + std::to_string(cislo) +
                                 ", 'SM', 'Re', 0, 'I  ', 100, 40, 25, 100, 10, 0, ' ', 'stock', 1, 0, 'Re   ', " +
                                 std::to_string(vyber) + ")"));
}

class SawnTest : public EntryTest {
protected:
    void OpenList(long id)
    {
        // Sets `rez`, which stays null until then, so each test opens its list before touching a
        // field.
        rez = theApp.m_pRezivoDlg;
        ASSERT_NE(rez, nullptr);
        OpenScreen(rez, id);
    }
    // The stored whole number, not the shown text: a length of 4.5 m reads as 45, a factor of 1.00
    // as 100.
    long Value(CVellDBEdit& e) { return e.m_pField->GetLValue(); }
    CRezivoDlg* rez = nullptr;
};

} // namespace

TEST_F(SawnTest, VolumeOfBoardsAndWhatTheNextEntryKeeps)
{
    AddList(1, " ", "Rezivo");
    OpenList(1);
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Sirka);
    EXPECT_EQ(rez->GetKeyboard(), &keybRezivoFkt);
    EXPECT_EQ(Text(rez->m_Sortiment), CString(L"Re"));
    EXPECT_EQ(Text(rez->m_Faktor).Trim(), CString(L"1.00"));
    EXPECT_EQ(Value(rez->m_Dlzka), 0);
    EXPECT_EQ(Value(rez->m_Hrubka), 0);

    // A species and the width alone: no volume.
    Tap(L"SM");
    // Leaves the function keys for the digit pad, which TapDigits needs.
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"150");
    TapAction(KEYACT_OK);
    // Length and thickness are still 0, so the volume is 0 and Enter is refused; the count is not
    // the cause, as a later entry starts with one board.
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chyba!")});
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Sirka);

    // 10 boards of 32 x 150 mm, 4.5 m: 0.216 m3.
    TapEdit(rez->m_Dlzka);
    TapDigits(L"4.5");
    TapEdit(rez->m_Hrubka);
    TapDigits(L"32");
    TapEdit(rez->m_Pocet);
    TapDigits(L"10");
    TapAction(KEYACT_TAB);
    // 4.5 x 0.032 x 0.150 x 10 = 0.216 m3 at factor 1.00, held in thousandths. TAB leaves the
    // count first, so the typed 10 is part of the sum.
    EXPECT_EQ(Value(rez->m_Kubatura), 216);
    boxes.clear();
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Sortiment, Faktor, Dlzka, Hrubka, Sirka, Pocet, "
                          "Kubatura, SortMerg, Vyber FROM WDL_Rezivo"),
              Rows{"1|1|1|SM|Re|100|45|32|150|10|216|Re   |0"});
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 4.5  32 150  0.216  10   "));
    Screenshot("rezivo_prijem");

    // Length and thickness stay; the width is next, one board.
    EXPECT_EQ(Value(rez->m_Dlzka), 45);
    EXPECT_EQ(Value(rez->m_Hrubka), 32);
    EXPECT_EQ(Value(rez->m_Sirka), 0);
    EXPECT_EQ(Value(rez->m_Pocet), 1);
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Sirka);
    // No TAB follows here: the third digit itself moves the focus and brings the volume up to
    // date.
    TapDigits(L"150"); // three digits fill the width: on to the count
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Pocet);
    EXPECT_EQ(Value(rez->m_Kubatura), 22); // 21.6 up
    // Half the factor halves the volume, rounded half up.
    TapEdit(rez->m_Faktor);
    TapDigits(L"0.50");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Value(rez->m_Faktor), 50);
    EXPECT_EQ(Value(rez->m_Kubatura), 11); // 10.8 up
}

TEST_F(SawnTest, NumberListsTestOnlyTheNumber)
{
    AddList(3, "C", "Cisla");
    OpenList(3);
    EXPECT_EQ(rez->m_nListType, ltVydajCisla);
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Cislo);
    // Unlike on a "V" list, the width stays visible although entry starts on the number.
    EXPECT_TRUE(rez->m_Sirka.IsWindowVisible());
    TapAction(IDC_ENTRY_ZIFF);
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba číslo!")});
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Cislo);
    TapDigits(L"77");
    TapAction(KEYACT_OK);
    // Species and volume are empty, which a receipt list would refuse; here the number alone is
    // enough to store the row.
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Kubatura FROM WDL_Rezivo"), Rows{"1|3|77||0"});
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Cislo);
    // The number goes back to 0 instead of counting up, so each one has to be typed.
    EXPECT_EQ(Value(rez->m_Cislo), 0);
}

TEST_F(SawnTest, IssueListsShowTheFieldsOfEarlierBoardsAndADeleteGivesTheSourceBack)
{
    AddList(2, "V", "Vydaj");
    // The stock board has ID 4, not 1, so a copy that kept its source's key can be told from one
    // numbered afresh.
    AddBoard(*this, 0, 4, 901);
    OpenList(2);
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Cislo);
    EXPECT_FALSE(rez->m_Sirka.IsWindowVisible());
    TapDigits(L"901");
    TapAction(KEYACT_TAB);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    const std::string rows = "SELECT ID_File, ID, Cislo, Kubatura, Vyber FROM WDL_Rezivo ORDER BY ID_File, ID";
    // TAB alone stored the copy, without Enter. It keeps ID 4 under list 2, so a row is identified
    // by ID_File and ID together, and both rows are marked.
    EXPECT_EQ(Query(Db(), rows), (Rows{"0|4|901|10|1", "2|4|901|10|1"}));

    // Paging back shows every field and focuses the width; down again hides them.
    DeviceKey(VK_UP);
    EXPECT_EQ(Value(rez->m_Cislo), 901);
    EXPECT_TRUE(rez->m_Sirka.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Sirka);
    DeviceKey(VK_DOWN);
    EXPECT_FALSE(rez->m_Sirka.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Cislo);

    // Deleting the issued board puts the stock board back.
    DeviceKey(VK_UP);
    // Paging back left another keyboard up; two taps lead round to the row functions. The check
    // below stops the test here if that order changes, since the "Fkt" key would not be found.
    TapAction(IDC_ENTRY_ZIFF);
    TapAction(IDC_ENTRY_ZIFF);
    ASSERT_EQ(rez->GetKeyboard(), &keybRezivoFkt);
    Tap(L"Fkt");
    Tap(L"Vymazať riadok");
    // One row left proves both halves of the delete: the copy is gone and the stock board's Vyber
    // is 0 again.
    EXPECT_EQ(Query(Db(), rows), Rows{"0|4|901|10|0"});
}

TEST_F(SawnTest, AConfirmedNumberShowsTheFieldsOnTheWidth)
{
    AddList(4, "W", "WiFi");
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    OpenList(4);
    {
        // The server lives only in this block. Its port has to be handed to the lookup before TAB,
        // because leaving the number sends the request.
        LoopbackServer server(ServerScript{{std::string(39, '1') + "\r\n"}});
        ASSERT_TRUE(server.ok());
        theApp.Lookup().SetPort(server.port());
        TapDigits(L"950");
        TapAction(KEYACT_TAB);
        EXPECT_EQ(server.Request(), "950");
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_TRUE(rez->m_Sirka.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &rez->m_Sirka);
    // The reply is all ones, yet the number is still the typed 950: the reply only confirms it and
    // fills in no number of its own.
    EXPECT_EQ(Value(rez->m_Cislo), 950);
    // Nothing is stored yet; the board still needs its measures and Enter.
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rezivo"), Rows{"0"});
}
