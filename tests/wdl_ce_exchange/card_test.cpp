// Backup, restore and the copy of the DAT files to the storage card ("\Storage Card\",
// else "\Speicherkarte\"), through the function menu's backup page.
#include "ExchangeTest.h"
#include "FifoGuard.h"

#include "DeviceFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

const char* const kStorageCard = "Storage Card";
const char* const kSpeicherkarte = "Speicherkarte";

class Card : public ExchangeApp {
protected:
    void Key(const wchar_t* label)
    {
        ToFunctionMenu();
        TapKey(L"Backup");
        boxTexts.clear();
        TapKey(label);
        Back();
        Back();
    }
    std::string Names()
    {
        std::string s;
        for (auto& r : Query("SELECT Riadok28 FROM WDL_Hlavicka ORDER BY ID_File"))
            s += r[0] + ";";
        return s;
    }
};

TEST_F(Card, BackupGoesToTheFirstCardFolderThatTakesIt)
{
    struct Case {
        std::vector<const char*> folders;
        const char* expected; // folder that receives the copy, nullptr: none
    };
    Start();
    for (const Case& c : {Case{{kStorageCard, kSpeicherkarte}, kStorageCard}, Case{{kSpeicherkarte}, kSpeicherkarte},
                          Case{{}, nullptr}}) {
        SCOPED_TRACE(c.expected ? c.expected : "no card");
        fs::remove_all(dev.path(kStorageCard));
        fs::remove_all(dev.path(kSpeicherkarte));
        for (const char* f : c.folders)
            fs::create_directories(dev.path(f));
        Exec("DELETE FROM WDL_Hlavicka; DELETE FROM WDL_Vyrezy; DELETE FROM WDL_Rovnacka; DELETE FROM WDL_Tyce; "
             "DELETE FROM WDL_Rezivo");
        AddList(1, "PRVY", " ", 0, 2);
        Key(L"Zálohovať dáta");
        EXPECT_EQ(boxTexts, c.expected ? (Strings{L"Zálohovať dáta na", L"pamäťovú kartu?", L"Dáta boli uložené",
                                                  L"na pamäťovú kartu."})
                                       : (Strings{L"Zálohovať dáta na", L"pamäťovú kartu?", L"Chyba pri ukladaní dát",
                                                  L"na pamäťovú kartu!"}));
        for (const char* f : c.folders) {
            const bool here = c.expected && std::string(f) == c.expected;
            EXPECT_EQ(fs::exists(dev.path(std::string(f) + "/WDL_CE.cdb")), here) << f;
            if (here)
                EXPECT_TRUE(ReadBytes(dev.path(std::string(f) + "/WDL_CE.cdb")) == ReadBytes(Db()));
        }
        // The program goes on with its database.
        AddList(2, "DRUHY", " ", 0, 1);
        theApp.FillListSelection();
        EXPECT_EQ(RowCount(), 2);
    }
}

TEST_F(Card, RestoreBringsBackTheCardsDatabaseAndChecksIt)
{
    fs::create_directories(dev.path(kStorageCard));
    Start();
    AddList(1, "PRVY", " ", 0, 2);
    AddList(2, "DRUHY", " ", 1, 1);
    Key(L"Zálohovať dáta");
    const std::string backup = ReadBytes(dev.path("Storage Card/WDL_CE.cdb"));

    // Changes after the backup are gone after the restore.
    Exec("DELETE FROM WDL_Hlavicka WHERE ID_File = 1");
    AddList(3, "TRETI", " ", 0, 1);
    Key(L"Obnoviť dáta");
    EXPECT_EQ(boxTexts, (Strings{L"Obnoviť dáta z pamäťovej", L"karty? Aktuálne dáta budú", L"prepísané!",
                                 L"Dáta boli obnovené", L"z pamäťovej karty."}));
    EXPECT_EQ(Names(), "PRVY;DRUHY;");
    EXPECT_EQ(Query("SELECT ID FROM WDL_Vyrezy").size(), 3u);
    EXPECT_EQ(RowCount(), 2); // the list selection was refilled

    // A card database of an older program: its old list names move as at start-up, and
    // its piece tables, indexed by their sort key alone, get the other indexes.
    const Rows indexes = PieceIndexes();
    {
        std::string old = dev.path("old.cdb");
        std::ofstream(old, std::ios::binary) << backup;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
        std::string sql = "UPDATE WDL_Hlavicka SET Nazov = 'STARY', Riadok28 = '' WHERE ID_File = 2;";
        for (const char* t : {"WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"})
            sql += std::string("DROP INDEX \"indexID_File_") + t + "\"; DROP INDEX \"indexCislo_" + t + "\";";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        fs::rename(old, dev.path("Storage Card/WDL_CE.cdb"));
    }
    Key(L"Obnoviť dáta");
    EXPECT_EQ(Names(), "PRVY;STARY   ;"); // as start-up moves them
    EXPECT_EQ(indexes.size(), 12u);
    EXPECT_EQ(PieceIndexes(), indexes);

    // A card file marked read-only: the device's database stays writable.
    fs::permissions(dev.path("Storage Card/WDL_CE.cdb"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Key(L"Obnoviť dáta");
    EXPECT_EQ(boxTexts.back(), CString(L"z pamäťovej karty."));
    EXPECT_NE(fs::status(Db()).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Once the card's copy has replaced the device's database, the restore has happened:
// when the database's write permission cannot be given back after it, the restore is
// still told as done, and start-up's header checks run on the card's database.
TEST_F(Card, ARestoreIsDoneThoughThePermissionCannotBeGivenBack)
{
    fs::create_directories(dev.path(kStorageCard));
    Start();
    AddList(1, "PRVY", " ", 0, 2);
    AddList(2, "DRUHY", " ", 1, 1);
    Key(L"Zálohovať dáta");
    {
        // A card database of an older program: its old list name moves as at start-up.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dev.path("Storage Card/WDL_CE.cdb").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE WDL_Hlavicka SET Nazov = 'STARY', Riadok28 = '' WHERE ID_File = 2", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Exec("DELETE FROM WDL_Hlavicka WHERE ID_File = 1");

    std::vector<CString> refused;
    platform::SetFileAttributesFault([&](const CString& path) -> DWORD {
        refused.push_back(path);
        return ERROR_ACCESS_DENIED;
    });
    Key(L"Obnoviť dáta");
    platform::SetFileAttributesFault({});
    ASSERT_EQ(refused.size(), 1u); // the permission of the restored database
    EXPECT_EQ(boxTexts, (Strings{L"Obnoviť dáta z pamäťovej", L"karty? Aktuálne dáta budú", L"prepísané!",
                                 L"Dáta boli obnovené", L"z pamäťovej karty."}));
    EXPECT_EQ(Names(), "PRVY;STARY   ;");
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(Card, RestoreRefusesWhatIsNoDatabaseOfTheProgram)
{
    fs::create_directories(dev.path(kStorageCard));
    Start();
    AddList(1, "PRVY", " ", 0, 2);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A database without the header table.
    std::string foreign;
    {
        std::string path = dev.path("foreign.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        foreign = ReadBytes(path);
    }
    for (const Case& c : {Case{"text", "ID_File;Riadok28\n1;CUDZI\n"}, Case{"empty", ""}, Case{"foreign", foreign},
                          Case{"cut", ReadBytes(Db()).substr(0, 3000)}}) {
        SCOPED_TRACE(c.what);
        std::ofstream(dev.path("Storage Card/WDL_CE.cdb"), std::ios::binary) << c.bytes;
        const std::string before = ReadBytes(Db());
        Key(L"Obnoviť dáta");
        EXPECT_EQ(boxTexts.back(), CString(L"z pamäťovej karty!"));
        EXPECT_TRUE(ReadBytes(Db()) == before);
        EXPECT_EQ(Names(), "PRVY;");
    }
    // A good copy on the second card name is taken when the first one is refused.
    fs::create_directories(dev.path(kSpeicherkarte));
    Key(L"Zálohovať dáta"); // to "Storage Card"
    fs::rename(dev.path("Storage Card/WDL_CE.cdb"), dev.path("Speicherkarte/WDL_CE.cdb"));
    std::ofstream(dev.path("Storage Card/WDL_CE.cdb"), std::ios::binary) << "not a database";
    Exec("DELETE FROM WDL_Hlavicka");
    Key(L"Obnoviť dáta");
    EXPECT_EQ(boxTexts.back(), CString(L"z pamäťovej karty."));
    EXPECT_EQ(Names(), "PRVY;");
}

TEST_F(Card, CardCopySucceedsOnlyWhenEveryFileArrived)
{
    Start();
    AddList(1, "PRVY", " ", 1, 2);
    AddList(2, "DRUHY", "V", 1, 1);
    AddList(3, "NIE", " ", 0, 1);

    // No card: failure, nothing marked.
    Key(L"Prenos na kartu");
    EXPECT_EQ(boxTexts, (Strings{L"Chyba pri ukladaní dát", L"na pamäťovú kartu!"}));
    EXPECT_EQ(Prenos(1) + Prenos(2), "11");

    // One file cannot be written on the card: failure, nothing marked, though the
    // other file arrived.
    fs::create_directories(dev.path("Storage Card/PRVY.DAT"));
    Key(L"Prenos na kartu");
    EXPECT_EQ(boxTexts, (Strings{L"Chyba pri ukladaní dát", L"na pamäťovú kartu!"}));
    EXPECT_TRUE(fs::exists(dev.path("Storage Card/DRUHY.DAT")));
    EXPECT_EQ(Prenos(1) + Prenos(2), "11");

    // The other card name takes the file that the first refused.
    fs::create_directories(dev.path(kSpeicherkarte));
    Key(L"Prenos na kartu");
    EXPECT_EQ(boxTexts, (Strings{L"Dáta boli uložené", L"na pamäťovú kartu."}));
    EXPECT_EQ(Prenos(1) + Prenos(2) + Prenos(3), "220");
    auto root = DatFiles("");
    EXPECT_EQ(DatFiles(kSpeicherkarte), (std::map<std::string, std::string>{{"PRVY.DAT", root["PRVY.DAT"]}}));
    EXPECT_EQ(DatFiles(kStorageCard), (std::map<std::string, std::string>{{"DRUHY.DAT", root["DRUHY.DAT"]}}));
    EXPECT_EQ(root.size(), 2u);

    // No list marked: no file, a failure as before.
    Key(L"Prenos na kartu");
    EXPECT_EQ(boxTexts, (Strings{L"Chyba pri ukladaní dát", L"na pamäťovú kartu!"}));
}

// A FIFO of a DAT name in the root is never opened (which would wait for ever): the export
// leaves it alone and says so, and the copy to the card goes on with the lists' files.
TEST_F(Card, CardCopyLeavesAFifoOfADatNameAlone)
{
    Start();
    FifoGuard fifo(dev.path("OLD.DAT"));
    fs::create_directories(dev.path(kStorageCard));
    AddList(1, "PRVY", " ", 1, 2);
    Key(L"Prenos na kartu");
    EXPECT_EQ(boxTexts, (Strings{L"Súbor OLD.DAT", L"sa nedá vymazať!", L"Dáta boli uložené", L"na pamäťovú kartu."}));
    EXPECT_EQ(Prenos(1), "2");
    EXPECT_EQ(DatFiles(kStorageCard), DatFiles(""));
    EXPECT_EQ(DatFiles("").size(), 1u);
    EXPECT_TRUE(fs::is_fifo(dev.path("OLD.DAT")));
    EXPECT_FALSE(fs::exists(dev.path("Storage Card/OLD.DAT")));
    EXPECT_FALSE(fifo.Fired());
}

// List names stored as no valid UTF-8: the names of their files are checked as the files
// are looked up, so two lists never go into one file on the card while both are marked.
TEST_F(Card, ListNamesOfNoValidUtf8GoEachIntoItsOwnFile)
{
    Start();
    fs::create_directories(dev.path(kStorageCard));
    AddList(1, "\xF7\xBF\xBF", " ", 1, 1);                       // a lead byte of beyond U+10FFFF, cut
    AddList(2, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", " ", 1, 2); // four U+FFFD
    AddList(3, "\xED\xA0\x80", " ", 1, 3);                        // an encoded surrogate
    Key(L"Prenos na kartu");
    ASSERT_EQ(boxTexts.size(), 5u); // the list's name as it reads, then
    EXPECT_EQ(Strings(boxTexts.begin() + 1, boxTexts.end()),
              (Strings{L"má rovnaký názov ako iný", L"a nebol prenesený!", L"Dáta boli uložené", L"na pamäťovú kartu."}));
    // Lists 1 and 3 both make "___.DAT" (each byte that is no UTF-8 a "_"): the first is
    // written, the second stays marked.
    EXPECT_EQ(Prenos(1) + Prenos(2) + Prenos(3), "221");
    auto card = DatFiles(kStorageCard);
    EXPECT_EQ(card, DatFiles(""));
    ASSERT_EQ(card.size(), 2u);
    for (const auto& [name, bytes] : card)
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n') - 19, name == "___.DAT" ? 4 : 5) << name; // its pieces
}

} // namespace
