// The function menu: its pages and back key, Enter, the keys of the settings screens,
// ActiveSync, and delete all.
#include "ExchangeTest.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "Keyboards.h"
#include "MainDlg.h"
#include "Processes.h"
#include "Settings.h"

#include <sqlite3.h>

namespace {

// Taps the function menu's keys by their labels and checks what follows: the keyboard page, the
// active screen, the processes started or the tables left in the database. Each test starts the
// program and enters the menu from the main screen; the stock and backup keys only change the page
// inside the same screen. Deleting everything ends the program, so that test plays the exit and
// the next start itself before it looks at the new database.
class FunctionMenu : public ExchangeApp {
protected:
    // Reads the names from the database's own schema, sorted, so that they compare directly with a
    // fixed list. An empty result means that the tables themselves are gone, not just their rows.
    std::vector<std::string> Tables()
    {
        std::vector<std::string> names;
        for (auto& row : Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
            names.push_back(row[0]);
        return names;
    }
};

TEST_F(FunctionMenu, PagesBackKeyAndEnter)
{
    Start();
    ToFunctionMenu();
    EXPECT_EQ(Text(&Menu(), CFunctionMenuDlg::IDC_TITLE), CString(L"Funkčné menu"));
    Shot("function_menu");
    // Enter does nothing.
    Menu().SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    EXPECT_EQ(Menu().GetKeyboard(), &keybFunctionMenu);

    struct Page {
        const wchar_t* key;
        const CVellKeyboard* page;
    };
    for (const Page& p : {Page{L"Zásoba", &keybStockMenu}, Page{L"Backup", &keybBackupMenu}}) {
        SCOPED_TRACE(CString(p.key).ToUtf8());
        TapKey(p.key);
        EXPECT_EQ(Menu().GetKeyboard(), p.page);
        // The back key on a sub-page shows the main page; the screen stays.
        Back();
        EXPECT_EQ(Menu().GetKeyboard(), &keybFunctionMenu);
        EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
    }
    // A second back key goes to the main screen; the page shown stays for the next visit.
    TapKey(L"Backup");
    // The first call leaves the Backup page, the second leaves the menu.
    Back();
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
}

TEST_F(FunctionMenu, SettingsKeysOpenTheirScreensOrDoNothingWithoutThem)
{
    Start();
    struct Key {
        const wchar_t* label;
        int screen, mode;
    };
    // A mode of -1 means that the screen's mode is not checked. Only the modem key is held to one,
    // as its screen, number 15, also serves the Internet settings with another mode.
    for (const Key& k : {Key{L"Tlačiareň", 9, -1}, Key{L"Hlavička", 13, -1}, Key{L"Dreviny", 16, -1},
                         Key{L"Nastavenia", 14, -1}, Key{L"Modem", 15, 2}}) {
        SCOPED_TRACE(CString(k.label).ToUtf8());
        ToFunctionMenu();
        TapKey(k.label);
        CVellBaseDlg* target = theApp.Screen(k.screen);
        // A screen that does not exist must leave the menu active. Back then returns to the main
        // screen, where the next round begins.
        if (!target) {
            EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(&Menu()));
            Back();
            continue;
        }
        EXPECT_EQ(theApp.GetActiveDlg(), target);
        if (k.mode >= 0)
            EXPECT_EQ(target->m_nMode, k.mode);
        theApp.SwitchToDialog(theApp.m_pMainDlg, FALSE);
    }
}

TEST_F(FunctionMenu, ActiveSyncStartsOnceWhileItRuns)
{
    // Our stand-in for ActiveSync notes each start and stays until it is ended.
    const std::string script = dev.path("repllog.sh"), log = dev.path("repllog.started");
    {
        std::ofstream out(script);
        // The shell writes its pid and then becomes sleep through exec, keeping that pid. The
        // number in the log is therefore the running process itself, and killing it leaves no
        // child behind.
        out << "#!/bin/sh\necho $$ >> '" << log << "'\nexec sleep 120\n";
    }
    ::chmod(script.c_str(), 0755);
    ASSERT_TRUE(platform::SetProgram(L"\\Windows\\repllog.exe", script));
    Start();
    ToFunctionMenu();
    // Returns the pids logged so far, one for each start, and an empty list while the log does not
    // exist. The name hides the fixture's flag of the same name within this test.
    auto started = [&] {
        std::vector<int> pids;
        std::ifstream in(log);
        for (int pid; in >> pid;)
            pids.push_back(pid);
        return pids;
    };
    // Waits at most 1000 times 20 ms, about 20 seconds, and returns whatever is there, so a start
    // that never came shows up in the caller's size check.
    auto waitStarts = [&](size_t n) {
        for (int i = 0; i < 1000 && started().size() < n; ++i)
            ::usleep(20000);
        return started();
    };
    TapKey(L"ActiveSync");
    std::vector<int> first = waitStarts(1);
    ASSERT_EQ(first.size(), 1u);
    TapKey(L"ActiveSync");
    TapKey(L"ActiveSync");
    ::usleep(200000);
    // The pause gives a wrongly started second process time to write its line; without it the
    // count could be 1 just because the log was read too early.
    EXPECT_EQ(started().size(), 1u);

    // Once it has ended, the key starts it again.
    ::kill(first[0], SIGKILL);
    TapKey(L"ActiveSync");
    // Taps again for up to about 10 seconds until a second pid appears. The extra taps must not
    // start a third process, which the exact count of 2 below checks.
    for (int i = 0; i < 500 && started().size() < 2; ++i) {
        ::usleep(20000);
        TapKey(L"ActiveSync"); // the end may not have been seen yet
    }
    std::vector<int> second = started();
    ASSERT_EQ(second.size(), 2u);
    ::kill(second[1], SIGKILL);

    // Its window open (whoever opened it): nothing starts.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = CFunctionMenuDlg::kActiveSyncWindow;
    RegisterClassW(&wc);
    CWnd window;
    window.CreateEx(0, CFunctionMenuDlg::kActiveSyncWindow, CFunctionMenuDlg::kActiveSyncWindow, WS_POPUP, 0, 0, 0, 0,
                    nullptr, nullptr);
    // The second process has just been killed, and its end may be noticed late. Tapping for at
    // least half a second outlasts that delay, so it is the open window that keeps the key from
    // starting anything.
    for (int i = 0; i < 100; ++i) {
        ::usleep(5000);
        TapKey(L"ActiveSync");
    }
    EXPECT_EQ(started().size(), 2u);
    // The window goes before its class, since a class cannot be unregistered while a window of it
    // exists.
    window.DestroyWindow();
    UnregisterClass(CFunctionMenuDlg::kActiveSyncWindow, nullptr);
}

TEST_F(FunctionMenu, DeleteAllEndsTheProgramAndTheNextStartIsEmptyWithTheProfileKept)
{
    Start();
    AddList(1, "PRVY", " ", 1, 3);
    AddList(2, "DRUHY", "V", 0, 2);
    ASSERT_TRUE(settings::SetFirmLine(1, L"Lesy a.s."));
    ToFunctionMenu();
    TapKey(L"Zásoba");

    // "Nie" to either question changes nothing.
    for (std::deque<int> no : {std::deque<int>{IDC_BOX_NO}, std::deque<int>{IDC_BOX_YES, IDC_BOX_NO}}) {
        answers = no;
        boxTexts.clear();
        TapKey(L"Všetko vymazať");
        EXPECT_FALSE(platform::QuitPosted());
        EXPECT_EQ(Query("SELECT ID_File FROM WDL_Hlavicka").size(), 2u);
    }
    // The texts are cleared in each round, so these come from the last one, where "yes" to the
    // first question led on to the second.
    EXPECT_EQ(boxTexts, (Strings{L"Vymazať údaje?", L"Všetky údaje budú vymazané!", L"Skutočne všetko vymazať?"}));

    TapKey(L"Všetko vymazať");
    EXPECT_TRUE(platform::QuitPosted());
    // The tables are dropped while the program still runs, not at its exit or next start.
    EXPECT_TRUE(Tables().empty());

    theApp.ExitInstance();
    platform::PumpMessages();
    // The quit request is still posted from the deletion and has to be cleared before the program
    // can run again in this process. The fixture's flag is reset by hand because ExitInstance was
    // called directly.
    platform::ResetQuit();
    started = false;
    Start();
    EXPECT_EQ(Tables(), (std::vector<std::string>{"WDL_Hlavicka", "WDL_Rezivo", "WDL_Rovnacka", "WDL_Tyce",
                                                  "WDL_Vyrezy"}));
    for (const char* table : {"WDL_Hlavicka", "WDL_Vyrezy", "WDL_Rovnacka", "WDL_Tyce", "WDL_Rezivo"})
        EXPECT_TRUE(Query(std::string("SELECT * FROM ") + table).empty()) << table;
    // The firm line is kept in the profile and not in a table, so it outlives the deletion.
    EXPECT_EQ(settings::GetFirmLine(1), CString(L"Lesy a.s."));
}

TEST_F(FunctionMenu, DeleteAllThatCannotFinishDropsNoTable)
{
    Start();
    AddList(1, "PRVY", " ", 1, 3);
    ToFunctionMenu();
    TapKey(L"Zásoba");
    // Another reader keeps the database: the drops cannot be committed.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &reader), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM WDL_Vyrezy", -1, &st, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock; the first step of the SELECT does. The statement stays unfinished
    // during the tap, so the read lock is held for the whole deletion.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    TapKey(L"Všetko vymazať");
    // The statement is finalized first, as sqlite3_close refuses a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_FALSE(platform::QuitPosted());
    EXPECT_EQ(boxTexts.back(), CString(L"Údaje neboli vymazané."));
    // The deletion is all or nothing: every table is still there, and the three pieces of the list
    // are too.
    EXPECT_EQ(Tables(), (std::vector<std::string>{"WDL_Hlavicka", "WDL_Rezivo", "WDL_Rovnacka", "WDL_Tyce",
                                                  "WDL_Vyrezy"}));
    EXPECT_EQ(Query("SELECT ID FROM WDL_Vyrezy").size(), 3u);
}

} // namespace
