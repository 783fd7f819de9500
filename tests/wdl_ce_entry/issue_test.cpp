// Issue lists on the log screen: pieces taken from stock by number, and looked up on
// a lookup server on loopback.
#include "EntryTestSupport.h"

#include "AppProfile.h"
#include "Keyboards.h"
#include "LoopbackServer.h"
#include "Sounds.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
const char* kRows = "SELECT ID, ID_File, Cislo, Drevina, Priemer, Kubatura, Vyber FROM WDL_Vyrezy ORDER BY ID_File, ID";

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PlayedExclamation()
{
    for (const auto& e : platform::SoundLog())
        if (e.kind == platform::SoundEvent::Play && e.sound.Find(L"exclam") >= 0)
            return true;
    return false;
}
} // namespace

TEST_F(EntryTest, StockPiecesAreIssuedByNumberAndAStockRowChangesOnlyWithItsSavedCopy)
{
    AddList(2, "V", "Vydaj");
    AddList(5, " ", "Iny");
    AddLog(0, 1, 501, "SM", 400, 30, 26);
    AddLog(0, 2, 503, "SM", 400, 0, 0); // no diameter: its copy is refused
    AddLog(5, 1, 502, "BK", 300, 53, 63);
    Open(2);
    EXPECT_EQ(scr->m_nListType, ltVydaj);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    EXPECT_EQ(scr->GetKeyboard(), &keybZiff);
    EXPECT_FALSE(scr->m_Priemer.IsWindowVisible());

    // Enter before a piece was taken does nothing.
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 2"), Rows{"0"});

    // A stock-list log: its copy gets key 0 (empty list) and Vyber 1; the stock row goes.
    TapDigits(L"501");
    TapAction(KEYACT_TAB);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), kRows), (Rows{"2|0|503|SM|0|0|0", "0|2|501|SM|30|26|1", "1|5|502|BK|53|63|0"}));
    EXPECT_EQ(Item(IDC_HISTORY1), CString(L" 4.00  30 KK  0.26   1    "));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    EXPECT_EQ(scr->m_Cislo.m_pField->GetLValue(), 0);

    // A log of another list stays there, marked; the copy gets the next key.
    TapDigits(L"502");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Query(Db(), kRows),
              (Rows{"2|0|503|SM|0|0|0", "0|2|501|SM|30|26|1", "1|2|502|BK|53|63|1", "1|5|502|BK|53|63|1"}));
    // Taken numbers are gone from stock; an unknown number sounds and keeps the number.
    for (const wchar_t* n : {L"502", L"999"}) {
        platform::ClearSoundLog();
        TapDigits(n);
        TapAction(KEYACT_TAB);
        EXPECT_TRUE(PlayedExclamation());
        EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(n));
        EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"4"});
        scr->m_Cislo.SetValue(0L);
        scr->m_Cislo.SetSel(0, -1);
    }

    // A number entered to search the list is never taken from stock.
    platform::ClickDlgButton(scr->m_hWnd, IDC_ENTRY_SEARCH);
    EXPECT_TRUE(scr->m_bSearch);
    TapDigits(L"503");
    TapAction(KEYACT_OK);
    EXPECT_FALSE(scr->m_bSearch);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy WHERE Cislo = 503"), Rows{"1"});
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);

    // A stock log that Test refuses: nothing saved, the stock row untouched.
    TapDigits(L"503");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba priemer!")});
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    EXPECT_EQ(Query(Db(), kRows),
              (Rows{"2|0|503|SM|0|0|0", "0|2|501|SM|30|26|1", "1|2|502|BK|53|63|1", "1|5|502|BK|53|63|1"}));
    // Completed and saved: now the stock row goes with it.
    TapDigits(L"30");
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), kRows), (Rows{"0|2|501|SM|30|26|1", "1|2|502|BK|53|63|1", "2|2|503|SM|30|26|1",
                                        "1|5|502|BK|53|63|1"}));

    // Deleting a taken log returns it to the stock list.
    DeviceKey(VK_UP);
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"503"));
    TapAction(IDC_ENTRY_ZIFF);
    Tap(L"Fkt");
    Tap(L"Vymazať riadok");
    EXPECT_EQ(Query(Db(), kRows), (Rows{"2|0|503|SM|30|26|0", "0|2|501|SM|30|26|1", "1|2|502|BK|53|63|1",
                                        "1|5|502|BK|53|63|1"}));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
}

TEST_F(EntryTest, LookupServerRepliesAreSavedRefusedOrKeepTheNumber)
{
    AddList(4, "W", "WiFi");
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    Open(4);
    EXPECT_EQ(scr->m_nListType, ltVydajWiFi);
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);

    // Found: the reply's fields, the volume computed again, saved at once.
    const std::string reply = std::string("000123") + "SM" + "Vy" + "  1" + "1  " + " " + "3 " + " 4.00" + " 30" +
                              " 0.26" + "KK" + " 0" + "  1" + "Poznamka z servera\r\n";
    {
        LoopbackServer server(ServerScript{{reply}});
        ASSERT_TRUE(server.ok());
        theApp.Lookup().SetPort(server.port());
        TapDigits(L"123");
        TapAction(KEYACT_TAB);
        EXPECT_EQ(server.Request(), "123");
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), "SELECT ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Dlzka, Priemer, Kubatura, "
                          "Zrazka, Odkor, Pocet, Poznamka, Vyber FROM WDL_Vyrezy"),
              Rows{"1|4|123|SM|Vy|1|1  |400|30|26|6519|KK|1|Poznamka z servera|0"});
    EXPECT_EQ(scr->m_Cislo.m_pField->GetLValue(), 0);
    EXPECT_FALSE(scr->m_Priemer.IsWindowVisible());

    // Not known to the server: the warning, the number cleared, nothing saved; also a
    // bare "0" on a connection the server keeps open, which ends with the pause after
    // it, not with the deadline of a minute.
    theApp.Lookup().SetTimeout(60000);
    for (const ServerScript& script : {ServerScript{{"0124 ??\r\n"}}, ServerScript{{"0"}, 0, true}}) {
        boxes.clear();
        {
            LoopbackServer server(script);
            theApp.Lookup().SetPort(server.port());
            TapDigits(L"124");
            TapAction(KEYACT_TAB);
        }
        EXPECT_EQ(boxes, std::vector<CString>{CString(L"Číslo neexistuje!")});
        EXPECT_EQ(scr->m_Cislo.m_pField->GetLValue(), 0);
        EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"1"});
    }
    theApp.Lookup().SetTimeout(kLookupTimeoutMs);

    // No server: a connection error keeps the number; nothing saved.
    boxes.clear();
    theApp.Lookup().SetPort(UnusedPort());
    scr->m_Cislo.SetSel(0, -1);
    TapDigits(L"125");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Cannot connect to socket")});
    EXPECT_EQ(Text(scr->m_Cislo).Trim(), CString(L"125"));
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"1"});
}

TEST_F(EntryTest, ACopyIsNotKeptWhenItsStockRowIsGone)
{
    AddList(2, "V", "Vydaj");
    AddLog(0, 1, 503, "SM", 400, 0, 0);
    Open(2);
    TapDigits(L"503");
    TapAction(KEYACT_TAB);
    ASSERT_EQ(boxes, std::vector<CString>{CString(L"Chýba priemer!")});
    // Meanwhile the stock row is gone (another list took it).
    ASSERT_TRUE(Exec(Db(), "DELETE FROM WDL_Vyrezy WHERE ID_File = 0"));
    boxes.clear();
    TapDigits(L"30");
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, (std::vector<CString>{CString(L"Záznam sa nepodarilo"), CString(L"uložiť!")}));
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy"), Rows{"0"});
    // The screen still stands at the new record, on the number; a later piece is saved.
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
    AddLog(0, 2, 504, "SM", 400, 30, 26);
    TapDigits(L"504");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(Query(Db(), kRows), Rows{"0|2|504|SM|30|26|1"});
}

TEST_F(EntryTest, EnterRightAfterTheNumberSavesTheIssuedPieceOnceOrNothing)
{
    // Lookup list: Enter straight after the number (no TAB) runs the lookup and saves.
    AddList(4, "W", "WiFi");
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    Open(4);
    const std::string reply = std::string("000123") + "SM" + "Vy" + "  1" + "1  " + " " + "3 " + " 4.00" + " 30" +
                              " 0.26" + "KK" + " 0" + "  1" + "Poznamka\r\n";
    struct Case {
        const char* what;
        std::string serverReply;
        const wchar_t* number;
        std::vector<CString> boxes;
        Rows saved;
    };
    const Case cases[] = {
        {"found: saved once, no warning", reply, L"123", {}, Rows{"1|123|SM|30|26"}},
        {"unknown: only the lookup's warning", "0124 ??\r\n", L"124", {CString(L"Číslo neexistuje!")},
         Rows{"1|123|SM|30|26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        {
            LoopbackServer server(ServerScript{{c.serverReply}});
            ASSERT_TRUE(server.ok());
            theApp.Lookup().SetPort(server.port());
            TapDigits(c.number);
            TapAction(KEYACT_OK);
            platform::PumpMessages();
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Query(Db(), "SELECT ID, Cislo, Drevina, Priemer, Kubatura FROM WDL_Vyrezy ORDER BY ID"), c.saved);
        EXPECT_EQ(CWnd::GetFocus(), &scr->m_Cislo);
        EXPECT_EQ(scr->m_Cislo.m_pField->GetLValue(), 0);
    }

    // Stock list: a taken piece that Test refused is not saved under a number no stock
    // row has.
    AddList(2, "V", "Vydaj");
    AddLog(0, 1, 503, "SM", 400, 0, 0);
    Back();
    Open(2);
    ASSERT_EQ(scr->m_nListType, ltVydaj);
    TapDigits(L"503");
    TapAction(KEYACT_TAB);
    ASSERT_EQ(boxes.back(), CString(L"Chýba priemer!"));
    TapDigits(L"30");
    TapEdit(scr->m_Cislo);
    scr->m_Cislo.SetSel(0, -1);
    TapDigits(L"999");
    platform::ClearSoundLog();
    TapAction(KEYACT_OK);
    platform::PumpMessages();
    EXPECT_TRUE(PlayedExclamation());
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Cislo, Priemer, Vyber FROM WDL_Vyrezy WHERE ID_File IN (0, 2)"),
              Rows{"0|503|0|0"});
    TapAction(KEYACT_OK);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM WDL_Vyrezy WHERE ID_File = 2"), Rows{"0"});
}

// A zero byte ends a lookup reply, as it ends a C string, and no other control byte of a
// reply reaches the stored piece: a blank takes its place, so the fields keep their
// positions. So none reaches a DAT file either (nor a modem frame or an upload).
TEST_F(EntryTest, ALookupReplyEndsAtItsZeroByteAndStoresNoControlByte)
{
    AddList(4, "W", "WiFi");
    ASSERT_TRUE(Exec(Db(), "UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File = 4"));
    platform::Profile::WriteProfileString(L"Internet", L"IP", L"127.0.0.1");
    Open(4);
    // 39 characters before Poznamka.
    const std::string head = std::string("000123") + "SM" + "Vy" + "  1" + "1  " + " " + "3 " + " 4.00" + " 30" +
                             " 0.26" + "KK" + " 0" + "  1";
    const std::string zero(1, '\0');
    struct Case {
        const char* what;
        const wchar_t* number;
        std::string reply;
        std::vector<CString> boxes;
    };
    const Case cases[] = {
        {"zero byte in Poznamka", L"123", head + "Pozn\x1b" "amka" + zero + " zvysok\r\n", {}},
        {"control bytes", L"124", head + "A\tB\x7f" "C\x01" "D\r\n", {}},
        {"zero byte before the 40th: too short", L"125", head.substr(0, 20) + zero + head.substr(20) + "Pozn\r\n",
         {CString(L"Číslo neexistuje!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        {
            LoopbackServer server(ServerScript{{c.reply}});
            ASSERT_TRUE(server.ok());
            theApp.Lookup().SetPort(server.port());
            TapDigits(c.number);
            TapAction(KEYACT_TAB);
        }
        EXPECT_EQ(boxes, c.boxes);
    }
    EXPECT_EQ(Query(Db(), "SELECT Cislo, Poznamka, length(CAST(Poznamka AS BLOB)), Drevina, Priemer FROM WDL_Vyrezy "
                          "ORDER BY ID"),
              (Rows{"123|Pozn amka|9|SM|30", "124|A B C D|7|SM|30"}));

    theApp.ExportDatFiles();
    ASSERT_TRUE(std::filesystem::exists(dev.path("WiFi.DAT")));
    const std::string dat = ReadBytes(dev.path("WiFi.DAT"));
    EXPECT_NE(dat.find("Pozn amka"), std::string::npos) << dat;
    EXPECT_NE(dat.find("A B C D"), std::string::npos) << dat;
    for (size_t i = 0; i < dat.size(); ++i) {
        const auto b = static_cast<unsigned char>(dat[i]);
        EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << "byte " << int(b) << " at " << i;
    }
}
