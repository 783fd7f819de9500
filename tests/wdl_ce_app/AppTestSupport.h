#pragma once
// Shared helpers of the application tests: start and end theApp in-process on a
// fresh device folder, read the database file directly, answer modal boxes.
#include "Registry.h"
#include "TestDevice.h"
#include "WdlApp.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

// One row of a query, every column as text.
std::vector<std::vector<std::string>> Query(const std::string& dbFile, const std::string& sql);

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // InitInstance with every box answered by its first button; with besideWindowSystem,
    // after what the program's own start does before it (the volume tables read ahead, the
    // work begun beside the window system).
    BOOL Start();
    // ExitInstance (when started) and the quit flag cleared.
    void Stop();
    // Runs the message queue (and the IPC) until pred holds or the time is up.
    bool PumpUntil(const std::function<bool()>& pred, int ms = 10000);

    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }

    TestDevice dev;
    bool started = false;
    bool besideWindowSystem = false;
    std::vector<CString> boxTexts; // static texts of every box the hook answered
};

// Writes HKLM\Software\Microsoft\Shell\Keys\40C<n>: default value and Flags.
void MakeShellKey(int n, const CString& command, DWORD flags);
CString ShellKeyValue(int n, const CString& name);
DWORD ShellKeyFlags(int n);
