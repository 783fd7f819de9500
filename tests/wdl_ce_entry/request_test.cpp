// Outside requests through the key relay while screens are open: an import or an export
// leaves the open screen's list, typed values and records as they were, never runs
// inside a transaction (it waits for its end), and no box shows inside one.
#include "EntryTestSupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Dlg.h"
#include "HeaderDlg.h"
#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "NewListDlg.h"
#include "Schema.h"
#include "WdlBoxes.h"

namespace fs = std::filesystem;

namespace {

// List "DOVOZ" with two logs, as another device writes it.
const std::string kDovoz = std::string("ADDOVOZ.DAT          1WDL_CE       V 4.13\r\n") + "0X \r\n" +
                           "2M    701BKVy  11   5   5.00 40KK 0.63 0dovoz                          10\r\n" +
                           "2M    702DBVy  11   5   3.00 52KO 0.64 0dovoz                          10\r\n";

bool PumpUntil(const std::function<bool()>& done, int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::PumpMessages();
        QThread::msleep(2);
    }
    return true;
}

class Requests : public EntryTest {
protected:
    std::string ImportFile() const { return dev.path("WDL_CE/Import/DOVOZ.DAT"); }
    void PutImport() { std::ofstream(ImportFile(), std::ios::binary) << kDovoz; }
    Rows Logs(long idFile) const
    {
        return Query(Db(), "SELECT ID, Cislo, Drevina, Priemer, Kubatura FROM WDL_Vyrezy WHERE ID_File = " +
                               std::to_string(idFile) + " ORDER BY ID");
    }

    // Starts the key relay with one command letter.
    void StartRelay(QProcess& relay, const char* letter)
    {
        relay.start(WDL_BIN_DIR "/Slave", {letter});
        ASSERT_TRUE(relay.waitForStarted(10000));
    }
    static bool Ended(QProcess& relay) { return relay.state() == QProcess::NotRunning || relay.waitForFinished(1); }

    // The relay with one command letter, taking our messages until it has ended.
    void Relay(const char* letter)
    {
        QProcess relay;
        StartRelay(relay, letter);
        ASSERT_TRUE(PumpUntil([&] { return Ended(relay); }));
        EXPECT_EQ(relay.exitCode(), 0);
    }

    // Every box is recorded and answered with its first button; while the box with
    // this first line is open, the relay sends `letter` first.
    void RelayInBox(const CString& line, const char* letter)
    {
        platform::SetModalHook([this, line, letter](HWND box) {
            wchar_t buf[256] = {};
            if (HWND s = GetDlgItem(box, IDC_BOX_LINE1))
                GetWindowText(s, buf, 255);
            boxes.push_back(CString(buf));
            if (line == buf)
                Relay(letter);
            for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
                if (GetDlgItem(box, id)) {
                    platform::ClickDlgButton(box, id);
                    return;
                }
        });
    }

    // First, Last and the other row keys are on the row-function keyboard.
    void RowKey(int action)
    {
        if (scr->GetKeyboard() == &keybDrAkZiff)
            TapAction(IDC_ENTRY_ZIFF);
        if (scr->GetKeyboard() != &keybRiadok)
            TapKey(IDC_ENTRY_FKT);
        TapKey(action);
    }

    void OpenNewList()
    {
        newList = theApp.m_pNewListDlg;
        ASSERT_NE(newList, nullptr);
        CurrentFileId = -1;
        theApp.SwitchToDialog(newList, FALSE);
        platform::PumpMessages();
    }

    CNewListDlg* newList = nullptr;
};

} // namespace

TEST_F(Requests, TheOpenLogScreenKeepsItsListItsTypedLogAndItsRecords)
{
    AddList(1, " ", "PRVY");
    AddLog(1, 1, 1, "BK", 300, 40, 40);
    AddLog(1, 2, 2, "BK", 300, 41, 41);
    Open(1);

    // A log half typed on list 1: species SM, then length and diameter.
    Tap(L"SM");
    TapAction(IDC_ENTRY_ZIFF);
    TapDigits(L"430");

    // The import makes list 2 of the whole file and deletes it.
    PutImport();
    Relay("E");
    EXPECT_FALSE(fs::exists(ImportFile()));
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Riadok28, Prenos FROM WDL_Hlavicka ORDER BY ID_File"),
              (Rows{"1|PRVY|0", "2|DOVOZ|0"}));
    EXPECT_EQ(Logs(2), (Rows{"0|701|BK|40|63", "1|702|DB|52|64"}));

    // The screen is as it was; Enter stores the log in list 1 with what was typed.
    EXPECT_EQ(scr->Title().TrimRight(), CString(L"Zoznam: PRVY"));
    EXPECT_EQ(Text(scr->m_Drevina), CString(L"SM"));
    EXPECT_EQ(CWnd::GetFocus(), &scr->m_Priemer);
    EXPECT_EQ(CurrentFileId, 1);
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].ToUtf8());
    EXPECT_EQ(Logs(1), (Rows{"1|1|BK|40|40", "2|2|BK|41|41", "3|3|SM|30|26"}));
    EXPECT_EQ(Logs(2), (Rows{"0|701|BK|40|63", "1|702|DB|52|64"}));

    // The export of list 2 leaves the screen on list 1: paging shows its pieces only.
    ASSERT_TRUE(Exec(Db(), "UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File = 2"));
    Relay("I");
    EXPECT_TRUE(fs::exists(dev.path("DOVOZ.DAT")));
    EXPECT_EQ(Query(Db(), "SELECT Prenos FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{"0", "2"}));
    std::vector<CString> seen;
    auto look = [&] {
        EXPECT_EQ(scr->Field(L"ID_File")->GetLValue(), 1);
        seen.push_back(Text(scr->m_Cislo).Trim());
    };
    for (int i = 0; i < 4; ++i) {
        DeviceKey(VK_UP);
        look();
    }
    RowKey(IDC_ENTRY_LAST);
    look();
    RowKey(IDC_ENTRY_FIRST);
    look();
    for (int i = 0; i < 3; ++i) {
        DeviceKey(VK_DOWN);
        look();
    }
    EXPECT_EQ(seen, (std::vector<CString>{L"3", L"2", L"1", L"1", L"4", L"1", L"2", L"3", L"4"}));
    EXPECT_EQ(CurrentFileId, 1);
}

TEST_F(Requests, TheOpenHeaderScreenKeepsWhatIsTypedAndTakesTheExportsTransferMark)
{
    AddList(1, " ", "PRVY");
    ASSERT_TRUE(Exec(Db(), "UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File = 1"));
    CHeaderDlg* hd = theApp.m_pHeaderDlg;
    ASSERT_NE(hd, nullptr);
    hd->m_nMode = 3; // transport costs, on the distance
    OpenScreen(hd, 1);
    ASSERT_EQ(CWnd::GetFocus(), hd->Edit(L"Vzdialenost"));
    if (hd->GetKeyboard() != &keybZiff)
        TapAction(IDC_KEYB_ZIFF);
    TapDigits(L"30");

    Relay("I");
    EXPECT_TRUE(fs::exists(dev.path("PRVY.DAT")));
    EXPECT_EQ(Query(Db(), "SELECT Prenos FROM WDL_Hlavicka"), Rows{"2"});
    // Saving the header keeps the list transferred (not marked again) with what was typed.
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), "SELECT Prenos, Vzdialenost FROM WDL_Hlavicka"), Rows{"2|30"});
    EXPECT_EQ(CurrentFileId, 1);
}

TEST_F(Requests, AnImportDuringTheNewListsWarningStandsAndTheListSavesAfterwards)
{
    OpenNewList();
    PutImport();
    RelayInBox(L"Chýba názov!", "E");
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba názov!")});
    EXPECT_FALSE(fs::exists(ImportFile()));
    EXPECT_EQ(Logs(1), (Rows{"0|701|BK|40|63", "1|702|DB|52|64"}));
    EXPECT_EQ(theApp.GetActiveDlg(), newList);

    // The new list takes the next id after the imported one.
    for (const wchar_t* key : {L"n", L"o", L"v", L"y"})
        Tap(key);
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Query(Db(), "SELECT ID_File, upper(trim(Riadok28)) FROM WDL_Hlavicka ORDER BY ID_File"),
              (Rows{"1|DOVOZ", "2|NOVY"}));
    EXPECT_EQ(Logs(1).size(), 2u);
    EXPECT_EQ(CurrentFileId, 2);
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(2));
}

TEST_F(Requests, AnImportDuringTheStockTakesWarningStandsAndThePieceIsTakenAfterwards)
{
    AddList(2, "V", "Vydaj");
    AddLog(0, 1, 503, "SM", 400, 0, 0); // no diameter: its copy is refused first
    Open(2);
    PutImport();
    RelayInBox(L"Chýba priemer!", "E");
    TapDigits(L"503");
    TapAction(KEYACT_TAB);
    EXPECT_EQ(boxes, std::vector<CString>{CString(L"Chýba priemer!")});
    EXPECT_FALSE(fs::exists(ImportFile()));
    EXPECT_EQ(Logs(3), (Rows{"0|701|BK|40|63", "1|702|DB|52|64"}));

    TapDigits(L"30");
    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Cislo, Priemer, Vyber FROM WDL_Vyrezy WHERE ID_File IN (0, 2)"),
              Rows{"2|503|30|1"});
    EXPECT_EQ(Logs(3).size(), 2u);
    EXPECT_EQ(CurrentFileId, 2);
}

TEST_F(Requests, ARequestWaitsWhileATransactionIsOpenAndItsSenderWithIt)
{
    PutImport();
    auto transaction = std::make_unique<CVellDBTransaction>();
    ASSERT_TRUE(transaction->IsActive());
    QProcess relay;
    StartRelay(relay, "E");
    ASSERT_TRUE(PumpUntil([] { return theApp.WaitingRequests() == 1; }));
    EXPECT_TRUE(fs::exists(ImportFile()));
    EXPECT_FALSE(Ended(relay));

    EXPECT_TRUE(transaction->Commit());
    ASSERT_TRUE(PumpUntil([&] { return Ended(relay); }));
    EXPECT_EQ(theApp.WaitingRequests(), 0u);
    EXPECT_FALSE(fs::exists(ImportFile()));
    EXPECT_EQ(Logs(1).size(), 2u);
}

TEST_F(Requests, ANewListWhoseTransactionCannotBeginIsReportedAndNothingIsWritten)
{
    OpenNewList();
    for (const wchar_t* key : {L"n", L"o", L"v", L"y"})
        Tap(key);
    // A write of ours waits to be committed while another program reads the file: no
    // transaction can begin until the reader is done.
    CVellDBOwnDataset pending(theRezivo);
    pending.Reset(CString());
    ASSERT_TRUE(pending.SaveDSNoUpdate());
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Db().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM WDL_Hlavicka;", nullptr, nullptr, nullptr), SQLITE_OK);

    TapAction(KEYACT_OK);
    EXPECT_EQ(boxes, (std::vector<CString>{CString(L"Zoznam sa nepodarilo"), CString(L"uložiť!")}));
    EXPECT_EQ(theApp.GetActiveDlg(), newList);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    // Once the reader is done, Enter saves the list, once.
    boxes.clear();
    TapAction(KEYACT_OK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Query(Db(), "SELECT ID_File, upper(trim(Riadok28)) FROM WDL_Hlavicka"), Rows{"1|NOVY"});
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.Screen(2));
}
