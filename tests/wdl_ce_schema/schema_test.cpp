// The main program's tables on a fresh device.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Schema.h"
#include "TestDevice.h"
#include "VellADOCEApp.h"

namespace {

using Strings = std::vector<std::string>;

// Returns the first column of each row as text, read over its own connection rather than through
// the datasets under test. SQL that does not prepare gives an empty list.
Strings Query(const std::string& file, const std::string& sql)
{
    Strings out;
    sqlite3* h = nullptr;
    // Read-only without the create flag, so looking at a missing database cannot bring it into
    // being.
    sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
    return out;
}

// "name TYPE" of every column of a table, in stored order.
std::string Columns(const std::string& file, const std::string& table)
{
    std::string all;
    for (const auto& c : Query(file, "SELECT name || ' ' || type FROM pragma_table_info('" + table + "')"))
        all += (all.empty() ? "" : ", ") + c;
    return all;
}

// theNastavenia is left out: the first test expects just these five tables and drops that sixth
// one separately.
CVellDBDataset* const Stored[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo};

class SchemaTest : public testing::Test {
protected:
    void SetUp() override { g_DBPath = L"\\WDL_CE\\WDL_CE.cdb"; }
    void TearDown() override
    {
        // The datasets are globals and outlive the fixture, whose device is destroyed only after
        // TearDown returns.
        for (CVellDBDataset* ds : Stored)
            ds->Connect(); // lets go of this test's database file
        g_DBPath = L"";
    }
    TestDevice dev;
};

} // namespace

TEST_F(SchemaTest, FirstUseOnAnEmptyDeviceCreatesTheFiveStoredTables)
{
    const std::string file = dev.path("WDL_CE/WDL_CE.cdb");
    EXPECT_FALSE(std::filesystem::exists(file)); // building the objects opened nothing
    for (CVellDBDataset* ds : Stored) {
        // This first use is what creates the table; Eof and Bof true together mean it holds no
        // rows.
        ds->Reset(L"");
        EXPECT_TRUE(ds->Eof() && ds->Bof());
    }

    EXPECT_EQ(Query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (Strings{"WDL_Hlavicka", "WDL_Rezivo", "WDL_Rovnacka", "WDL_Tyce", "WDL_Vyrezy"}));
    const std::pair<const char*, const char*> keys[] = {
        {"WDL_Hlavicka", "ID_File"}, {"WDL_Vyrezy", "ID"}, {"WDL_Rovnacka", "ID"}, {"WDL_Tyce", "ID"}, {"WDL_Rezivo", "ID"}};
    // Joins each index of the table to its columns. Comparing with a one-element list demands
    // exactly one index on exactly one column: a second index or a second column would add a row.
    // A key that SQLite keeps as the rowid has no index and would give an empty list.
    for (auto [table, key] : keys)
        EXPECT_EQ(Query(file, std::string("SELECT ii.name FROM pragma_index_list('") + table
                                  + "') il, pragma_index_info(il.name) ii"),
                  Strings{key}) << table;

    std::string header = "ID_File INTEGER, Nazov VARCHAR(8), Datum VARCHAR(10), Prenos INTEGER";
    for (int i = 1; i <= 29; ++i)
        header += ", Riadok" + std::to_string(i) + " VARCHAR(20)";
    for (int i = 1; i <= 4; ++i)
        header += ", Text" + std::to_string(i) + " VARCHAR(25)";
    // Order counts in the comparison: Riadok30 to Riadok32 stand after Typ, not after Riadok29,
    // which makes 48 columns in all.
    header += ", M3 INTEGER, Vzdialenost INTEGER, Odvoz INTEGER, Nakladanie INTEGER, Vykladanie INTEGER, "
              "Pristavne INTEGER, Dopravne INTEGER, Typ VARCHAR(1), Riadok30 VARCHAR(20), Riadok31 VARCHAR(20), "
              "Riadok32 VARCHAR(20)";
    EXPECT_EQ(Columns(file, "WDL_Hlavicka"), header);

    // The four item tables share these seven leading columns and the two in tail. Pocet moves
    // about: in WDL_Rezivo it follows tail, in the others it comes before.
    const std::string first = "ID INTEGER, ID_File INTEGER, Cislo INTEGER, Drevina VARCHAR(2), Sortiment VARCHAR(2), "
                              "CisSort INTEGER, Akost VARCHAR(3), ";
    const std::string tail = "Znak VARCHAR(1), Poznamka VARCHAR(21), ";
    EXPECT_EQ(Columns(file, "WDL_Vyrezy"),
              first + "Druh VARCHAR(1), HrSt VARCHAR(2), Dlzka INTEGER, Priemer INTEGER, Kubatura INTEGER, "
                      "Odkor VARCHAR(2), Cast INTEGER, Zrazka INTEGER, Pocet INTEGER, " + tail
                  + "Cena INTEGER, SortMerg VARCHAR(5), Vyber INTEGER");
    EXPECT_EQ(Columns(file, "WDL_Rovnacka"),
              first + "Faktor INTEGER, Pm INTEGER, Kubatura INTEGER, Odkor VARCHAR(2), Cast INTEGER, Dlzka INTEGER, "
                      "Sirka INTEGER, Vyska INTEGER, Pocet INTEGER, " + tail
                  + "Cena INTEGER, SortMerg VARCHAR(5), Vyber INTEGER");
    EXPECT_EQ(Columns(file, "WDL_Tyce"),
              first + "Faktor INTEGER, Pocet INTEGER, Kubatura INTEGER, Odkor VARCHAR(2), Cast INTEGER, " + tail
                  + "Cena INTEGER, SortMerg VARCHAR(5), Vyber INTEGER");
    EXPECT_EQ(Columns(file, "WDL_Rezivo"),
              first + "Faktor INTEGER, Dlzka INTEGER, Hrubka INTEGER, Sirka INTEGER, Kubatura INTEGER, Cast INTEGER, "
                  + tail + "Pocet INTEGER, Cena INTEGER, SortMerg VARCHAR(5), Vyber INTEGER");

    // Dropping all six, as "delete everything" does, leaves no table; the next use creates them again.
    for (CVellDBDataset* ds : Stored)
        ds->DeleteTable();
    theNastavenia.DeleteTable();
    // sqlite_master lists indexes as well as tables, so a count of 0 shows that the indexes went
    // too.
    EXPECT_EQ(Query(file, "SELECT count(*) FROM sqlite_master"), Strings{"0"});
}

TEST_F(SchemaTest, ColumnFormatsFollowTheirDeclarations)
{
    struct Case { CVellDBDataset* ds; const wchar_t* column; long value; const wchar_t* text; };
    // Values are whole numbers with implied decimals, padded with blanks on the left. The scale
    // belongs to the table's column, not to its name: Dlzka 450 is 4.50 in theVyrezy, while 45 is
    // 4.5 in theRezivo.
    const Case cases[] = {
        {&theVyrezy, L"Zrazka", 125, L" 0.0125"},
        {&theVyrezy, L"Dlzka", 450, L" 4.50"},
        {&theRezivo, L"Dlzka", 45, L" 4.5"},
        {&theRezivo, L"Kubatura", 1234, L"  1.234"},
        {&theHlavicka, L"Dopravne", 5242894, L" 52428.94"},
        {&theHlavicka, L"ID_File", 7, L"     7"},
    };
    for (const auto& c : cases) {
        CVellDBField* f = c.ds->Field(c.column);
        // The field belongs to a global dataset, so its value is put back below; EXPECT_EQ does
        // not return on a mismatch, so the restore still runs.
        long old = f->GetLValue();
        f->SetLValue(c.value);
        EXPECT_EQ(f->GetFormatedValue().str(), c.text) << CString(c.column).ToUtf8();
        f->SetLValue(old);
    }
    EXPECT_EQ(theNastavenia.m_nFields, 33);
    EXPECT_EQ(theNastavenia.Field(L"IP")->m_nLen, 14);
}
