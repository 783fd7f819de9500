/*
 * Checks that constructing an application object sets the global database path and that the next
 * dataset reset creates its file there. A second object, built while the first is alive, must
 * redirect the same dataset.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestDevice.h"
#include "VellADOCEApp.h"
#include "VellDBDataset.h"

namespace {

CVellDBField NoteFields[] = {CVellDBField(L"Text", CVellDBField::FT_BSTR, 10, 0)};

class NoteDataset : public CVellDBDataset {
public:
    NoteDataset()
    {
        m_strTable = L"Notes";
        m_pFields = NoteFields;
        m_nFields = 1;
    }
};

} // namespace

TEST(VellADOCEApp, TheLastApplicationObjectNamesTheDatabaseOfEveryLaterOpen)
{
    TestDevice dev;
    NoteDataset notes;
    {
        CVellADOCEApp app(L"\\WDL_CE\\WDL_CE.cdb");
        EXPECT_EQ(g_DBPath.str(), L"\\WDL_CE\\WDL_CE.cdb");
        EXPECT_EQ(app.m_szDBPath.str(), L"\\WDL_CE\\WDL_CE.cdb");
        notes.Reset(L"");
        EXPECT_TRUE(std::filesystem::exists(dev.path("WDL_CE/WDL_CE.cdb")));

        CVellADOCEApp other(L"\\Storage Card\\a rather long folder name\\copy of the database.cdb");
        notes.Reset(L"");
        EXPECT_TRUE(std::filesystem::exists(dev.path("Storage Card/a rather long folder name/copy of the database.cdb")));
    }
    // Disconnecting and emptying the global path keep this database from leaking into later tests
    // of the same process.
    notes.Disconnect();
    g_DBPath = L"";
}
