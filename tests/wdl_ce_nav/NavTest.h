#pragma once
// The navigation screens driven as the user does: the program started in-process on a
// fresh device folder, keys tapped at their pixel positions, rows of the list view
// tapped, boxes answered through the modal hook, the database file read directly.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "TestDevice.h"
#include "VellKeybDlg.h"
#include "WdlApp.h"

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

using Rows = std::vector<std::vector<std::string>>;

class NavApp : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with the device clock at 03.02.2024 09:05.
    void Start();
    // Ends the running program.
    void Stop();
    // Starts the program again, the device clock as it is (another program may hold the
    // registry), up to the end of its start (the other screens built).
    void StartAgain();
    // Runs SQL on the database file through a connection of its own.
    void Exec(const std::string& sql);
    Rows Query(const std::string& sql);
    std::string Db() const { return dev.path("WDL_CE/WDL_CE.cdb"); }

    CVellKeybDlg* Active() const;
    // Taps the key of the active screen's keyboard with this label / at this index.
    void TapKey(const wchar_t* label);
    void TapKeyAt(int index);
    // Bar keys: 0 back, 1 digits, 2 TAB, 3 back space, 4 Delete, 5 OK.
    void TapBar(int n);
    // The back key (it closes through the keyboard's 100 ms timer).
    void Back();
    // Types upper-case letters and blanks on the letters keyboard.
    void Type(const wchar_t* text);
    // Taps (or double-taps) a row of the list selection's view.
    void TapRow(int row, bool twice = false);
    // Taps the list selection's view below its last row.
    void TapBelowRows();
    CString RowText(int row, int col);
    int RowCount();
    CString Text(CWnd* screen, int id);
    // Saves a picture of the active screen into the artefact folder.
    void Shot(const char* name);
    void SetDeviceTime(int hour, int minute);

    TestDevice dev;
    bool started = false;
    // Buttons the next boxes are answered with (empty: the first button); a box's
    // texts are recorded; onBox runs inside the next box before it is answered.
    std::deque<int> answers;
    std::vector<CString> boxTexts;
    std::function<void()> onBox;
};
