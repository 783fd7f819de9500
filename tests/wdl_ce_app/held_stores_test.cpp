// A start while another program holds the database or the registry (an sqlite3 shell
// left in a transaction): the start waits once, goes on, says once what it could not
// read, and once the other program lets go the program saves as usual.
#include "AppTestSupport.h"

#include "Schema.h"
#include "Settings.h"
#include "StoreHolder.h"
#include "WindowClassIpc.h"

namespace {

using Holder = StoreHolder;

struct HeldCase {
    const char* name;
    bool database;
    bool registry;
    std::vector<CString> box; // the lines of the one box
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldAtStart : public AppFixture, public ::testing::WithParamInterface<HeldCase> {
protected:
    std::vector<CString> BoxLines() const
    {
        std::vector<CString> lines;
        for (const CString& t : boxTexts)
            if (!t.IsEmpty())
                lines.push_back(t);
        return lines;
    }
    std::vector<std::unique_ptr<Holder>> HoldStores(int latestMs)
    {
        std::vector<std::unique_ptr<Holder>> holders;
        if (GetParam().database)
            holders.push_back(std::make_unique<Holder>(Db(), latestMs));
        if (GetParam().registry)
            holders.push_back(std::make_unique<Holder>(dev.path("registry.db"), latestMs));
        for (auto& h : holders)
            EXPECT_TRUE(h->Holding());
        return holders;
    }
    bool SaveAList(long id)
    {
        theHlavicka.Reset(CString());
        theHlavicka.ClearFields();
        theHlavicka.Field(L"ID_File")->SetLValue(id);
        theHlavicka.Field(L"Riadok28")->SetBstrValue(L"LES");
        theHlavicka.Field(L"Typ")->SetBstrValue(L" ");
        return theHlavicka.SaveDS() &&
               Query(Db(), "SELECT COUNT(*) FROM WDL_Hlavicka WHERE ID_File=" + std::to_string(id)) ==
                   std::vector<std::vector<std::string>>{{"1"}};
    }
    bool SaveAFirmLine(const CString& text)
    {
        return settings::SetFirmLine(1, text) && settings::GetFirmLine(1) == text;
    }
};

INSTANTIATE_TEST_SUITE_P(, HeldAtStart,
                         ::testing::Values(HeldCase{"Database", true, false, {L"Databáza sa nedá prečítať!"}},
                                           HeldCase{"Registry", false, true, {L"Nastavenia sa nedajú prečítať!"}},
                                           HeldCase{"Both", true, true,
                                                    {L"Databáza a nastavenia", L"sa nedajú prečítať!"}}),
                         [](const ::testing::TestParamInfo<HeldCase>& p) { return p.param.name; });

TEST_P(HeldAtStart, TheStartWaitsOnceSaysSoOnceAndSavingWorksOnceLetGo)
{
    // A first run makes the database and the registry.
    ASSERT_TRUE(Start());
    Stop();
    boxTexts.clear();

    besideWindowSystem = true; // as the program itself starts
    {
        // Each statement waiting its busy time again takes minutes; 40 s is the bound.
        auto holders = HoldStores(40000);
        ASSERT_TRUE(Start());
        EXPECT_EQ(theApp.GetActiveDlg(), theApp.MainScreen());
        EXPECT_TRUE(theApp.MainScreen()->IsWindowVisible());
        EXPECT_FALSE(platform::IsWaitCursor());
        EXPECT_TRUE(platform::FindWindowClass(L"WCE_clsWDL_CE").has_value());
        theApp.FinishStart(); // the other screens too
        for (auto& h : holders)
            EXPECT_FALSE(h->LetGoByItself()) << "the start waited until the other program let go";
        EXPECT_EQ(BoxLines(), GetParam().box);
    }

    // Let go: saving works, and waits for a lock held a moment as it always did.
    boxTexts.clear();
    EXPECT_TRUE(SaveAList(1));
    EXPECT_TRUE(SaveAFirmLine(L"FIRMA 1"));
    {
        auto holders = HoldStores(300);
        EXPECT_TRUE(SaveAList(2));
        EXPECT_TRUE(SaveAFirmLine(L"FIRMA 2"));
    }
    EXPECT_TRUE(BoxLines().empty());
}

} // namespace

namespace {

class HeldRegistryKeys : public AppFixture {
protected:
    void StartHeldAndLetGo()
    {
        // The latest time only bounds a test that fails; the holder is let go below.
        Holder hold(dev.path("registry.db"), 120000);
        ASSERT_TRUE(hold.Holding());
        ASSERT_TRUE(Start());
        theApp.FinishStart();
        EXPECT_FALSE(hold.LetGoByItself());
    }
};

// The application keys that a start could not read are not put back at the end with
// flags that were never read; once the registry can be read they are pointed at the
// relay, and the end puts back what they held.
TEST_F(HeldRegistryKeys, KeysAreSetOnceReadAndNeverPutBackUnread)
{
    ASSERT_TRUE(Start()); // makes the registry
    Stop();
    for (int n = 1; n <= 6; ++n)
        MakeShellKey(n, L"\\Windows\\Old.exe", 7);

    StartHeldAndLetGo();
    Stop();
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(ShellKeyValue(n, L""), CString(L"\\Windows\\Old.exe")) << n;
        EXPECT_EQ(ShellKeyFlags(n), 7u) << n;
    }

    StartHeldAndLetGo();
    ASSERT_TRUE(theApp.SwitchToDialog(theApp.Screen(CWdlApp::kFunctionMenuScreen), FALSE));
    EXPECT_EQ(ShellKeyValue(5, L""), CString(L"\\WDL_CE\\Slave.exe S"));
    EXPECT_EQ(ShellKeyFlags(5), 0u);
    Stop();
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(ShellKeyValue(n, L""), CString(L"\\Windows\\Old.exe")) << n;
        EXPECT_EQ(ShellKeyFlags(n), 7u) << n;
    }
}

} // namespace
