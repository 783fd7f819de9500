// DAT transfer files: export against hand-written golden files, import of both
// layouts, the round trip, and the mended faults.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <cstring>
#include <functional>
#include <set>
#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include "CodePage.h"
#include "DatFile.h"
#include "FifoGuard.h"
#include "Registry.h"
#include "Schema.h"
#include "TestDevice.h"
#include "VellADOCEApp.h"

extern char** environ;

namespace fs = std::filesystem;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

namespace {

const std::string kFixtures = std::string(WDL_TEST_SOURCE_DIR) + "/wdl_ce_dat/fixtures";

std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

CVellDBDataset* const kStored[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo};

class DatTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
        fs::create_directories(dev.path("WDL_CE/Import"));
        fs::create_directories(dev.path("WDL_CE/Export"));
        for (CVellDBDataset* ds : kStored)
            ds->Reset(CString()); // creates the tables
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform", L"DeviceId", L"7712345678");
        ui.messageBox = [this](const CString& t) { boxes.push_back(t.ToUtf8()); };
        ui.warning = [this](const CString& a, const CString& b, const CString& c) {
            warnings.push_back(a.ToUtf8() + "|" + b.ToUtf8() + "|" + c.ToUtf8());
        };
        ui.status = [this](const CString& t) { status.push_back(t.ToUtf8()); };
        ui.waitCursor = [this](bool on) { cursor.push_back(on); };
    }

    void TearDown() override
    {
        for (CVellDBDataset* ds : kStored) {
            ds->ClearFields();
            ds->Connect(); // lets go of this test's database file
        }
        g_DBPath = L"";
    }

    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }

    void Exec(const std::string& sql)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &h), SQLITE_OK);
        char* err = nullptr;
        int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
        std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    Rows Query(const std::string& sql)
    {
        Rows out;
        sqlite3* h = nullptr;
        sqlite3_open_v2(Db().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                r.push_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            out.push_back(r);
        }
        sqlite3_finalize(st);
        sqlite3_close_v2(h);
        return out;
    }

    std::map<std::string, std::string> Prenos()
    {
        std::map<std::string, std::string> m;
        for (const Row& r : Query("SELECT ID_File, Prenos FROM WDL_Hlavicka"))
            m[r[0]] = r[1];
        return m;
    }

    void AddList(int id, const std::string& name, int prenos = 1, const std::string& datum = "01.02.2024")
    {
        Exec("INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) VALUES (" + std::to_string(id) + ", '" +
             datum + "', " + std::to_string(prenos) + ", '" + name + "', ' ')");
    }

    std::vector<std::string> RootDatFiles()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dev.root())) {
            std::string n = e.path().filename().string(), lower = n;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (e.is_regular_file() && lower.size() > 4 && lower.substr(lower.size() - 4) == ".dat")
                names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs the import child (a start, then one import request); with stopAt it is killed at
    // that moment. "killed", "ended" or "failed".
    std::string RunImportChild(const char* stopAt)
    {
        const std::string child = std::string(WDL_BIN_DIR) + "/dat_import_child";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "WDL_STOP_AT=", 12) != 0)
                env.emplace_back(*e);
        if (stopAt)
            env.push_back(std::string("WDL_STOP_AT=") + stopAt);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(child.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        if (WIFSTOPPED(status)) { // at the moment asked for: killed there
            ::kill(pid, SIGKILL);
            EXPECT_EQ(::waitpid(pid, &status, 0), pid);
            return "killed";
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "ended" : "failed";
    }

    void ClearLists()
    {
        Exec("DELETE FROM WDL_Hlavicka; DELETE FROM WDL_Vyrezy; DELETE FROM WDL_Rovnacka; DELETE FROM WDL_Tyce;"
             "DELETE FROM WDL_Rezivo;");
    }

    // The pieces of all lists: count, smallest and largest ID_File.
    Rows Pieces()
    {
        return Query("SELECT count(*), min(ID_File), max(ID_File) FROM "
                     "(SELECT ID_File FROM WDL_Vyrezy UNION ALL SELECT ID_File FROM WDL_Rovnacka UNION ALL "
                     "SELECT ID_File FROM WDL_Tyce UNION ALL SELECT ID_File FROM WDL_Rezivo)");
    }

    std::vector<std::string> ImportFolder()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dev.path("WDL_CE/Import")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestDevice dev;
    DatFile::DatFileUi ui;
    std::vector<std::string> boxes, warnings, status;
    std::vector<bool> cursor;
};

// A golden file (UTF-8, LF) as the bytes the device writes: code page 1250, CR LF.
std::string Golden(const std::string& name)
{
    std::string text = ReadBytes(kFixtures + "/expected/" + name + ".txt"), crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return platform::ToCodePage(CString::FromUtf8(crlf), 1250);
}

} // namespace

TEST_F(DatTest, ExportWritesEveryMarkedListByteForByte)
{
    Exec(ReadBytes(kFixtures + "/lists.sql"));
    WriteBytes(dev.path("OLD.dat"), "stale");
    WriteBytes(dev.path("old2.DAT"), "stale");
    WriteBytes(dev.path("keep.txt"), "kept");
    const auto before = Prenos();

    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);

    const std::vector<std::string> expected = {"AB.DAT", "MIX.DAT", "REZIVO.DAT", "SKLAD.DAT", "TYCE.DAT"};
    EXPECT_EQ(RootDatFiles(), expected); // stale files gone, unmarked lists not written
    for (const std::string& name : expected)
        EXPECT_EQ(ReadBytes(dev.path(name)), Golden(name)) << name;
    // 8-bit Slovak letters and CR LF, whatever the conversion helper does.
    EXPECT_NE(ReadBytes(dev.path("AB.DAT")).find("0BOdberate\xBE"), std::string::npos);
    EXPECT_EQ(ReadBytes(dev.path("AB.DAT")).substr(41, 2), "\r\n");

    EXPECT_TRUE(fs::exists(dev.path("keep.txt")));
    EXPECT_TRUE(r.markerWritten);
    EXPECT_EQ(fs::file_size(dev.path("WDL_CE/Export/export.tmp")), 0u);
    EXPECT_EQ(r.currentFileId, 5);
    EXPECT_EQ(r.written, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(status, (std::vector<std::string>{"Pripravujem prenos...", ""}));
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(Prenos(), before); // the export never changes the transfer state

    DatFile::MarkTransferred();
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{
                            {"1", "2"}, {"2", "2"}, {"3", "2"}, {"4", "2"}, {"5", "2"}, {"6", "0"}, {"7", "9"}, {"8", "2"}}));
}

TEST_F(DatTest, ExportWithNothingMarkedStillClearsTheRootAndWritesTheMarker)
{
    AddList(1, "A", 0);
    WriteBytes(dev.path("X.dat"), "stale");
    DatFile::ExportResult r = DatFile::ExportDatFiles(7, ui);
    EXPECT_TRUE(RootDatFiles().empty());
    EXPECT_TRUE(fs::exists(dev.path("WDL_CE/Export/export.tmp")));
    EXPECT_EQ(r.currentFileId, 7);
}

TEST_F(DatTest, MissingExportFolderIsReportedAndTheFilesStay)
{
    AddList(1, "A");
    fs::remove_all(dev.path("WDL_CE/Export"));
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_FALSE(r.markerWritten);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Datei kann nicht erzeugt werden!"}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"A.DAT"}));
}

TEST_F(DatTest, ExportedListsImportBackColumnByColumn)
{
    Exec(ReadBytes(kFixtures + "/lists.sql"));
    DatFile::ExportResult ex = DatFile::ExportDatFiles(-1, ui);
    for (const std::string& n : RootDatFiles())
        fs::copy_file(dev.path(n), dev.path("WDL_CE/Import/" + n));

    DatFile::ImportResult im = DatFile::ImportDatFiles(-1, ui);
    // Files come in name order: AB, MIX, REZIVO, SKLAD, TYCE.
    const std::map<int, int> source = {{9, 1}, {10, 5}, {11, 4}, {12, 2}, {13, 3}};
    EXPECT_EQ(im.created, (std::vector<long>{9, 10, 11, 12, 13}));
    EXPECT_EQ(im.currentFileId, 13);
    EXPECT_TRUE(fs::is_empty(dev.path("WDL_CE/Import")));
    EXPECT_TRUE(warnings.empty());

    std::string riadky;
    for (int i = 1; i <= 32; ++i)
        if (i != 28)
            riadky += ", rtrim(Riadok" + std::to_string(i) + ")";
    for (auto [id, src] : source) {
        SCOPED_TRACE("list " + std::to_string(src));
        const std::string hdr = riadky + " FROM WDL_Hlavicka WHERE ID_File = ";
        // An empty date and type come back as the blanks the file holds.
        EXPECT_EQ(Query("SELECT Datum, Typ" + hdr + std::to_string(id)),
                  Query("SELECT CASE Datum WHEN '' THEN '  .  .20  ' ELSE Datum END, CASE Typ WHEN '' THEN ' ' ELSE Typ END" +
                        hdr + std::to_string(src)));
        Rows h = Query("SELECT rtrim(Riadok28), Prenos, Text1, M3 FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(id));
        Rows s = Query("SELECT rtrim(Riadok28) FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(src));
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0], (Row{s[0][0], "0", "", "0"}));

        // Pieces in file order; ID counts across the kinds from 0.
        const std::string common = "Cislo, rtrim(Drevina), rtrim(Sortiment), CisSort, rtrim(Akost), Kubatura, [Cast], rtrim(Poznamka)";
        struct Kind {
            std::string table, columns, vyber, dropped, empty;
        };
        const Kind kinds[] = {
            {"WDL_Vyrezy", "rtrim(Druh), rtrim(HrSt), Dlzka, Priemer, rtrim(Odkor), Pocet", "Vyber", "Zrazka || Znak || Cena", "00"},
            {"WDL_Rovnacka", "Faktor, Pm, rtrim(Odkor)", "0", "Dlzka || Sirka || Vyska || Pocet || Znak || Cena", "00000"},
            {"WDL_Tyce", "Faktor, Pocet", "Vyber", "Odkor || Znak || Cena", "0"},
            {"WDL_Rezivo", "Faktor, Dlzka, Hrubka, Sirka, Pocet", "Vyber", "Znak || Cena", "0"},
        };
        // SortMerg: the assortment in two columns and its number right-aligned in three, blank when 0.
        const std::string sortMerg =
            "substr(Sortiment || '  ', 1, 2) || (CASE WHEN CisSort = 0 THEN '   ' ELSE substr('   ' || CisSort, -3, 3) END)";
        int nextId = 0;
        for (const Kind& k : kinds) {
            const std::string sel = "SELECT " + common + ", " + k.columns + ", ";
            Rows got = Query(sel + "Vyber, SortMerg, " + k.dropped + ", ID FROM " + k.table + " WHERE ID_File = " +
                             std::to_string(id) + " ORDER BY ID");
            Rows want = Query(sel + k.vyber + ", " + sortMerg + " FROM " + k.table + " WHERE ID_File = " +
                              std::to_string(src) + " ORDER BY ID");
            ASSERT_EQ(got.size(), want.size()) << k.table;
            for (size_t i = 0; i < got.size(); ++i) {
                Row head(got[i].begin(), got[i].end() - 2);
                EXPECT_EQ(head, want[i]) << k.table << " row " << i;
                EXPECT_EQ(got[i][head.size()], k.empty) << k.table << ": columns the file does not carry start empty";
                EXPECT_EQ(got[i][head.size() + 1], std::to_string(nextId++)) << k.table;
            }
        }
    }
    EXPECT_EQ(ex.written.size(), 5u);
}

TEST_F(DatTest, ImportReadsTheOldAndTheCurrentLayout)
{
    fs::copy_file(kFixtures + "/import/old_crlf.dat", dev.path("WDL_CE/Import/old_crlf.dat"));
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/CURRENT_LF.DAT"));
    WriteBytes(dev.path("WDL_CE/Import/notes.txt"), "not a list");
    // Row buffers left over from earlier work must not leak into imported pieces.
    theVyrezy.Field(L"Vyber")->SetLValue(1);
    theVyrezy.Field(L"Zrazka")->SetLValue(55);
    theVyrezy.Field(L"Znak")->SetBstrValue(L"x");
    theRovnacka.Field(L"Vyska")->SetLValue(150);
    theTyce.Field(L"Odkor")->SetBstrValue(L"K");

    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);

    // An empty header table starts at 1 (0 is the stock list); "CURRENT_LF.DAT" sorts first.
    EXPECT_EQ(r.created, (std::vector<long>{1, 2}));
    EXPECT_EQ(r.currentFileId, 2);
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/Import/old_crlf.dat")));
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/Import/CURRENT_LF.DAT")));
    EXPECT_TRUE(fs::exists(dev.path("WDL_CE/Import/notes.txt")));

    const std::string b20(20, ' ');
    EXPECT_EQ(Query("SELECT Riadok28, Datum, Riadok1, Riadok26, Riadok27, Riadok30, Riadok32, Typ, Prenos "
                    "FROM WDL_Hlavicka WHERE ID_File = 1"),
              (Rows{{"DLHYNAZO", "07.08.2021", "Prvý riadok         ", "Riadok 26           ", "Riadok 27           ",
                     "R30                 ", "R32                 ", "C", "0"}}));
    EXPECT_EQ(Query("SELECT Riadok28, Datum, Riadok1, Riadok2, Riadok3, Riadok29, Typ FROM WDL_Hlavicka WHERE ID_File = 2"),
              (Rows{{"LES", "24.12.2019", "Hájovňa Brezno      ", "Riadok dva          ", "Riadok tri          ",
                     "Riadok 29           ", " "}}));

    // Current layout: every kind with its Vyber (stacked wood from column 61).
    EXPECT_EQ(Query("SELECT ID, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, Priemer, Odkor, Kubatura, [Cast], "
                    "Poznamka, Pocet, Vyber, SortMerg, Zrazka, Znak FROM WDL_Vyrezy WHERE ID_File = 1"),
              (Rows{{"0", "123456", "SM", "V1", "12", "3A ", "K", "2a", "450", "34", "K1", "41", "1",
                     "nový                 ", "1", "1", "V1 12", "0", ""}}));
    EXPECT_EQ(Query("SELECT ID, Cislo, Faktor, Pm, Kubatura, [Cast], Vyber, Vyska FROM WDL_Rovnacka WHERE ID_File = 1"),
              (Rows{{"1", "17", "70", "1234", "864", "2", "1", "0"}}));
    EXPECT_EQ(Query("SELECT ID, Cislo, Pocet, Faktor, Kubatura, Poznamka, Vyber, Odkor FROM WDL_Tyce WHERE ID_File = 1"),
              (Rows{{"2", "5", "40", "25", "1000", "tyče                 ", "1", ""}}));
    EXPECT_EQ(Query("SELECT ID, Cislo, Faktor, Dlzka, Hrubka, Sirka, Kubatura, [Cast], Pocet, Vyber, SortMerg "
                    "FROM WDL_Rezivo WHERE ID_File = 1"),
              (Rows{{"3", "1001", "100", "45", "50", "150", "2345", "1", "10", "1", "R1100"}}));

    // Old layout: five-digit numbers, fields one column to the left, no Vyber; "2N" is a
    // log; a bare "2Q" line reads as blanks.
    EXPECT_EQ(Query("SELECT ID, Cislo, Drevina, Sortiment, CisSort, Akost, Druh, HrSt, Dlzka, Priemer, Odkor, Kubatura, [Cast], "
                    "Poznamka, Pocet, Vyber, SortMerg, Zrazka, Znak FROM WDL_Vyrezy WHERE ID_File = 2 ORDER BY ID"),
              (Rows{{"0", "12345", "SM", "V1", "12", "3A ", "K", "2a", "450", "34", "K1", "41", "1",
                     "starý formát         ", "2", "0", "V1 12", "0", ""},
                    {"1", "678", "BK", "V2", "0", "I  ", "P", "3b", "1250", "120", "  ", "150", "0", std::string(21, ' '),
                     "17", "0", "V2   ", "0", ""}}));
    EXPECT_EQ(Query("SELECT ID, Cislo, Drevina, Sortiment, CisSort, Faktor, Pm, Kubatura, [Cast], Poznamka, Vyber "
                    "FROM WDL_Rovnacka WHERE ID_File = 2"),
              (Rows{{"2", "17", "BK", "PV", "3", "70", "1234", "864", "2", "kôra                 ", "0"}}));
    EXPECT_EQ(Query("SELECT ID, Cislo, Drevina, Pocet, Kubatura, SortMerg FROM WDL_Tyce WHERE ID_File = 2"),
              (Rows{{"3", "0", "  ", "0", "0", "     "}}));
}

TEST_F(DatTest, ImportVersionBoundsPickTheNameAndTheLayout)
{
    // Below 1.19 the old layout (Cislo in 3-7); below 4.10 the name from columns 2-11.
    struct Case {
        const char* version;
        const char* name;
        const char* cislo;
    } cases[] = {
        {"1.18", "ABCDEFGHIJ", "12345"}, {"1.19", "ABCDEFGHIJ", "123456"},
        {"4.09", "ABCDEFGHIJ", "123456"}, {"4.10", "ABCDEFGH", "123456"},
    };
    for (const Case& c : cases) {
        WriteBytes(dev.path("WDL_CE/Import/v.dat"),
                   std::string("ADABCDEFGHIJ.DAT000001WDL_CE       V   ") + c.version + "\r\n2Q 123456SM\r\n");
        DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
        ASSERT_EQ(r.created.size(), 1u) << c.version;
        const std::string id = std::to_string(r.created[0]);
        EXPECT_EQ(Query("SELECT Riadok28 FROM WDL_Hlavicka WHERE ID_File = " + id), (Rows{{c.name}})) << c.version;
        EXPECT_EQ(Query("SELECT Cislo FROM WDL_Tyce WHERE ID_File = " + id), (Rows{{c.cislo}})) << c.version;
    }
}

TEST_F(DatTest, ImportNumbersListsAfterTheLastOne)
{
    AddList(0, "Zasobnik  ", 0);
    AddList(4, "X", 2);
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/a.dat"));
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/b.Dat"));
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
    EXPECT_EQ(r.created, (std::vector<long>{5, 6}));
    EXPECT_EQ(Query("SELECT ID_File, group_concat(ID) FROM WDL_Vyrezy GROUP BY ID_File"), (Rows{{"5", "0"}, {"6", "0"}}));
}

TEST_F(DatTest, ImportWithoutFilesChangesNothing)
{
    DatFile::ImportResult r = DatFile::ImportDatFiles(3, ui);
    EXPECT_EQ(r.currentFileId, 3);
    EXPECT_TRUE(Query("SELECT * FROM WDL_Hlavicka").empty());
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}

TEST_F(DatTest, UnwritableFileLeavesItsListMarked)
{
    AddList(1, "OK");
    AddList(2, "BAD");
    WriteBytes(dev.path("OLD.DAT"), std::string(3000, 'o')); // its space goes to a new file
    fs::create_directories(dev.path("BAD.DAT")); // a folder where the file should go
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Could not create the file!"}));
    EXPECT_EQ(r.written, (std::vector<long>{1}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"OK.DAT"}));
    EXPECT_EQ(ReadBytes(dev.path("OK.DAT")).substr(0, 8), "ADOK.DAT");
    EXPECT_EQ(ReadBytes(dev.path("OK.DAT")).find("oooo"), std::string::npos); // nothing of the old file
    for (const auto& e : fs::directory_iterator(dev.root())) // no half file, nothing set aside left
        EXPECT_EQ(e.path().filename().string().find("wdltmp"), std::string::npos) << e.path();
    DatFile::MarkTransferred();
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "2"}, {"2", "1"}}));
}

// Request 4 marks the lists while their files are written and commits once all are on
// disk; whatever goes wrong, it must end as the export and then the marks in turn end:
// the same files, boxes, warnings and marks.
TEST_F(DatTest, ExportWithItsMarksEndsAsTheExportAndThenTheMarks)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"all well", [] {}},
        {"a file that cannot be written", [&] { fs::create_directories(dev.path("BAD.DAT")); }},
        {"a row that cannot be saved",
         [&] { Exec("CREATE TRIGGER refuse BEFORE UPDATE ON WDL_Hlavicka WHEN OLD.ID_File = 3 BEGIN SELECT RAISE(ABORT, 'no'); END;"); }},
        {"no marker", [&] { fs::remove_all(dev.path("WDL_CE/Export")); }},
        {"nothing marked", [&] { Exec("UPDATE WDL_Hlavicka SET Prenos = 0"); }},
    };
    struct Outcome {
        std::vector<std::string> boxes, warnings, files;
        std::map<std::string, std::string> prenos;
        std::vector<long> written, skipped;
        long current = 0;
        bool marker = false;
        bool operator==(const Outcome&) const = default;
    };
    auto run = [&](const Case& c, bool together) {
        Exec("DROP TRIGGER IF EXISTS refuse; DELETE FROM WDL_Hlavicka; DELETE FROM WDL_Vyrezy;");
        for (const auto& e : fs::directory_iterator(dev.root()))
            if (e.path().filename() != "WDL_CE")
                fs::remove_all(e.path());
        fs::create_directories(dev.path("WDL_CE/Export"));
        fs::remove(dev.path("WDL_CE/Export/export.tmp"));
        WriteBytes(dev.path("OLD.DAT"), std::string(3000, 'o'));
        AddList(1, "JEDEN");
        AddList(2, "DVA", 0);
        AddList(3, "TRI");
        AddList(4, "BAD");
        Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Dlzka, Kubatura) VALUES (0, 1, 5, 'SM', 450, 37), "
             "(0, 3, 6, 'BK', 300, 12), (1, 3, 7, 'DB', 310, 13)");
        c.setUp();
        boxes.clear();
        warnings.clear();
        DatFile::ExportResult r;
        if (together) {
            r = DatFile::ExportAndMarkTransferred(-1, ui);
        } else {
            r = DatFile::ExportDatFiles(-1, ui);
            DatFile::MarkTransferred(ui);
        }
        Outcome o{boxes, warnings, {}, Prenos(), r.written, r.skipped, r.currentFileId,
                  fs::exists(dev.path("WDL_CE/Export/export.tmp"))};
        for (const std::string& name : RootDatFiles())
            o.files.push_back(name + ":" + ReadBytes(dev.path(name)));
        return o;
    };
    for (const Case& c : cases) {
        const Outcome inTurn = run(c, false), together = run(c, true);
        EXPECT_TRUE(inTurn == together) << c.what;
        EXPECT_EQ(together.boxes, inTurn.boxes) << c.what;
        EXPECT_EQ(together.warnings, inTurn.warnings) << c.what;
        EXPECT_EQ(together.prenos, inTurn.prenos) << c.what;
        for (const auto& e : fs::directory_iterator(dev.root())) // nothing half written or set aside is left
            EXPECT_EQ(e.path().filename().string().find("wdltmp"), std::string::npos) << c.what << e.path();
    }
    // The cases do what they say.
    EXPECT_EQ(run(cases[0], true).prenos, (std::map<std::string, std::string>{{"1", "2"}, {"2", "0"}, {"3", "2"}, {"4", "2"}}));
    Outcome bad = run(cases[1], true);
    EXPECT_EQ(bad.boxes, (std::vector<std::string>{"Could not create the file!"}));
    EXPECT_EQ(bad.prenos, (std::map<std::string, std::string>{{"1", "2"}, {"2", "0"}, {"3", "2"}, {"4", "1"}}));
    Outcome refused = run(cases[2], true);
    EXPECT_EQ(refused.warnings, (std::vector<std::string>{"Zoznam TRI|sa nedá označiť|ako prenesený!"}));
    EXPECT_EQ(refused.prenos, (std::map<std::string, std::string>{{"1", "2"}, {"2", "0"}, {"3", "1"}, {"4", "2"}}));
    Outcome noMarker = run(cases[3], true);
    EXPECT_EQ(noMarker.boxes, (std::vector<std::string>{"Datei kann nicht erzeugt werden!"}));
    EXPECT_FALSE(noMarker.marker);
    EXPECT_EQ(noMarker.prenos, (std::map<std::string, std::string>{{"1", "2"}, {"2", "0"}, {"3", "2"}, {"4", "2"}}));
    EXPECT_TRUE(run(cases[4], true).files.empty());
}

TEST_F(DatTest, ListNamesCannotLeaveTheRootAndAreKeptAsTyped)
{
    AddList(1, "../ESC");
    AddList(2, "a\\b:c");
    AddList(3, "..");
    AddList(4, "x\"y*?");
    fs::create_directories(dev.path("sub"));
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written.size(), 4u);
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{".._ESC.DAT", "_.DAT", "a_b_c.DAT", "x_y__.DAT"}));
    EXPECT_TRUE(fs::is_empty(dev.path("sub")));
    for (const auto& e : fs::directory_iterator(fs::path(dev.root()).parent_path()))
        EXPECT_NE(e.path().extension(), ".DAT") << e.path();
    EXPECT_EQ(ReadBytes(dev.path("a_b_c.DAT")).substr(0, 16), "ADa_b_c.DAT     ");
    EXPECT_EQ(Query("SELECT Riadok28 FROM WDL_Hlavicka ORDER BY ID_File"), (Rows{{"../ESC"}, {"a\\b:c"}, {".."}, {"x\"y*?"}}));
}

TEST_F(DatTest, SecondListOfTheSameNameIsReportedAndStaysMarked)
{
    AddList(1, "DUP", 1, "01.01.2024");
    AddList(2, "dup", 1, "02.02.2024");
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written, (std::vector<long>{1}));
    EXPECT_EQ(r.skipped, (std::vector<long>{2}));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Zoznam dup|má rovnaký názov ako iný|a nebol prenesený!"}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"DUP.DAT"}));
    EXPECT_NE(ReadBytes(dev.path("DUP.DAT")).find("0A01.01.24"), std::string::npos);
    DatFile::MarkTransferred();
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "2"}, {"2", "1"}}));
}

TEST_F(DatTest, NamesThatNameTheSameFileAreCaughtWhateverTheLocale)
{
    // Pairs the file layer takes for one file: case beyond ASCII, the long s that folds
    // to "s", characters that the safe file name turns into the same "_".
    const std::pair<std::string, std::string> pairs[] = {
        {"\xC4\x8C" "ierny", "\xC4\x8D" "ierny"}, // Čierny, čierny
        {"\xC5\xBD" "ILINA", "\xC5\xBE" "ilina"}, // ŽILINA, žilina
        {"\xC5\xBF" "klad", "Sklad"},              // ſklad
        {"a/b", "A:B"},
        {"\xED\xA0\x80", "\xED\xB0\x80"},           // stored as no valid UTF-8 (encoded surrogates)
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first + " / " + second);
        Exec("DELETE FROM WDL_Hlavicka");
        for (const std::string& name : RootDatFiles())
            fs::remove(dev.path(name));
        warnings.clear();
        AddList(1, first, 1, "01.01.2024");
        AddList(2, second, 1, "02.02.2024");
        DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
        EXPECT_EQ(r.written, (std::vector<long>{1}));
        EXPECT_EQ(r.skipped, (std::vector<long>{2}));
        EXPECT_EQ(warnings.size(), 1u);
        ASSERT_EQ(RootDatFiles().size(), 1u);
        EXPECT_NE(ReadBytes(dev.path(RootDatFiles()[0])).find("0A01.01.24"), std::string::npos);
        DatFile::MarkTransferred();
        EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "2"}, {"2", "1"}}));
    }
}

TEST_F(DatTest, LockedDatabaseWritesNothingAndSaysSo)
{
    AddList(1, "LES");
    Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo) VALUES (0, 1, 7)");
    WriteBytes(dev.path("OLD.DAT"), "stale");
    // Another program holds the database while the export reads.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.currentFileId, -1);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Databáza sa nedá prečítať!|Zoznamy neboli prenesené!|"}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"OLD.DAT"}));
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/Export/export.tmp")));
    EXPECT_FALSE(DatFile::MarkTransferred(ui));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "1"}}));

    // Written, but the marking cannot be saved: the list stays marked and it is said.
    warnings.clear();
    r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written, (std::vector<long>{1}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"LES.DAT"}));
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON WDL_Hlavicka BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    EXPECT_FALSE(DatFile::MarkTransferred(ui));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Zoznam LES|sa nedá označiť|ako prenesený!"}));
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "1"}}));
    sqlite3_close(other);
}

TEST_F(DatTest, ExportReplacesAFileWholeAndLeavesNoTemporaryFile)
{
    AddList(1, "LES");
    WriteBytes(dev.path("LES.DAT"), std::string(5000, 'x'));
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written, (std::vector<long>{1}));
    EXPECT_EQ(ReadBytes(dev.path("LES.DAT")).substr(0, 8), "ADLES.DA");
    for (const auto& e : fs::directory_iterator(dev.root()))
        EXPECT_EQ(e.path().filename().string().find("wdltmp"), std::string::npos) << e.path();
}

// Killed anywhere on its way, an export leaves every DAT file whole (old or new) and marks
// no list whose file is not whole under its name; the next export takes up what it left.
TEST_F(DatTest, AnExportKilledOnItsWayLeavesWholeFilesAndMarksOnlyListsWithTheirFile)
{
    const int lists = 120, logs = 200;
    std::string sql = "BEGIN;";
    for (int id = 1; id <= lists; ++id) {
        sql += "INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) VALUES (" + std::to_string(id) +
               ", '01.02.2024', 1, 'L" + std::to_string(id) + "', ' ');";
        for (int n = 0; n < logs; ++n)
            sql += "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Dlzka, Kubatura, Poznamka) VALUES (" +
                   std::to_string(n) + ", " + std::to_string(id) + ", " + std::to_string(id * 1000 + n) +
                   ", 'SM', 450, 37, 'kus');";
    }
    Exec(sql + "COMMIT;");
    // The whole files, from an export here; they stay in the root as the last export's.
    ASSERT_EQ(DatFile::ExportDatFiles(-1, ui).written.size(), size_t(lists));
    std::map<std::string, std::string> whole;
    for (const std::string& name : RootDatFiles())
        whole[name] = ReadBytes(dev.path(name));
    ASSERT_EQ(whole.size(), size_t(lists));

    auto leftovers = [&] {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dev.root()))
            n += e.path().filename().string().find("wdltmp") != std::string::npos;
        return n;
    };
    auto check = [&] {
        for (const std::string& name : RootDatFiles())
            EXPECT_EQ(ReadBytes(dev.path(name)), whole[name]) << name;
        std::set<std::string> present;
        for (const std::string& name : RootDatFiles())
            present.insert(name);
        for (const Row& r : Query("SELECT Riadok28, Prenos FROM WDL_Hlavicka"))
            if (r[1] == "2")
                EXPECT_TRUE(present.count(r[0] + ".DAT")) << r[0] << " marked without its file";
    };
    // Killed when the old files are set aside and no new one has its name yet (the files
    // are being written and synced), and when some have (the names are being given).
    const std::function<bool()> when[] = {
        [&] { return RootDatFiles().empty() && leftovers() > 0; },
        [&] { return leftovers() > 0 && RootDatFiles().size() > 0 && RootDatFiles().size() < size_t(lists); },
    };
    const std::string child = std::string(WDL_BIN_DIR) + "/dat_export_child";
    for (const auto& moment : when) {
        Exec("UPDATE WDL_Hlavicka SET Prenos = 1");
        char* argv[] = {const_cast<char*>(child.c_str()), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, child.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 200000 && !moment(); ++i)
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true; // too quick to be caught: what it left must hold all the same
                break;
            }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        }
        check();
    }
    // The next export finishes the work and leaves nothing of the killed ones behind.
    Exec("UPDATE WDL_Hlavicka SET Prenos = 1");
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written.size(), size_t(lists));
    EXPECT_TRUE(DatFile::MarkTransferred(ui));
    check();
    EXPECT_EQ(RootDatFiles().size(), size_t(lists));
    EXPECT_EQ(leftovers(), 0u);
}

TEST_F(DatTest, ImportReadsOnlyPlainFilesOfTheImportFolder)
{
    const std::string outside = dev.root() + "-outside.dat";
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", outside, fs::copy_options::overwrite_existing);
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/good.dat"));
    ASSERT_EQ(mkfifo(dev.path("WDL_CE/Import/fifo.dat").c_str(), 0600), 0);
    fs::create_symlink(outside, dev.path("WDL_CE/Import/link.dat"));
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/sub\\x.dat"));
    fs::create_directories(dev.path("WDL_CE/Import/sub"));
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/sub/x.dat"));
    {
        std::ofstream big(dev.path("WDL_CE/Import/big.dat"), std::ios::binary);
        big.seekp((16 << 20) + 1);
        big.put('\n');
    }

    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui); // a FIFO would block here
    EXPECT_EQ(r.created, (std::vector<long>{1}));
    EXPECT_EQ(r.kept.size(), 4u);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{"Súbor big.dat|sa nedá prečítať!|", "Súbor fifo.dat|sa nedá prečítať!|",
                                                  "Súbor link.dat|sa nedá prečítať!|", "Súbor sub\\x.dat|sa nedá prečítať!|"}));
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/Import/good.dat")));
    for (const char* kept : {"fifo.dat", "link.dat", "sub\\x.dat", "big.dat", "sub/x.dat"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dev.path(std::string("WDL_CE/Import/") + kept)))) << kept;
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(Query("SELECT count(*) FROM WDL_Hlavicka"), (Rows{{"1"}}));
    fs::remove(outside);
}

TEST_F(DatTest, ValueTooWideForItsColumnKeepsTheListBack)
{
    AddList(1, "LOG");
    AddList(2, "SAWN");
    AddList(3, "FINE");
    AddList(4, "NOTE");
    Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Priemer) VALUES (0, 1, 1000);"
         "INSERT INTO WDL_Rezivo (ID, ID_File, Kubatura) VALUES (0, 2, 10000);"
         "INSERT INTO WDL_Rezivo (ID, ID_File, Kubatura) VALUES (0, 3, 9999);"
         "INSERT INTO WDL_Tyce (ID, ID_File, Poznamka) VALUES (0, 4, 'twenty-two characters!');");
    DatFile::ExportResult r = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(r.written, (std::vector<long>{3}));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Zoznam LOG|príliš veľká hodnota: Priemer|Zoznam nebol prenesený!",
                                                  "Zoznam SAWN|príliš veľká hodnota: Kubatura|Zoznam nebol prenesený!",
                                                  "Zoznam NOTE|príliš veľká hodnota: Poznamka|Zoznam nebol prenesený!"}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"FINE.DAT"}));
    DatFile::MarkTransferred();
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "1"}, {"2", "1"}, {"3", "2"}, {"4", "1"}}));
}

// A file named in another encoding (no valid UTF-8) is read by the bytes of its name,
// imported and removed like any other.
TEST_F(DatTest, ImportFileNamedInAnotherEncodingIsReadByItsBytes)
{
    const std::string names[] = {"\xff\xfe.dat", "Z\xe1soba.dat", "\xed\xa0\x80.dat"};
    for (const std::string& name : names)
        fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/" + name));
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
    EXPECT_EQ(r.created, (std::vector<long>{1, 2, 3}));
    EXPECT_TRUE(r.kept.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(fs::is_empty(dev.path("WDL_CE/Import")));
    EXPECT_EQ(Query("SELECT count(DISTINCT ID_File) FROM WDL_Vyrezy"), (Rows{{"3"}}));
}

// Any name the file system holds is imported, up to its limit of 255 bytes (letters of
// two bytes, bytes of another encoding), though its taken name could not be that long;
// and the export clears such a file from the root.
TEST_F(DatTest, FilesOfTheLongestNameAreImportedAndClearedByTheExport)
{
    std::string twoByteLetters;
    for (int i = 0; i < 125; ++i)
        twoByteLetters += "\xc5\xbe"; // ž
    const std::string names[] = {std::string(240, 'a') + ".dat", std::string(251, 'b') + ".DAT",
                                 twoByteLetters + "x.dat", std::string(251, '\xe1') + ".Dat"};
    for (const std::string& name : names) {
        ASSERT_LE(name.size(), 255u);
        fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/" + name));
    }
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
    EXPECT_EQ(r.created, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_TRUE(r.kept.empty());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(ImportFolder().empty());
    EXPECT_EQ(Query("SELECT count(DISTINCT ID_File) FROM WDL_Vyrezy"), (Rows{{"4"}}));

    // Such a file in the root goes before an export as any other.
    WriteBytes(dev.path(names[1]), "old");
    Exec("UPDATE WDL_Hlavicka SET Prenos = 1 WHERE ID_File = 1");
    DatFile::ExportResult e = DatFile::ExportDatFiles(-1, ui);
    EXPECT_EQ(e.written, (std::vector<long>{1}));
    EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"DLHYNAZO.DAT"}));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Each line is read as a C string: a zero byte ends its text (the rest is blank, as on a
// short line); every other control byte is a blank, so the columns after it stay where
// they are. No control byte reaches a stored text, nor the DAT file written back.
TEST_F(DatTest, ControlBytesOfAnImportFileReachNoStoredText)
{
    using namespace std::string_literals;
    auto pad = [](std::string s, size_t width) { return s + std::string(width - std::min(width, s.size()), ' '); };
    const std::string file =
        pad("ADCT\x1bRL.DAT", 39) + "4.20\r\n"s +
        "0A07.08.21Prv\x01 riadok\r\n"s +
        "0B"s + pad("A\x1b" "B", 20) + "R3\0 zvy\x03ok\r\n"s +
        "0m\x7f" "30\r\n"s +
        "2M 123456SMV1 123A K2a  4.50 34K1 0.41 1no\x03te\0 za nulou      11\r\n"s +
        "2Q      5SMT1  0    40 0.25 10.00 0ty\tce\x85               1\r\n"s;
    WriteBytes(dev.path("WDL_CE/Import/ctrl.dat"), file);
    platform::SetCodePage(28591); // Latin-1: 0x85 is a control character too
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
    platform::SetCodePage(1250);
    ASSERT_EQ(r.created, (std::vector<long>{1}));

    const std::string b20(20, ' ');
    EXPECT_EQ(Query("SELECT Riadok28, Riadok1, Riadok2, Riadok3, Riadok30 FROM WDL_Hlavicka"),
              (Rows{{"CT RL", pad("Prv  riadok", 20), pad("A B", 20), pad("R3", 20), pad(" 30", 20)}}));
    EXPECT_EQ(Query("SELECT Cislo, Kubatura, Poznamka, Pocet, Vyber FROM WDL_Vyrezy"),
              (Rows{{"123456", "41", pad("no te", 21), "0", "0"}}));
    EXPECT_EQ(Query("SELECT Kubatura, Poznamka, Vyber FROM WDL_Tyce"), (Rows{{"1000", pad("ty ce", 21), "1"}}));
    for (const char* table : {"WDL_Hlavicka", "WDL_Vyrezy", "WDL_Tyce"})
        for (const Row& row : Query(std::string("SELECT * FROM ") + table))
            for (const std::string& value : row)
                EXPECT_EQ(std::count_if(value.begin(), value.end(), [](char c) { return c != 0 && (unsigned char)c < 0x20; }) +
                              std::count(value.begin(), value.end(), '\x7f'),
                          0) << table << ": " << value;

    Exec("UPDATE WDL_Hlavicka SET Prenos = 1");
    DatFile::ExportDatFiles(-1, ui);
    ASSERT_EQ(RootDatFiles(), (std::vector<std::string>{"CT RL.DAT"}));
    std::string written = ReadBytes(dev.path("CT RL.DAT"));
    EXPECT_NE(written.find("\r\n2M 123456SMV1 123A K2a  4.50 34K1 0.41 1no te                          00\r\n"),
              std::string::npos) << written;
    for (size_t at = 0; (at = written.find("\r\n")) != std::string::npos;)
        written.erase(at, 2);
    EXPECT_EQ(std::count_if(written.begin(), written.end(), [](char c) { return (unsigned char)c < 0x20 || c == '\x7f'; }),
              0);
}

// A number's columns are read by the import's rule for numbers (blanks removed, white space
// skipped, then an unsigned number): a control byte ends the number as any other character
// that is no digit, never joins the digits around it.
TEST_F(DatTest, AControlByteEndsANumberOfAnImportLine)
{
    using namespace std::string_literals;
    struct Case {
        std::string cislo, priemer, kubatura; // columns 3-8, 28-30, 33-37
        Row stored;                            // Cislo, Priemer, Kubatura
    } cases[] = {
        {"  1\x01" "2 ", " 34", " 0.41", {"1", "34", "41"}},
        {"123456", "3\x1b" "4", "1\x7f" ".25", {"123456", "3", "1"}},
        {" \x03" "123", "\x02" "34", "0.4\x01" "1", {"0", "0", "4"}},
        {"\t  12", "\r34", "\v0.41", {"12", "34", "41"}}, // white space before a number
    };
    std::string file = "ADCTRL.DAT" + std::string(29, ' ') + "4.20\r\n";
    for (const Case& c : cases) {
        std::string line = "2M" + std::string(71, ' ');
        line.replace(3, 6, c.cislo);
        line.replace(28, 3, c.priemer);
        line.replace(33, 5, c.kubatura);
        file += line + "\r\n";
    }
    WriteBytes(dev.path("WDL_CE/Import/ctrl.dat"), file);
    ASSERT_EQ(DatFile::ImportDatFiles(-1, ui).created, (std::vector<long>{1}));
    Rows expected;
    for (const Case& c : cases)
        expected.push_back(c.stored);
    EXPECT_EQ(Query("SELECT Cislo, Priemer, Kubatura FROM WDL_Vyrezy ORDER BY ID"), expected);
}

TEST_F(DatTest, ImportThatCannotBeSavedKeepsTheFileAndLeavesNoRows)
{
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON WDL_Vyrezy WHEN NEW.Cislo = 666 BEGIN SELECT RAISE(ABORT, 'full'); END;");
    // No version: the old layout, Cislo in columns 3-7.
    const std::string file = "AD" + std::string(14, ' ') + "\r\n"
                             "0A01.02.24Nový zoznam\r\n"
                             "2M      1SM\r\n"
                             "2Q      2SM\r\n"
                             "2M   666SM\r\n";
    WriteBytes(dev.path("WDL_CE/Import/x.dat"), file);
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
    EXPECT_TRUE(r.created.empty());
    EXPECT_EQ(ReadBytes(dev.path("WDL_CE/Import/x.dat")), file);
    for (const char* t : {"WDL_Hlavicka", "WDL_Vyrezy", "WDL_Tyce"})
        EXPECT_EQ(Query(std::string("SELECT count(*) FROM ") + t), (Rows{{"0"}})) << t;
}

// A folder in which no file can be removed while it lives: closed to writing, or, for
// root, whom modes do not stop, immutable. False when neither holds here.
class LockedFolder {
public:
    explicit LockedFolder(const std::string& path) : m_path(path)
    {
        ::chmod(path.c_str(), 0555);
        if (::access(path.c_str(), W_OK) != 0) {
            m_locked = true;
            return;
        }
        m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_locked = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~LockedFolder()
    {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        ::chmod(m_path.c_str(), 0755);
    }
    bool Locked() const { return m_locked; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_locked = false;
};

TEST_F(DatTest, ImportFileThatCannotBeRemovedIsNotReadInAgainAndAgain)
{
    fs::copy_file(kFixtures + "/import/CURRENT_LF.DAT", dev.path("WDL_CE/Import/good.dat"));
    LockedFolder locked(dev.path("WDL_CE/Import"));
    if (!locked.Locked())
        GTEST_SKIP() << "no folder here can be closed to removing files";
    // Every import request finds the file again: it makes no list, says why, and keeps it.
    for (int request = 0; request < 2; ++request) {
        warnings.clear();
        DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
        EXPECT_TRUE(r.created.empty());
        EXPECT_EQ(r.kept, (std::vector<CString>{CString(L"\\WDL_CE\\Import\\good.dat")}));
        EXPECT_EQ(warnings, (std::vector<std::string>{"Súbor good.dat|sa nedá vymazať!|"}));
    }
    EXPECT_EQ(Query("SELECT count(*) FROM WDL_Hlavicka"), (Rows{{"0"}}));
    EXPECT_EQ(Query("SELECT count(*) FROM WDL_Vyrezy"), (Rows{{"0"}}));
    EXPECT_TRUE(fs::exists(dev.path("WDL_CE/Import/good.dat")));
}

TEST(DatText, SetFieldFromTextReadsFixedPoint)
{
    struct Case {
        const wchar_t* text;
        int decimals;
        long value;
    } cases[] = {
        {L"12.5", 2, 1250}, {L"12", 2, 1200}, {L"", 2, 0},     {L"   ", 2, 0},  {L"7", 0, 7},
        {L"1.234", 2, 1234}, {L" 1.5", 1, 15}, {L" 4.50", 2, 450}, {L"2.345", 3, 2345}, {L"12.5 ", 1, 125},
        {L".", 1, 0},        {L"0.70", 2, 70},
    };
    for (const Case& c : cases) {
        CVellDBField f(L"F", CVellDBField::FT_LONG, 3, BYTE(c.decimals), 0);
        f.SetLValue(99);
        DatFile::SetFieldFromText(&f, c.text);
        EXPECT_EQ(f.GetLValue(), c.value) << CString(c.text).ToUtf8() << " / " << c.decimals;
    }
}

TEST(DatText, DeviceNumberIsAtMostSixDigitsAndStable)
{
    EXPECT_EQ(DatFile::DeviceNumberFromSerial(L"7712345678"), 345678u);
    EXPECT_EQ(DatFile::DeviceNumberFromSerial(L" 42 "), 42u);
    EXPECT_EQ(DatFile::DeviceNumberFromSerial(L""), 0u);
    EXPECT_EQ(DatFile::DeviceNumberFromSerial(L"abc"), 920331u); // FNV-1a 440920331
    TestDevice dev;
    platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform", L"DeviceId", L"SN-00042");
    EXPECT_EQ(DatFile::GetDeviceNumber(), DatFile::DeviceNumberFromSerial(L"SN-00042"));
    EXPECT_LT(DatFile::GetDeviceNumber(), 1000000u);
}

// A FIFO of a DAT name in the root (or one that an export set aside before) is never
// opened, which would wait for ever: the export leaves it alone, says so and goes on, at
// every request; the list whose file would take its place keeps its mark.
TEST_F(DatTest, ExportLeavesAFifoOfADatNameAloneAndGoesOn)
{
    FifoGuard fifo(dev.path("OLD.DAT"));
    FifoGuard setAside(dev.path("X.DAT.wdltmp-abc123"));
    AddList(1, "LES");
    AddList(2, "OLD");
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        boxes.clear();
        warnings.clear();
        Exec("UPDATE WDL_Hlavicka SET Prenos = 1");
        DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1, ui);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.written, (std::vector<long>{1}));
        EXPECT_EQ(warnings, (std::vector<std::string>{"Súbor OLD.DAT|sa nedá vymazať!|"}));
        EXPECT_EQ(boxes, (std::vector<std::string>{"Could not create the file!"}));
        EXPECT_EQ(RootDatFiles(), (std::vector<std::string>{"LES.DAT"}));
        EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "2"}, {"2", "1"}}));
        EXPECT_TRUE(fs::is_fifo(dev.path("OLD.DAT")));
        EXPECT_TRUE(fs::is_fifo(dev.path("X.DAT.wdltmp-abc123")));
    }
    EXPECT_FALSE(fifo.Fired());
    EXPECT_FALSE(setAside.Fired());
}

// Marks that cannot be written (here the commit cannot take the database, which another
// program reads) are said to be so, not as a database that cannot be read.
TEST_F(DatTest, MarksThatCannotBeWrittenAreSaidSo)
{
    AddList(1, "LES");
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM WDL_Hlavicka;", nullptr, nullptr, nullptr), SQLITE_OK);
    DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1, ui);
    EXPECT_EQ(r.written, (std::vector<long>{1}));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Chyba pri ukladaní dát|Zoznamy neboli označené|ako prenesené!"}));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(Prenos(), (std::map<std::string, std::string>{{"1", "1"}}));
}

// Killed at any moment of an import, and at the moment between the list's commit and the
// removal of its file above all: after a restart and another import the file has made its
// list exactly once, and nothing of it is left in the import folder, nor its token in the
// database (killed after the file's removal, before its token's); so too for a name as long
// as the file system holds.
TEST_F(DatTest, AnImportKilledOnItsWayMakesItsListOnceAfterARestart)
{
    const std::string file = ReadBytes(kFixtures + "/import/CURRENT_LF.DAT");
    struct Moment {
        const char* stopAt;
        const char* listsWhenKilled;
    } moments[] = {{"take", "0"}, {"taken", "0"}, {"removing", "1"}, {"removed", "1"}};
    for (const std::string& name : {std::string("Zoznam.DAT"), std::string(251, 'z') + ".DAT"})
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string(m.stopAt) + " " + std::to_string(name.size()));
            ClearLists();
            WriteBytes(dev.path("WDL_CE/Import/" + name), file);
            ASSERT_EQ(RunImportChild(m.stopAt), "killed");
            EXPECT_EQ(Query("SELECT count(*) FROM WDL_Hlavicka"), (Rows{{m.listsWhenKilled}}));
            for (int restart = 0; restart < 2; ++restart) {
                EXPECT_EQ(RunImportChild(nullptr), "ended");
                EXPECT_EQ(Query("SELECT ID_File, Riadok28 FROM WDL_Hlavicka"), (Rows{{"1", "DLHYNAZO"}}));
                EXPECT_EQ(Pieces(), (Rows{{"4", "1", "1"}}));
                EXPECT_TRUE(fs::is_empty(dev.path("WDL_CE/Import")));
                EXPECT_EQ(Query("SELECT count(*) FROM WDL_Import"), (Rows{{"0"}}));
            }
        }
}

// What a killed import left is settled by its own commit alone. The start cannot read the
// database (another program holds it through the start), so the file stays taken; then a
// list is made that takes the number the import had chosen, or the imported list is
// deleted. The next import makes the file's list exactly once: not lost beside the new
// list, not read in again after the deleted one.
TEST_F(DatTest, ATakenFileIsSettledByItsOwnCommitWhateverListsCameAndWent)
{
    const std::string file = ReadBytes(kFixtures + "/import/CURRENT_LF.DAT");
    struct Case {
        const char* stopAt;
        const char* meanwhile; // what the user does after the start
        Rows lists;            // after the next import
        Rows pieces;
    } cases[] = {
        {"taken", "INSERT INTO WDL_Hlavicka (ID_File, Prenos, Riadok28) VALUES (1, 0, 'NOVY')",
         Rows{{"1", "NOVY"}, {"2", "DLHYNAZO"}}, Rows{{"4", "2", "2"}}},
        {"removing", "DELETE FROM WDL_Hlavicka WHERE ID_File = 1; DELETE FROM WDL_Vyrezy WHERE ID_File = 1;"
                     "DELETE FROM WDL_Rovnacka WHERE ID_File = 1; DELETE FROM WDL_Tyce WHERE ID_File = 1;"
                     "DELETE FROM WDL_Rezivo WHERE ID_File = 1;",
         Rows{}, Rows{{"0", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        ClearLists();
        WriteBytes(dev.path("WDL_CE/Import/Zoznam.DAT"), file);
        ASSERT_EQ(RunImportChild(c.stopAt), "killed");

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_FALSE(DatFile::FinishImports()); // the start's
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_EQ(ImportFolder().size(), 1u);
        EXPECT_NE(ImportFolder()[0], "Zoznam.DAT"); // still taken

        Exec(c.meanwhile);
        DatFile::ImportResult r = DatFile::ImportDatFiles(-1, ui);
        EXPECT_TRUE(r.kept.empty());
        EXPECT_EQ(Query("SELECT ID_File, Riadok28 FROM WDL_Hlavicka ORDER BY ID_File"), c.lists);
        EXPECT_EQ(Pieces(), c.pieces);
        EXPECT_TRUE(ImportFolder().empty());
        EXPECT_EQ(Query("SELECT count(*) FROM WDL_Import"), (Rows{{"0"}}));
    }
}

// A token whose file is gone goes at the start, but only once the import folder was read:
// a taken file that could not be seen might still carry it.
TEST_F(DatTest, ASpentTokenGoesOnlyWhenTheImportFolderCouldBeRead)
{
    const std::string file = ReadBytes(kFixtures + "/import/CURRENT_LF.DAT");
    Exec("CREATE TABLE WDL_Import (Kluc VARCHAR(16));"
         "INSERT INTO WDL_Import (Kluc) VALUES ('0123456789abcdef'), ('fedcba9876543210')");
    WriteBytes(dev.path("WDL_CE/Import/Zoznam.DAT.wdlimport-fedcba9876543210"), file); // committed
    fs::rename(dev.path("WDL_CE/Import"), dev.path("WDL_CE/Import.moved"));
    WriteBytes(dev.path("WDL_CE/Import"), "no folder");
    EXPECT_TRUE(DatFile::FinishImports());
    EXPECT_EQ(Query("SELECT Kluc FROM WDL_Import ORDER BY Kluc"), (Rows{{"0123456789abcdef"}, {"fedcba9876543210"}}));
    fs::remove(dev.path("WDL_CE/Import"));
    fs::rename(dev.path("WDL_CE/Import.moved"), dev.path("WDL_CE/Import"));
    EXPECT_TRUE(DatFile::FinishImports());
    EXPECT_EQ(Query("SELECT count(*) FROM WDL_Import"), (Rows{{"0"}}));
    EXPECT_TRUE(ImportFolder().empty());
    EXPECT_EQ(Query("SELECT count(*) FROM WDL_Hlavicka"), (Rows{{"0"}}));
}

// A file taken by an earlier version carries the number its list was to get: that list
// being there means it was committed (the file goes); else the file is read in again.
TEST_F(DatTest, AFileTakenByAnEarlierVersionIsSettledByItsListNumber)
{
    const std::string file = ReadBytes(kFixtures + "/import/CURRENT_LF.DAT");
    for (const bool listThere : {true, false}) {
        SCOPED_TRACE(listThere);
        ClearLists();
        if (listThere)
            AddList(1, "LES");
        WriteBytes(dev.path("WDL_CE/Import/Zoznam.DAT.wdlimport-1"), file);
        EXPECT_TRUE(DatFile::FinishImports());
        if (listThere)
            EXPECT_TRUE(ImportFolder().empty());
        else
            EXPECT_EQ(ImportFolder(), (std::vector<std::string>{"Zoznam.DAT"}));
    }
}
