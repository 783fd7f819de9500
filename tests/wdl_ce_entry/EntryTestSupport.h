#pragma once
// The running application with its log screen, driven by taps on the on-screen keys
// and the device keys; the database file is read directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDevice.h"
#include "VyrezyDlg.h"
#include "WdlApp.h"

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

using Rows = std::vector<std::string>;

// Rows of a query on the database file, columns joined by "|".
Rows Query(const std::string& dbFile, const std::string& sql);
bool Exec(const std::string& dbFile, const std::string& sql);

// Starts theApp on the device folder of the environment and drives its entry screens
// (scr: the log screen); taps go to the screen shown.
class EntryDriver {
public:
    // Answers every box with its first button and records its texts.
    void Start();
    void Stop();

    std::string Db() const;
    // A list header row: ID_File, type code (" ", "V", "W", "C") and name (Riadok28).
    void AddList(long id, const char* typ, const std::string& name);
    // A piece row written directly (the stock list is ID_File 0).
    void AddLog(long idFile, long id, long cislo, const char* species, long dlzka, long priemer, long kubatura,
                long vyber = 0);
    // Switches to the log screen on list id, as the list menu does.
    void Open(long id);
    // Switches to another screen on list id.
    void OpenScreen(CVellBaseDlg* screen, long id);
    // The screen shown, which the taps reach.
    CVellKeybDlg* Shown() const;

    // Taps the key with this label (or, for bar keys, this action) on the keyboard shown.
    void Tap(const wchar_t* label);
    void TapAction(int action);
    // Taps the key of this action anywhere on the keyboard shown (First, Last...).
    void TapKey(int action);
    // Taps the key of a pick list that shows this entry text on the current page.
    void TapEntry(const wchar_t* text);
    // Saves a picture of the screen as an artefact.
    void Screenshot(const std::string& name);
    void TapDigits(const wchar_t* digits);
    void TapEdit(CWnd& edit);
    void DeviceKey(UINT vk);
    // The back key: bar key 1, then its close timer.
    void Back();
    static CString Text(CWnd& w);
    CString Item(int id);

    CVyrezyDlg* scr = nullptr;
    std::vector<CString> boxes;
};

class EntryTest : public ::testing::Test, public EntryDriver {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
    TestDevice dev;
};
