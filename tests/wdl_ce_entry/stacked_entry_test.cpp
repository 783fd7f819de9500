// The stacked-wood screen driven by taps: factor rules, stacked and solid volume,
// validation, stock issue and the lookup on issue lists.
#include "EntryTestSupport.h"

#include "AppProfile.h"
#include "Keyboards.h"
#include "LoopbackServer.h"
#include "RovnackaDlg.h"
#include "Sounds.h"

namespace {

const char* kStackCols = "SELECT ID, ID_File, Cislo, Drevina, Sortiment, Akost, Faktor, Pm, Kubatura, Odkor, \"Cast\", "
                         "Dlzka, Sirka, Vyska, Pocet, SortMerg, Vyber FROM WDL_Rovnacka ";

// A stack row written directly (the stock list is ID_File 0).
void AddStack(EntryDriver& d, long idFile, long id, long cislo, const char* species, long pm, long kubatura,
              long vyber = 0)
{
    ASSERT_TRUE(Exec(d.Db(), "INSERT INTO WDL_Rovnacka (ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, "
                             "Faktor, Pm, Kubatura, Odkor, \"Cast\", Dlzka, Sirka, Vyska, Pocet, Znak, Poznamka, Cena, "
                             "SortMerg, Vyber) VALUES (" +
                                 std::to_string(id) + ", " + std::to_string(idFile) + ", " + std::to_string(cislo) +
                                 ", '" + species + "', 'VR', 0, '5  ', 66, " + std::to_string(pm) + ", " +
                                 std::to_string(kubatura) + ", 'RK', 0, 0, 0, 0, 1, ' ', 'stock', 0, 'VR   ', " +
                                 std::to_string(vyber) + ")"));
}

bool PlayedExclamation()
{
    for (const auto& e : platform::SoundLog())
        if (e.kind == platform::SoundEvent::Play && e.sound.Find(L"exclam") >= 0)
            return true;
    return false;
}

class StackedTest : public EntryTest {
protected:
    void OpenList(long id)
    {
        rov = theApp.m_pRovnackaDlg;
        ASSERT_NE(rov, nullptr);
        OpenScreen(rov, id);
    }
    long Value(CVellDBEdit& e) { return e.m_pField->GetLValue(); }
    CRovnackaDlg* rov = nullptr;
};

} // namespace

TEST_F(StackedTest, FactorFollowsSpeciesAssortmentAndBarkUntilTyped)
{
    AddList(1, " ", "Rovnane");
    OpenList(1);
    EXPECT_EQ(rov->Title(), CString(L"Zoznam: Rovnane   "));
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pm);
    EXPECT_EQ(rov->GetKeyboard(), &keybRovnackaFkt);
    EXPECT_EQ(Text(rov->m_Odkor), CString(L"RK"));
    EXPECT_EQ(Value(rov->m_Cislo), 1);
    EXPECT_EQ(Value(rov->m_Pocet), 1);

    struct Step {
        const wchar_t* key; // quick key tapped
        long factor;
    } steps[] = {
        {L"VR", 66},  // no species: group 0 behaves as group 1
        {L"BD", 100}, // but not for BD
        {L"SM", 63},  // group 1, with bark
        {L"RO", 71},  // debarked
        {L"DB", 100}, // group 5: BD is 100
        {L"VR", 100}, // VR debarked, group 5
        {L"RK", 56},
        {L"ED", 39},  {L"RO", 39},  {L"SM", 41},
        {L"Zv", 68},  {L"Pa", 68},  {L"NR", 73},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(CString(s.key).ToUtf8());
        if (CString(s.key) == L"BD" || CString(s.key) == L"ED") {
            // Assortments beyond the quick keys come from the assortment list.
            TapEdit(rov->m_Sortiment);
            ASSERT_EQ(rov->GetKeyboard(), &keybSortiment);
            TapEntry(s.key);
            TapEdit(rov->m_Pm);
        } else {
            Tap(s.key);
        }
        EXPECT_EQ(Value(rov->m_Faktor), s.factor);
    }

    // 200 x 100 x 150 cm: 3.00 prm and, at 66 %, 1.98 m3.
    Tap(L"RK");
    ASSERT_EQ(Value(rov->m_Faktor), 66);
    Tap(L"dxšxv");
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Dlzka);
    EXPECT_FALSE(rov->m_Pm.IsWindowVisible());
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"2");
    TapAction(KEYACT_TAB);
    TapDigits(L"1");
    TapAction(KEYACT_TAB);
    TapDigits(L"1.5");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pocet);
    EXPECT_EQ(Value(rov->m_Pm), 300);
    EXPECT_EQ(Value(rov->m_Kubatura), 198);
    TapAction(KEYACT_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pm);
    Screenshot("rovnacka_prijem");
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), std::string(kStackCols)),
              Rows{"1|1|1|SM|NR||66|300|198|RK|0|200|100|150|1|NR   |0"});
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L"  3.00   RK   1.98      1"));

    // The next stack keeps species, assortment, bark and factor; the measures are new.
    EXPECT_EQ(Value(rov->m_Cislo), 2);
    EXPECT_EQ(Value(rov->m_Faktor), 66);
    EXPECT_EQ(Value(rov->m_Pm), 0);
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pm);
    // Pm typed directly; then a factor typed stays through a change of a dimension.
    TapDigits(L"2");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Value(rov->m_Kubatura), 132);
    TapEdit(rov->m_Faktor);
    TapDigits(L"0.50");
    TapEdit(rov->m_Pm);
    EXPECT_EQ(Value(rov->m_Faktor), 50);
    EXPECT_EQ(Value(rov->m_Kubatura), 100);
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"dxšxv");
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"1");
    TapAction(KEYACT_TAB);
    TapDigits(L"1");
    TapAction(KEYACT_TAB);
    TapDigits(L"1");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Value(rov->m_Pm), 100);
    EXPECT_EQ(Value(rov->m_Faktor), 50);
    EXPECT_EQ(Value(rov->m_Kubatura), 50);
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT Cislo, Faktor, Pm, Kubatura FROM WDL_Rovnacka ORDER BY ID"),
              (Rows{"1|66|300|198", "2|50|100|50"}));
    // Until the bark changes.
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"RO");
    EXPECT_EQ(Value(rov->m_Faktor), 73);
}

TEST_F(StackedTest, TestRefusesInOrder)
{
    AddList(1, " ", "Rovnane");
    OpenList(1);
    struct Step {
        std::function<void()> input;
        const wchar_t* warning;
        CWnd* focus;
    };
    const std::vector<Step> steps = {
        {[] {}, L"Chýba drevina!", &rov->m_Drevina},
        {[this] { TapEdit(rov->m_Pm); Tap(L"JD"); }, L"Chýba Pm!", &rov->m_Pm},
        // No assortment: factor 0, so no volume.
        {[this] { TapAction(IDC_ENTRY_ZIFF); TapDigits(L"2"); }, L"Chyba!", &rov->m_Pm},
    };
    for (const Step& s : steps) {
        boxes.clear();
        s.input();
        TapAction(KEYACT_OK);
        ASSERT_EQ(boxes, std::vector<CString>{CString(s.warning)});
        EXPECT_EQ(CWnd::GetFocus(), s.focus) << CString(s.warning).ToUtf8();
        EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rovnacka"), Rows{"0"});
    }
    // A number list takes stacks like a receipt: the number is not needed.
    AddList(3, "C", "Cisla");
    Back();
    OpenList(3);
    EXPECT_EQ(rov->m_nListType, ltVydajCisla);
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pm);
    EXPECT_TRUE(rov->m_Drevina.IsWindowVisible());
}

TEST_F(StackedTest, StockStacksAreIssuedByNumberAndDeletedBackToStock)
{
    AddList(2, "V", "Vydaj");
    AddList(5, " ", "Iny");
    AddStack(*this, 0, 1, 601, "SM", 300, 198);
    AddStack(*this, 0, 2, 603, "  ", 300, 198); // no species: its copy is refused
    AddStack(*this, 5, 1, 602, "BK", 200, 132);
    OpenList(2);
    EXPECT_EQ(rov->m_nListType, ltVydaj);
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Cislo);
    EXPECT_EQ(rov->GetKeyboard(), &keybZiff);
    EXPECT_FALSE(rov->m_Pm.IsWindowVisible());

    const std::string rows = "SELECT ID, ID_File, Cislo, Drevina, Pm, Kubatura, Vyber FROM WDL_Rovnacka "
                             "ORDER BY ID_File, ID";
    // Enter before a stack was taken does nothing.
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rovnacka WHERE ID_File = 2"), Rows{"0"});
    // From the stock list: key 0 in the empty list, the stock row goes.
    TapDigits(L"601");
    TapAction(KEYACT_TAB);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), rows), (Rows{"2|0|603|  |300|198|0", "0|2|601|SM|300|198|1", "1|5|602|BK|200|132|0"}));
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Cislo);
    EXPECT_FALSE(rov->m_Pm.IsWindowVisible());
    // From another list: the next key; the source stays, marked.
    TapDigits(L"602");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Query(Db(), rows), (Rows{"2|0|603|  |300|198|0", "0|2|601|SM|300|198|1", "1|2|602|BK|200|132|1",
                                       "1|5|602|BK|200|132|1"}));
    // Taken already, or unknown: the sound, nothing changes.
    platform::ClearSoundLog();
    TapDigits(L"602");
    TapAction(KEYACT_TAB);
    EXPECT_TRUE(PlayedExclamation());
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rovnacka"), Rows{"4"});
    rov->m_Cislo.SetValue(0L);
    rov->m_Cislo.SetSel(0, -1);

    // Refused by Test: the stock row stays as it was.
    TapDigits(L"603");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba drevina!")});
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Vyber FROM WDL_Rovnacka WHERE Cislo = 603"), Rows{"0|0"});

    // Deleting an issued stack returns it to the stock list.
    Back();
    OpenList(2);
    DeviceKey(VK_UP);
    EXPECT_EQ(Value(rov->m_Cislo), 602);
    TapAction(IDC_ENTRY_ZIFF); // the digit pad, then the quick keys
    TapAction(IDC_ENTRY_ZIFF);
    ASSERT_EQ(rov->GetKeyboard(), &keybRovnackaFkt);
    Tap(L"Fkt");
    Tap(L"Vymazať riadok");
    EXPECT_EQ(Query(Db(), rows), (Rows{"1|0|602|BK|200|132|0", "2|0|603|  |300|198|0", "0|2|601|SM|300|198|1",
                                       "1|5|602|BK|200|132|1"}));
}

TEST_F(StackedTest, AConfirmedNumberShowsTheMeasuresAndIsSavedWithThem)
{
    AddList(4, "W", "WiFi");
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    OpenList(4);
    EXPECT_EQ(rov->m_nListType, ltVydajWiFi);
    EXPECT_FALSE(rov->m_Pm.IsWindowVisible());
    // 39 characters confirm the number; nothing is taken from them.
    const std::string reply = "000611SMVR  15  " + std::string(23, 'x') + "\r\n";
    {
        LoopbackServer server(ServerScript{{reply}});
        ASSERT_TRUE(server.ok());
        theApp.Lookup().SetPort(server.port());
        TapDigits(L"611");
        TapAction(KEYACT_OK);
        platform::PumpMessages();
        EXPECT_EQ(server.Request(), "611");
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rovnacka"), Rows{"0"});
    EXPECT_TRUE(rov->m_Pm.IsWindowVisible());
    EXPECT_TRUE(rov->m_Drevina.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Pm);
    EXPECT_EQ(Value(rov->m_Cislo), 611);
    // The measures typed and saved with the number.
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"SM");
    TapEdit(rov->m_Pm);
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"VR");
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"2");
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Cislo, Drevina, Sortiment, Faktor, Pm, Kubatura, Vyber FROM WDL_Rovnacka"),
              Rows{"4|611|SM|VR|66|200|132|0"});
    EXPECT_EQ(CWnd::GetFocus(), &rov->m_Cislo);
    EXPECT_FALSE(rov->m_Pm.IsWindowVisible());

    // 38 characters: not known.
    {
        LoopbackServer server(ServerScript{{std::string(38, '0')}});
        theApp.Lookup().SetPort(server.port());
        TapDigits(L"612");
        TapAction(KEYACT_TAB);
    }
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Číslo neexistuje!")});
    EXPECT_EQ(Value(rov->m_Cislo), 0);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Rovnacka"), Rows{"1"});
}
