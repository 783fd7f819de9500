// Texts stored as bytes that are no valid UTF-8 (a database made elsewhere, restored from a
// card): reading a row and saving it again leaves every stored byte as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "DatFile.h"
#include "Registry.h"
#include "Schema.h"
#include "TestDevice.h"
#include "VellADOCEApp.h"

namespace {

CVellDBDataset* const kStored[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo};

class StoredBytesTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
        std::filesystem::create_directories(dev.path("WDL_CE/Export"));
        for (CVellDBDataset* ds : kStored)
            ds->Reset(CString()); // creates the tables
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Platform", L"DeviceId", L"7712345678");
    }

    void TearDown() override
    {
        for (CVellDBDataset* ds : kStored) {
            ds->ClearFields();
            ds->Connect(); // lets go of this test's database file
        }
        g_DBPath = L"";
    }

    // The first column of the first row of sql, as another program reads it.
    std::string Single(const std::string& sql)
    {
        sqlite3* h = nullptr;
        sqlite3_open(dev.path("WDL_CE/WDL_CE.cdb").c_str(), &h);
        char* err = nullptr;
        std::string out;
        const int rc = sqlite3_exec(
            h, sql.c_str(),
            [](void* to, int, char** values, char**) {
                *static_cast<std::string*>(to) = values[0] ? values[0] : "NULL";
                return 0;
            },
            &out, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
        return out;
    }

    TestDevice dev;
};

} // namespace

// "A", E9 (a lead byte cut short by "B"), "B", FF; the note: a lone 80, an overlong "/", an
// encoded surrogate, a cut three-byte sequence at its end, between valid letters.
TEST_F(StoredBytesTest, AListMarkedByTheExportAndAPieceSavedAgainKeepTheirBytes)
{
    const std::string name = "41E942FF", note = "80C0AFC48DEDA080E282";
    Single("INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) VALUES (1, '01.02.2024', 1, CAST(X'" + name +
           "' AS TEXT), ' ');"
           "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Dlzka, Poznamka) VALUES (1, 1, 7, 'SM', 400, CAST(X'" +
           note + "' AS TEXT)); SELECT 1");

    const DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1);
    EXPECT_EQ(r.written, std::vector<long>{1});
    EXPECT_EQ(Single("SELECT Prenos || '|' || hex(Riadok28) FROM WDL_Hlavicka"), "2|" + name);

    // The piece read and saved as its screen saves it, with another length.
    theVyrezy.Reset(L"ID_File = 1");
    ASSERT_TRUE(theVyrezy.Read());
    theVyrezy.Field(L"Dlzka")->SetLValue(450);
    ASSERT_TRUE(theVyrezy.SaveDS());
    EXPECT_EQ(Single("SELECT Dlzka || '|' || hex(Poznamka) FROM WDL_Vyrezy"), "450|" + note);
}
