// Start-up and shut-down of the application object on a device folder.
#include "AppTestSupport.h"

#include "AppProfile.h"
#include "NamedMutex.h"
#include "Processes.h"
#include "CodeTables.h"
#include "Schema.h"
#include "Settings.h"
#include "WindowClassIpc.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Tables(const std::string& db)
{
    std::vector<std::string> names;
    for (auto& row : Query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
        names.push_back(row[0]);
    return names;
}

std::vector<std::string> Columns(const std::string& db, const std::string& table)
{
    std::vector<std::string> names;
    for (auto& row : Query(db, "PRAGMA table_info(" + table + ")"))
        names.push_back(row[1]);
    return names;
}

using AppStart = AppFixture;

// The steps of the start, once on one thread as the tests start the program, once as the
// program itself starts: with the volume tables, the single-instance check and the runtime
// install begun beforehand, beside the window system.
class AppStartSteps : public AppFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        besideWindowSystem = GetParam();
    }
};
INSTANTIATE_TEST_SUITE_P(, AppStartSteps, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
    return p.param ? "BesideTheWindowSystem" : "OnOneThread";
});

TEST_P(AppStartSteps, FirstStartOnAnEmptyDeviceCreatesTheTablesAndShowsTheMainScreen)
{
    ASSERT_TRUE(Start());

    EXPECT_EQ(Tables(Db()), (std::vector<std::string>{"WDL_Hlavicka", "WDL_Rezivo", "WDL_Rovnacka", "WDL_Tyce",
                                                      "WDL_Vyrezy"}));
    EXPECT_EQ(Columns(Db(), "WDL_Hlavicka").size(), 48u);
    EXPECT_TRUE(Query(Db(), "SELECT * FROM WDL_Hlavicka").empty());
    EXPECT_TRUE(fs::is_directory(dev.path("WDL_CE/Import")));
    EXPECT_TRUE(fs::is_directory(dev.path("WDL_CE/Export")));

    ASSERT_NE(theApp.MainScreen(), nullptr);
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.MainScreen());
    EXPECT_TRUE(theApp.MainScreen()->IsWindowVisible());
    ASSERT_NE(theApp.m_pInfoDlg, nullptr);
    EXPECT_FALSE(theApp.m_pInfoDlg->IsWindowVisible());
    EXPECT_FALSE(platform::IsWaitCursor());
    EXPECT_EQ(VellMessageId, RegisterWindowMessageW(L"WM_VELL_MESSAGE"));
    EXPECT_EQ(theHlavicka.Field(L"Riadok28")->m_nLen, 10);

    // The relay runs at wake-up and on network connection; other processes find us.
    EXPECT_EQ(platform::AppsRunAtEvent(11), std::vector<CString>{L"\\WDL_CE\\Slave.exe"});
    EXPECT_EQ(platform::AppsRunAtEvent(5), std::vector<CString>{L"\\WDL_CE\\Slave.exe"});
    EXPECT_TRUE(platform::FindWindowClass(L"WCE_clsWDL_CE").has_value());
    // No application keys on this device: none are made.
    EXPECT_FALSE(platform::RegKeyExists(HKEY_LOCAL_MACHINE, CString(kShellKeys) + L"\\40C1"));

    Stop();
    EXPECT_TRUE(platform::AppsRunAtEvent(11).empty());
    EXPECT_TRUE(platform::AppsRunAtEvent(5).empty());
    EXPECT_FALSE(platform::FindWindowClass(L"WCE_clsWDL_CE").has_value());
    EXPECT_EQ(theApp.MainScreen(), nullptr);
    EXPECT_EQ(theApp.m_pInfoDlg, nullptr);
    EXPECT_EQ(theHlavicka.Field(L"Riadok28")->m_nLen, 20);

    // A second run in the same folder starts again.
    ASSERT_TRUE(Start());
    EXPECT_EQ(theApp.GetActiveDlg(), theApp.MainScreen());
}

TEST_P(AppStartSteps, OlderHeaderTableOf45ColumnsIsMigratedWithEveryValueKept)
{
    {
        // The older layout: every column up to Typ.
        std::string create = "CREATE TABLE WDL_Hlavicka (";
        for (int i = 0; i < 45; ++i) {
            const CVellDBField& f = HlavickaFields[i];
            create += (i ? ", " : "") + f.m_strName.ToUtf8() +
                      (f.m_nType == CVellDBField::FT_LONG ? " INTEGER" : " VARCHAR(" + std::to_string(f.m_nLen) + ")");
        }
        create += ")";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        auto insert = [&](int id, const char* name, int prenos, const char* typ) {
            std::string sql = "INSERT INTO WDL_Hlavicka VALUES (" + std::to_string(id) + ", '" + name +
                              "', '01.02.2003', " + std::to_string(prenos);
            for (int r = 1; r <= 29; ++r)
                sql += ", 'R" + std::to_string(r) + "-" + std::to_string(id) + "'";
            sql += ", 'T1', 'T2', 'T3', 'T4', 1234, 56, 789, 1011, 1213, 1415, 161718, '" + std::string(typ) + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        insert(1, "ABC", 1, "V");
        insert(2, " OLD", 2, " ");
        insert(3, "", 9, "C");
        insert(4, "DEFGHIJK", 1, "W");
        insert(5, "Z", 0, " ");
        sqlite3_close(db);
    }

    ASSERT_TRUE(Start());

    EXPECT_EQ(Columns(Db(), "WDL_Hlavicka").size(), 48u);
    EXPECT_TRUE(Query(Db(), "SELECT name FROM sqlite_master WHERE name='temp'").empty());
    auto rows = Query(Db(), "SELECT * FROM WDL_Hlavicka ORDER BY ID_File");
    ASSERT_EQ(rows.size(), 5u);
    const std::string ids[3] = {"1", "2", "3"}, prenos[3] = {"1", "2", "9"}, typ[3] = {"V", " ", "C"};
    for (int i = 0; i < 3; ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 48u);
        EXPECT_EQ(r[0], ids[i]);
        EXPECT_EQ(r[2], "01.02.2003");
        EXPECT_EQ(r[3], prenos[i]);
        for (int n = 1; n <= 29; ++n) {
            if (n == 28)
                continue;
            EXPECT_EQ(r[3 + n], "R" + std::to_string(n) + "-" + ids[i]);
        }
        EXPECT_EQ(r[33], "T1");
        EXPECT_EQ(r[36], "T4");
        EXPECT_EQ((std::vector<std::string>(r.begin() + 37, r.begin() + 44)),
                  (std::vector<std::string>{"1234", "56", "789", "1011", "1213", "1415", "161718"}));
        EXPECT_EQ(r[44], typ[i]);
        EXPECT_EQ((std::vector<std::string>(r.begin() + 45, r.end())), (std::vector<std::string>{"", "", ""}));
    }
    // The old name moves into Riadok28, padded to its eight characters; a name
    // beginning with a blank and an empty one stay.
    EXPECT_EQ(rows[0][1], "");
    EXPECT_EQ(rows[0][31], "ABC     ");
    EXPECT_EQ(rows[1][1], " OLD");
    EXPECT_EQ(rows[1][31], "R28-2");
    EXPECT_EQ(rows[2][31], "R28-3");
    // Names of rows that follow each other all move.
    EXPECT_EQ((std::vector<std::string>{rows[3][1], rows[3][31], rows[4][1], rows[4][31]}),
              (std::vector<std::string>{"", "DEFGHIJK", "", "Z       "}));
}

// A name left in the old column of a database that already has the column's index (a list
// written there by an older program after the last start) is found through the index and
// moved at the next start; names beginning with a blank and empty ones stay.
TEST_P(AppStartSteps, OldNamesAreFoundThroughTheIndexAtALaterStart)
{
    ASSERT_TRUE(Start());
    Stop();
    EXPECT_EQ(Query(Db(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'WDL_Hlavicka' "
                          "AND sql LIKE '%(Nazov)%'")
                  .size(),
              1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Riadok28, Typ) VALUES (1, ' OLD', 'R1', ' '), "
                           "(2, '', 'R2', ' '), (3, 'ABC', 'R3', ' '), (4, char(9) || 'X', 'R4', ' '), "
                           "(5, 'Čo', 'R5', ' ')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Query(Db(), "SELECT ID_File, Nazov, Riadok28 FROM WDL_Hlavicka ORDER BY ID_File"),
              (std::vector<std::vector<std::string>>{{"1", " OLD", "R1"},
                                                     {"2", "", "R2"},
                                                     {"3", "", "ABC     "},
                                                     {"4", "", "\tX      "},
                                                     {"5", "", "Čo      "}}));
}

TEST_F(AppStart, PendingSettingsFileIsTakenOverWithThePasswordOnlyInTheProtectedStore)
{
    std::ofstream(dev.path("WDL_CE/WDL.ini"))
        << "[Modem]\nCislo=0905 123 456\n\n   \n[Internet]\nheslo=\"Tajne=Heslo9\"\nMeno=jano\n"
           "[Akosti]\nAkost1=1\nAkost2=\"2A\"\n";
    ASSERT_TRUE(Start());

    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/WDL.ini")));
    EXPECT_EQ(settings::GetModemNumber(), CString(L"0905 123 456"));
    EXPECT_EQ(settings::GetFtpUser(), CString(L"jano"));
    EXPECT_EQ(settings::GetFtpPassword(), CString(L"Tajne=Heslo9"));
    EXPECT_EQ(CString(QualityCodes[0]).TrimRight(), CString(L"1"));
    EXPECT_EQ(CString(QualityCodes[1]).TrimRight(), CString(L"2A"));
    EXPECT_EQ(CString(QualityCodes[2]), CString(L"   "));
    std::vector<CString> keys;
    for (POSITION p = theApp.m_IniKeys.GetHeadPosition(); p;)
        keys.push_back(theApp.m_IniKeys.GetNext(p));
    EXPECT_EQ(keys, (std::vector<CString>{L"[Modem]", L"Cislo", L"   ", L"[Internet]", L"heslo", L"Meno", L"[Akosti]",
                                          L"Akost1", L"Akost2"}));
    // Never in the registry in clear.
    std::ifstream reg(dev.path("registry.db"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(reg)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Tajne=Heslo9"), std::string::npos);
}

TEST_P(AppStartSteps, SecondInstanceShowsTheMessageAndChangesNothing)
{
    MakeShellKey(1, L"\\Windows\\calc.exe", 3);
    MakeShellKey(6, L"\\Windows\\other.exe", 4);
    std::ofstream(dev.path("WDL_CE/WDL.ini")) << "[Firma]\nFirma1=X\n";
    HANDLE running = CreateMutexW(nullptr, TRUE, L"WDL_CE");
    ASSERT_NE(running, nullptr);
    ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    uint64_t before = platform::RegistryGeneration();

    EXPECT_FALSE(Start());
    EXPECT_EQ(platform::LastMessageBoxText(), CString(L"The application runs already!"));
    EXPECT_EQ(platform::LastMessageBoxCaption(), CString(L"Info"));
    Stop();

    EXPECT_EQ(platform::RegistryGeneration(), before);
    EXPECT_EQ(ShellKeyValue(1, L""), CString(L"\\Windows\\calc.exe"));
    EXPECT_TRUE(platform::AppsRunAtEvent(11).empty());
    EXPECT_FALSE(fs::exists(Db()));
    EXPECT_TRUE(fs::exists(dev.path("WDL_CE/WDL.ini")));
    EXPECT_FALSE(platform::FindWindowClass(L"WCE_clsWDL_CE").has_value());
    CloseHandle(running);
}

TEST_P(AppStartSteps, MalformedVolumeTableStopsTheStartWithItsMessage)
{
    std::string data = dev.path("data");
    fs::create_directories(data);
    for (auto& e : fs::directory_iterator(WDL_DATA_DIR))
        fs::copy_file(e.path(), data + "/" + e.path().filename().string());
    std::ofstream(data + "/VolumeTableTP.csv", std::ios::trunc) << "TP;20;x\n1;2\n";
    setenv("WDL_DATA_DIR", data.c_str(), 1);

    EXPECT_FALSE(Start());
    unsetenv("WDL_DATA_DIR");
    EXPECT_NE(platform::LastMessageBoxText().Find(L"VolumeTableTP.csv"), -1) << platform::LastMessageBoxText().ToUtf8();
    EXPECT_FALSE(fs::exists(Db()));
    EXPECT_TRUE(platform::AppsRunAtEvent(11).empty());
}

// The program's own start runs parts of the start on threads beside the window system (the
// tables, the runtime registration, the fonts): by the time its main screen is up, each is
// done and its writes are on disk, and the screen stands.
TEST_F(AppStart, TheProgramsOwnStartHasItsWritesOnDiskWhenItsMainScreenIsUp)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WDL_DEVICE_ROOT", QString::fromStdString(dev.root()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("WDL_SLEEP_SCALE", "0");
    p.setProcessEnvironment(env);
    p.start(WDL_BIN_DIR "/WDL_CE", QStringList());
    ASSERT_TRUE(p.waitForStarted(10000));
    // Its requests are taken once the main screen has been shown.
    ASSERT_TRUE(PumpUntil([] { return platform::FindWindowClass(L"WCE_clsWDL_CE").has_value(); }, 60000));
    p.kill(); // SIGKILL: nothing of its end is written
    ASSERT_TRUE(p.waitForFinished(10000));

    wchar_t clsid[64] = {};
    LONG cb = sizeof(clsid);
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, L"ADOCE.Connection.3.1\\CLSID", clsid, &cb), ERROR_SUCCESS);
    EXPECT_EQ(CString(clsid), CString(L"{7727312D-B4AF-437b-9758-869ECE73A574}"));
    EXPECT_EQ(platform::AppsRunAtEvent(11), std::vector<CString>{CString(kSlavePath)});
    EXPECT_EQ(platform::AppsRunAtEvent(5), std::vector<CString>{CString(kSlavePath)});
    EXPECT_EQ(Tables(Db()).size(), 5u);
}

TEST_F(AppStart, RegisteredMessageNumberAgreesBetweenWindowLayerAndRequests)
{
    for (LPCWSTR name : {L"WM_VELL_MESSAGE", L"wm_vell_message", L"TaskbarCreated"})
        EXPECT_EQ(RegisterWindowMessageW(name), platform::RegisteredMessageNumber(name)) << CString(name).ToUtf8();
}

} // namespace
