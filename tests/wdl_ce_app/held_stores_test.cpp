// A start while another program holds the database or the registry (an sqlite3 shell
// left in a transaction): the start waits once, goes on, says once what it could not
// read, and once the other program lets go the program saves as usual.
#include "AppTestSupport.h"

#include "Schema.h"
#include "Settings.h"
#include "WindowClassIpc.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Another program's connection holding a file in an exclusive transaction, as an sqlite3
// shell does after "BEGIN EXCLUSIVE;", until Release or until latestMs have passed.
class Holder {
public:
    Holder(const std::string& file, int latestMs)
    {
        std::unique_lock lock(m_mutex);
        m_thread = std::thread([this, file, latestMs] { Hold(file, latestMs); });
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
    }
    ~Holder() { Release(); }
    bool Holding()
    {
        std::lock_guard lock(m_mutex);
        return m_state == State::Holding;
    }
    // Whether it let go at its latest time, not by Release.
    bool LetGoByItself()
    {
        std::lock_guard lock(m_mutex);
        return m_byItself;
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    enum class State { Starting, Holding, Done };

    void Hold(const std::string& file, int latestMs)
    {
        sqlite3* db = nullptr;
        const bool held = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::unique_lock lock(m_mutex);
        m_state = held ? State::Holding : State::Done;
        m_changed.notify_all();
        if (held)
            m_byItself = !m_changed.wait_for(lock, std::chrono::milliseconds(latestMs), [this] { return m_release; });
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        m_state = State::Done;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    State m_state = State::Starting;
    bool m_release = false;
    bool m_byItself = false;
};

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
