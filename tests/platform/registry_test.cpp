// The registry in the device folder and the application profile over it.
#include "AppProfile.h"
#include "Processes.h"
#include "Registry.h"
#include "SqlRecordset.h"
#include "TestDevice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>

namespace {

// Owns one open key handle and closes it at scope end, so a failed ASSERT that leaves the test
// early still releases it. In the tests it is declared after TestDevice and therefore closes
// before the device folder object is destroyed. A test that closes the handle by hand must set h
// back to null, or the destructor closes it again.
struct Key {
    HKEY h = nullptr;
    ~Key() { if (h) RegCloseKey(h); }
};

// The size is in bytes and counts the terminating null, so the seven letters of "MSDAOSP" are
// stored as 8 * sizeof(wchar_t) bytes. A null name writes the key's default value.
LONG SetSz(HKEY k, const wchar_t* name, const wchar_t* value)
{
    return RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
}

} // namespace

TEST(Registry, OpenFailsUntilCreatedAndNamesIgnoreCase)
{
    TestDevice dev;
    Key k;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Shell\\Keys\\40C6", 0, 0, &k.h), ERROR_FILE_NOT_FOUND);
    // The failed open must leave the handle null: the same Key is filled by the create below, and
    // its destructor closes whatever is not null.
    EXPECT_EQ(k.h, nullptr);
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Shell\\Keys\\40C6", 0, nullptr, 0, 0, nullptr, &k.h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    Key again;
    // The same path in other letter case has to reach the existing key, which the disposition
    // proves: it changes from created to opened.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE\\microsoft\\SHELL\\keys\\40c6", 0, nullptr, 0, 0, nullptr, &again.h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    Key opened;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"software\\MICROSOFT\\shell\\Keys\\40c6", 0, 0, &opened.h), ERROR_SUCCESS);
    // The three roots are separate trees.
    Key other;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Microsoft", 0, 0, &other.h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, L"Software", 0, 0, &other.h), ERROR_FILE_NOT_FOUND);
    // Enumeration keeps the case of creation.
    EXPECT_EQ(platform::RegSubkeyNames(HKEY_LOCAL_MACHINE, L"software\\microsoft"), std::vector<CString>{L"Shell"});
}

// Writes string, DWORD and binary values, closes the registry and reads them back through a fresh
// open, so the answers come from the file. Value names are also looked up in a different case from
// the one they were written in.
TEST(Registry, ValuesOfEachTypeRoundTripAndSurviveReopen)
{
    TestDevice dev;
    {
        // The inner scope closes this handle before CloseRegistry runs.
        Key k;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, L"CLSID\\{dfc8bdc0-e378-11d0-9b30-0080c7e9fe95}", 0, nullptr, 0, 0, nullptr, &k.h, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(SetSz(k.h, nullptr, L"MSDAOSP"), ERROR_SUCCESS);
        EXPECT_EQ(SetSz(k.h, L"Popis", L"Šťavnatá smreková guľatina"), ERROR_SUCCESS);
        DWORD all = 0xFFFFFFFF;
        EXPECT_EQ(RegSetValueEx(k.h, L"OLEDB_SERVICES", 0, REG_DWORD, reinterpret_cast<BYTE*>(&all), 4), ERROR_SUCCESS);
        const BYTE bin[] = {0, 1, 2, 0xff};
        EXPECT_EQ(RegSetValueEx(k.h, L"Bin", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
        // A REG_DWORD must be given with its full four bytes; three are refused.
        EXPECT_EQ(RegSetValueEx(k.h, L"Bad", 0, REG_DWORD, bin, 3), ERROR_INVALID_PARAMETER);
    }
    platform::CloseRegistry(); // the next call opens the file again
    Key k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, L"clsid\\{DFC8BDC0-E378-11D0-9B30-0080C7E9FE95}", 0, 0, &k.h), ERROR_SUCCESS);

    DWORD type = 0, cb = 0;
    // An empty name means the default value, just as the null name did when it was written. With
    // no data buffer the call succeeds and reports only type and size.
    ASSERT_EQ(RegQueryValueEx(k.h, L"", nullptr, &type, nullptr, &cb), ERROR_SUCCESS); // the default value
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(cb, 8 * sizeof(wchar_t));
    wchar_t small[4];
    // cb goes in as the room in the buffer and comes out as the size of the data, so it is set
    // anew before each read. Here there is room for 4 characters and the value needs 8: the call
    // fails with ERROR_MORE_DATA but still reports the full size, from which a caller can allocate
    // and retry.
    cb = sizeof small;
    EXPECT_EQ(RegQueryValueEx(k.h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(small), &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 8 * sizeof(wchar_t));
    wchar_t buf[100];
    cb = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(k.h, L"popis", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb), ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"Šťavnatá smreková guľatina");
    DWORD v = 0;
    cb = 4;
    ASSERT_EQ(RegQueryValueEx(k.h, L"oledb_services", nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    std::vector<uint8_t> bin;
    ASSERT_TRUE(platform::RegReadBinary(HKEY_CLASSES_ROOT, L"CLSID\\{dfc8bdc0-e378-11d0-9b30-0080c7e9fe95}", L"Bin", bin));
    EXPECT_EQ(bin, (std::vector<uint8_t>{0, 1, 2, 0xff}));

    // A missing value of an open key is not a missing key.
    cb = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(k.h, L"Old", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::exists(dev.path("registry.db")));
}

// Covers what changes a key after its creation: overwriting, enumerating, deleting a value and
// deleting a subtree, including what a handle still open on a deleted key may do.
TEST(Registry, OverwriteKeepsOrderDeleteValueAndKeyTree)
{
    TestDevice dev;
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"A", 0, nullptr, 0, 0, nullptr, &k.h, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(k.h, L"First", L"1"), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(k.h, L"Second", L"2"), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(k.h, L"FIRST", L"one"), ERROR_SUCCESS); // same value, new data
    // The overwrite through "FIRST" changed the data only: the value keeps its first spelling and
    // its place ahead of Second.
    EXPECT_EQ(platform::RegValueNames(HKEY_LOCAL_MACHINE, L"a"), (std::vector<CString>{L"First", L"Second"}));
    // Room for three characters is too little for "First", which needs six with its null, so index
    // 0 gives ERROR_MORE_DATA. Index 2 lies past the two values and ends the enumeration whatever
    // the buffer size. The count is set again in between because the call may change it.
    wchar_t name[3];
    DWORD cch = 3;
    EXPECT_EQ(RegEnumValue(k.h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 3;
    EXPECT_EQ(RegEnumValue(k.h, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    CString s;
    EXPECT_TRUE(platform::RegReadString(HKEY_LOCAL_MACHINE, L"A", L"first", s));
    EXPECT_EQ(s, L"one");

    EXPECT_EQ(RegDeleteValue(k.h, L"second"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k.h, L"second"), ERROR_FILE_NOT_FOUND);

    // Writing a value also makes the missing keys on its path, here B and C under A. B2 is there
    // because its name begins like B: deleting B must take B\C along but leave this sibling alone.
    ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"A\\B\\C", L"X", 5));
    ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"A\\B2", L"X", 6));
    Key c;
    // Opened before its parent is deleted, so that the handle outlives the key it stands for.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"A\\B\\C", 0, 0, &c.h), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(k.h, L"b"), ERROR_SUCCESS); // with its subkeys
    EXPECT_FALSE(platform::RegKeyExists(HKEY_LOCAL_MACHINE, L"A\\B\\C"));
    EXPECT_TRUE(platform::RegKeyExists(HKEY_LOCAL_MACHINE, L"A\\B2"));
    EXPECT_EQ(RegDeleteKey(k.h, L"B"), ERROR_FILE_NOT_FOUND);
    DWORD v = 0;
    // The handle is still known but its key is gone, hence ERROR_KEY_DELETED; the write must not
    // bring the key back.
    EXPECT_EQ(RegSetValueEx(c.h, L"X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);

    // Closing still works after the key was deleted. Only the second close finds the handle
    // invalid, and the null below keeps the destructor from trying a third time.
    EXPECT_EQ(RegCloseKey(c.h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(c.h), ERROR_INVALID_HANDLE);
    c.h = nullptr;
}

// RegQueryValue takes a subkey path and reads that key's default value, with the size as a LONG.
// The short readers are then checked for which conversions between text and number they make.
TEST(Registry, OldFormsAndShortReaders)
{
    TestDevice dev;
    const wchar_t* appPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, appPaths, L"", L"C:\\Tools\\CEAppMgr.exe"));
    wchar_t buf[250];
    LONG cb = sizeof buf;
    ASSERT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, appPaths, buf, &cb), ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"C:\\Tools\\CEAppMgr.exe");
    // Bytes again, with the null: the path has 21 characters, so 22 are counted.
    EXPECT_EQ(cb, LONG(22 * sizeof(wchar_t)));
    cb = sizeof buf;
    EXPECT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, L"Software\\None", buf, &cb), ERROR_FILE_NOT_FOUND);

    DWORD d = 0;
    // Text is read as a number, with leading blanks skipped. Empty text is no number and fails,
    // although RegReadString accepts the same value as a present but empty string. The other
    // direction is not converted: a DWORD does not read as a string.
    ASSERT_TRUE(platform::RegWriteString(HKEY_CURRENT_USER, L"K", L"Num", L" 42"));
    EXPECT_TRUE(platform::RegReadDword(HKEY_CURRENT_USER, L"K", L"Num", d));
    EXPECT_EQ(d, 42u);
    ASSERT_TRUE(platform::RegWriteString(HKEY_CURRENT_USER, L"K", L"Empty", L""));
    EXPECT_FALSE(platform::RegReadDword(HKEY_CURRENT_USER, L"K", L"Empty", d));
    CString s;
    EXPECT_TRUE(platform::RegReadString(HKEY_CURRENT_USER, L"K", L"Empty", s));
    EXPECT_EQ(s, L"");
    ASSERT_TRUE(platform::RegWriteDword(HKEY_CURRENT_USER, L"K", L"Dw", 7));
    EXPECT_FALSE(platform::RegReadString(HKEY_CURRENT_USER, L"K", L"Dw", s));
}

// The registry follows the current device folder. It must not carry values over from an earlier
// folder, nor keep using an open file whose folder has been removed.
TEST(Registry, EachDeviceFolderHasItsOwnRegistry)
{
    {
        TestDevice a;
        ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"K", L"V", 1));
    }
    TestDevice b;
    DWORD v;
    EXPECT_FALSE(platform::RegReadDword(HKEY_LOCAL_MACHINE, L"K", L"V", v));
    ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"K", L"V", 2));
    // The folder removed and made again at the same place: a fresh registry file.
    std::filesystem::remove_all(b.root());
    std::filesystem::create_directories(b.root());
    // CloseRegistry was deliberately not called after the removal: the registry itself has to
    // notice that its file is gone, otherwise the old value 2 would still be found.
    EXPECT_FALSE(platform::RegReadDword(HKEY_LOCAL_MACHINE, L"K", L"V", v));
    ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"K", L"V", 3));
    EXPECT_TRUE(std::filesystem::exists(b.path("registry.db")));
    // Reopening proves that the 3 went into the new file on disk and not into the removed one.
    platform::CloseRegistry();
    EXPECT_TRUE(platform::RegReadDword(HKEY_LOCAL_MACHINE, L"K", L"V", v));
    EXPECT_EQ(v, 3u);
}

// The registry and a new database are made where their names are: a symbolic link there to
// a missing file outside the device folder is replaced, and nothing is made where it points.
TEST(Registry, TheRegistryAndANewDatabaseTakeThePlaceOfALink)
{
    TestDevice dev;
    const std::string outside = dev.root() + "-outside"; // beside the device folder
    for (const char* name : {"registry.db", "WDL_CE/WDL_CE.cdb"}) {
        SCOPED_TRACE(name);
        // Makes the next registry call open its file anew, so that it meets the link made below.
        // On the second pass it also closes the registry written on the first.
        platform::CloseRegistry();
        std::filesystem::create_directories(dev.path("WDL_CE"));
        std::filesystem::create_symlink(outside, dev.path(name));
        // The registry file comes into being with the first write, the database through its CREATE
        // DATABASE statement; both must treat the link alike.
        if (std::string(name) == "registry.db") {
            ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"K", L"V", 7));
        } else {
            platform::db::SqlRecordset create;
            ASSERT_TRUE(create.Open(L"CREATE DATABASE '\\WDL_CE\\WDL_CE.cdb'", L""));
        }
        EXPECT_FALSE(std::filesystem::exists(outside));
        // symlink_status looks at the name itself and does not follow it, so a link left in place
        // would fail here even if it led to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dev.path(name))));
        // Clears the target in case a failed check left one, so the second name starts with a
        // dangling link too.
        std::filesystem::remove(outside);
    }
    DWORD v = 0;
    EXPECT_TRUE(platform::RegReadDword(HKEY_LOCAL_MACHINE, L"K", L"V", v));
    EXPECT_EQ(v, 7u);
}

namespace {

// Whether the registry file holds a value of that name, as another program reads it.
bool OnDisk(const std::string& file, const char* name)
{
    // A separate read-only connection sees only what has been committed, and it does not create a
    // missing file. If the file cannot be opened or the query cannot be prepared, the answer is
    // false.
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The key is not part of the query, so a test must use value names that occur under no
        // other key.
        sqlite3_prepare_v2(db, "SELECT 1 FROM reg_values WHERE name = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW;
        // The statement has to be finalized before the close, which would otherwise refuse with it
        // outstanding.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

} // namespace

// Follows writes from a batch into the file, looking from two sides: the registry calls, which see
// the batch's own writes at once, and OnDisk, which sees them only after the outermost commit.
TEST(Registry, BatchWritesReachTheFileTogetherAtItsEnd)
{
    TestDevice dev;
    const std::string file = dev.path("registry.db");
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Batch", L"Before", L"b"));
    {
        platform::RegistryBatch batch;
        ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Batch", L"First", L"1"));
        {
            platform::RegistryBatch inner; // joins the outer batch
            ASSERT_TRUE(platform::RegWriteDword(HKEY_LOCAL_MACHINE, L"Batch\\Sub", L"Second", 2));
            // This commit succeeds without reaching the file: "Second" is still absent from it
            // further down, until the outer batch commits.
            EXPECT_TRUE(inner.Commit());
        }
        // A call that undoes its own part (the key stood already) keeps the batch's writes.
        Key k;
        DWORD disp = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"Batch", 0, nullptr, 0, 0, nullptr, &k.h, &disp), ERROR_SUCCESS);
        EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
        // Written and deleted within the same batch, so neither the key nor "Third" may appear in
        // the file after the commit.
        ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Gone\\Deep", L"Third", L"3"));
        EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, L"Gone"), ERROR_SUCCESS);

        // The batch's own calls see its writes; the file holds none of them yet.
        CString s;
        DWORD d = 0;
        EXPECT_TRUE(platform::RegReadString(HKEY_LOCAL_MACHINE, L"Batch", L"First", s));
        EXPECT_TRUE(platform::RegReadDword(HKEY_LOCAL_MACHINE, L"Batch\\Sub", L"Second", d));
        EXPECT_FALSE(platform::RegKeyExists(HKEY_LOCAL_MACHINE, L"Gone"));
        // "Before" was written outside the batch and is found, which shows that the query works
        // and that the two false answers below mean uncommitted writes, not a failed read.
        EXPECT_TRUE(OnDisk(file, "Before"));
        EXPECT_FALSE(OnDisk(file, "First"));
        EXPECT_FALSE(OnDisk(file, "Second"));
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_TRUE(OnDisk(file, "First"));
    EXPECT_TRUE(OnDisk(file, "Second"));
    EXPECT_FALSE(OnDisk(file, "Third"));

    // A program that ends inside a batch leaves nothing of it, and the registry works on.
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcess(L"\\WDL_CE\\wdl_test_child.exe", L"regbatch", nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at a value other than the expected 0, so an exit code that was never filled in cannot
    // pass for success.
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CString s;
    EXPECT_FALSE(platform::RegReadString(HKEY_LOCAL_MACHINE, L"Batch", L"Lost", s));
    EXPECT_TRUE(platform::RegReadString(HKEY_LOCAL_MACHINE, L"Batch", L"First", s));
    // A plain write after the child has ended must reach the file at once, so the child's
    // unfinished batch may leave neither a lock nor an open transaction behind.
    ASSERT_TRUE(platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Batch", L"After", L"a"));
    EXPECT_TRUE(OnDisk(file, "After"));
}

// Profile entries are registry values under HKEY_CURRENT_USER, in Software, then the registry key,
// the program name and the section. Both names are set first because that path is built from them.
TEST(Profile, LivesUnderCompanyAndProgramAndIgnoresCase)
{
    TestDevice dev;
    platform::Profile::SetAppName(L"WDL_CE");
    platform::Profile::SetRegistryKey(L"VELLA");
    EXPECT_EQ(platform::Profile::GetProfileInt(L"Printer", L"Type", 3), 3u);
    EXPECT_EQ(platform::Profile::GetProfileString(L"Internet", L"Meno", L"ftpuser"), L"ftpuser");

    EXPECT_TRUE(platform::Profile::WriteProfileInt(L"Printer", L"Type", 2));
    EXPECT_TRUE(platform::Profile::WriteProfileString(L"Modem", L"Cislo", L"0 905 123 456"));
    EXPECT_EQ(platform::Profile::GetProfileInt(L"PRINTER", L"type", 3), 2u);
    EXPECT_EQ(platform::Profile::GetProfileString(L"modem", L"CISLO"), L"0 905 123 456");
    DWORD v = 0;
    // Reads past the profile, straight from the registry, which pins down the path and shows that
    // WriteProfileInt stores a number and not text.
    EXPECT_TRUE(platform::RegReadDword(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Printer", L"Type", v));
    EXPECT_EQ(v, 2u);

    // A settings-file import writes every value as text; the number still reads.
    EXPECT_TRUE(platform::Profile::WriteProfileString(L"Printer", L"Port", L"4"));
    EXPECT_EQ(platform::Profile::GetProfileInt(L"Printer", L"Port", 1), 4u);
    EXPECT_TRUE(platform::Profile::WriteProfileString(L"Printer", L"Canon", L"ano"));
    EXPECT_EQ(platform::Profile::GetProfileInt(L"Printer", L"Canon", 0), 0u);

    // NULL value deletes the entry, NULL entry the section.
    EXPECT_TRUE(platform::Profile::WriteProfileString(L"Modem", L"Cislo", nullptr));
    EXPECT_EQ(platform::Profile::GetProfileString(L"Modem", L"Cislo", L"-"), L"-");
    EXPECT_TRUE(platform::Profile::WriteProfileString(L"Printer", nullptr, nullptr));
    // The default 9 differs from the stored 2, so getting it back shows that the entry went with
    // its section.
    EXPECT_EQ(platform::Profile::GetProfileInt(L"Printer", L"Type", 9), 9u);
    // The registry key is static and outlives this test, so it is emptied again for those that
    // follow.
    platform::Profile::SetRegistryKey(L"");
}
