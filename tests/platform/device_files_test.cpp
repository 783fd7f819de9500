// Device paths, case-insensitive lookup, wildcard search and the file operations.
#include "DeviceFiles.h"
#include "FifoGuard.h"
#include "FileHandles.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::wstring> Find(const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(pattern, &d);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(d.cFileName);
    while (FindNextFile(h, &d));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

TEST(DevicePaths, MapBelowTheRootWithoutRegardToCase)
{
    TestDevice dev;
    Write(dev.path("WDL_CE/Import/List1.DAT"), "x");
    EXPECT_EQ(platform::HostPath(L"\\WDL_CE\\WDL_CE.cdb"), dev.path("WDL_CE/WDL_CE.cdb"));
    EXPECT_EQ(platform::HostPath(L"\\wdl_ce\\import\\list1.dat"), dev.path("WDL_CE/Import/List1.DAT"));
    EXPECT_EQ(platform::HostPath(L"/wdl_ce//IMPORT/./new.txt"), dev.path("WDL_CE/Import/new.txt"));
    EXPECT_EQ(platform::HostPath(L"\\Storage Card\\WDL_CE.cdb"), dev.path("Storage Card/WDL_CE.cdb"));
    EXPECT_EQ(platform::HostPath(L"\\"), dev.root());
}

TEST(DevicePaths, RootIsReadAtEveryCall)
{
    std::string first;
    {
        TestDevice a;
        first = platform::HostPath(L"\\x");
        EXPECT_EQ(first, a.path("x"));
    }
    TestDevice b;
    EXPECT_EQ(platform::HostPath(L"\\x"), b.path("x"));
}

TEST(DevicePaths, DotDotNeverLeavesTheRoot)
{
    TestDevice dev;
    Write(dev.path("WDL_CE/a.txt"), "a");
    // A name beside the device folder that only this test could make (the folder above
    // is shared with other programs).
    const std::string outside = fs::path(dev.root()).filename().string() + "-x";
    const CString escape = L"\\WDL_CE\\..\\..\\" + CString::FromUtf8(outside);
    for (const wchar_t* p : {L"\\..\\etc\\passwd", escape.c_str(), L"..", L"\\WDL_CE\\..", L"\\a/../../b"}) {
        SCOPED_TRACE(CString(p).ToUtf8());
        EXPECT_EQ(platform::HostPath(p), "");
        EXPECT_FALSE(CopyFile(L"\\WDL_CE\\a.txt", p, FALSE));
        EXPECT_FALSE(DeleteFile(p));
        EXPECT_EQ(platform::OpenDeviceFile(p, "wb"), nullptr);
        EXPECT_FALSE(CreateDirectory(p, nullptr));
    }
    EXPECT_FALSE(fs::exists(fs::path(dev.root()).parent_path() / outside));
}

TEST(DevicePaths, SafeFileNameGivesOneHarmlessComponent)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Zoznam 1", L"Zoznam 1"},
        {L"Výrezy č.2", L"Výrezy č.2"},
        {L"..", L"_"},
        {L".", L"_"},
        {L"", L"_"},
        {L"   ", L"_"},
        {L"a/b\\c", L"a_b_c"},
        {L"..\\..\\etc", L".._.._etc"},
        {L"C:x*y?\"<>|", L"C_x_y_____"},
        {L"tab\there\n", L"tab_here_"},
        {L"name. . ", L"name"},
        {L"a\xd800" L"b\xdcff" L"c", L"a_b_c"}, // what a text of no valid UTF-8 reads as
        {L"x\x1fffff", L"x_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SafeFileName(c.in), CString(c.out)) << CString(c.in).ToUtf8();
    EXPECT_EQ(platform::SafeFileName(CString(L'x', 300)).GetLength(), 120);

    // The stem of a print file's name ("<stem>.rtf"): the same, but trailing blanks and dots
    // stay, as the list name's column has them.
    const Case stems[] = {
        {L"Zoznam    ", L"Zoznam    "},
        {L"a/b. ", L"a_b. "},
        {L"..", L".."},
        {L"", L"_"},
        {L"a\xdce9" L"b\xdcff ", L"a_b_ "},
        {L"tab\there", L"tab_here"},
    };
    for (const auto& c : stems)
        EXPECT_EQ(platform::SafeFileName(c.in, platform::NamePart::Stem), CString(c.out)) << CString(c.in).ToUtf8();
    EXPECT_EQ(platform::SafeFileName(CString(L' ', 300), platform::NamePart::Stem), CString(L' ', 120));

    TestDevice dev;
    std::string h = platform::HostPath(L"\\WDL_CE\\Export\\" + platform::SafeFileName(L"../../../../tmp/evil"));
    EXPECT_EQ(h.rfind(dev.root() + "/", 0), 0u) << h;
}

TEST(DevicePaths, WildcardSearchIgnoresCaseAndComesInNameOrder)
{
    TestDevice dev;
    for (const char* n : {"b.dat", "A.DAT", "c.Dat", "notes.txt", "dat", "x.dat.bak"})
        Write(dev.path(n), n);
    fs::create_directories(dev.path("Sub.dat"));
    EXPECT_EQ(Find(L"\\*.dat"), (std::vector<std::wstring>{L"A.DAT", L"Sub.dat", L"b.dat", L"c.Dat"}));
    EXPECT_EQ(Find(L"\\?.DAT").size(), 3u);
    EXPECT_EQ(Find(L"\\*.*").size(), 7u);
    EXPECT_TRUE(Find(L"\\*.xyz").empty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Find(L"\\Missing\\*.dat").empty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // An existence test with a plain name, as start-up does for folders.
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(L"\\SUB.DAT", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFile(L"\\b.dat", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_FALSE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_FALSE(FindClose(h));
}

TEST(DevicePaths, WildcardMatching)
{
    EXPECT_TRUE(platform::WildcardMatch(L"*.dat", L"ZOZNAM.DAT"));
    EXPECT_TRUE(platform::WildcardMatch(L"*", L""));
    EXPECT_TRUE(platform::WildcardMatch(L"*.*", L"noext"));
    EXPECT_TRUE(platform::WildcardMatch(L"a*b*c", L"aXXbYYc"));
    EXPECT_FALSE(platform::WildcardMatch(L"a*b*c", L"aXXbYY"));
    EXPECT_TRUE(platform::WildcardMatch(L"Čís?o", L"čísLO"));
    EXPECT_FALSE(platform::WildcardMatch(L"*.dat", L"x.dat.bak"));
}

TEST(DeviceFileOps, CopyOverwritesOnlyWhenAllowedAndFailsWhole)
{
    TestDevice dev;
    Write(dev.path("WDL_CE/WDL_CE.cdb"), "database");
    fs::create_directories(dev.path("Storage Card"));
    EXPECT_TRUE(CopyFile(L"\\WDL_CE\\WDL_CE.cdb", L"\\storage card\\WDL_CE.cdb", FALSE));
    EXPECT_EQ(Read(dev.path("Storage Card/WDL_CE.cdb")), "database");

    Write(dev.path("WDL_CE/WDL_CE.cdb"), "newer");
    EXPECT_FALSE(CopyFile(L"\\WDL_CE\\WDL_CE.cdb", L"\\Storage Card\\WDL_CE.cdb", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(Read(dev.path("Storage Card/WDL_CE.cdb")), "database");
    EXPECT_TRUE(CopyFile(L"\\WDL_CE\\WDL_CE.cdb", L"\\Storage Card\\wdl_ce.CDB", FALSE));
    EXPECT_EQ(Read(dev.path("Storage Card/WDL_CE.cdb")), "newer");

    // No card folder: the copy fails and leaves nothing behind.
    EXPECT_FALSE(CopyFile(L"\\WDL_CE\\WDL_CE.cdb", L"\\Speicherkarte\\WDL_CE.cdb", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // A missing source leaves the target as it was.
    EXPECT_FALSE(CopyFile(L"\\Storage Card\\missing.cdb", L"\\WDL_CE\\WDL_CE.cdb", FALSE));
    EXPECT_EQ(Read(dev.path("WDL_CE/WDL_CE.cdb")), "newer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dev.path("Storage Card")), {}), 1);
}

TEST(DeviceFileOps, DeleteMoveFoldersAttributesAndSizes)
{
    TestDevice dev;
    EXPECT_TRUE(CreateDirectory(L"\\WDL_CE", nullptr));
    EXPECT_FALSE(CreateDirectory(L"\\wdl_ce", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CreateDirectory(L"\\wdl_ce\\Export", nullptr));
    EXPECT_TRUE(fs::is_directory(dev.path("WDL_CE/Export")));
    EXPECT_FALSE(CreateDirectory(L"\\No\\Such", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    Write(dev.path("WDL_CE/a.dat"), "12345");
    EXPECT_EQ(platform::FileSize(L"\\WDL_CE\\A.DAT"), 5);
    EXPECT_EQ(platform::FileSize(L"\\WDL_CE"), -1);
    EXPECT_EQ(platform::FileSize(L"\\WDL_CE\\none"), -1);
    EXPECT_TRUE(platform::FileExists(L"\\wdl_ce\\a.dat"));
    EXPECT_TRUE(platform::FolderExists(L"\\WDL_CE\\EXPORT"));
    EXPECT_FALSE(platform::FolderExists(L"\\WDL_CE\\a.dat"));
    EXPECT_EQ(GetFileAttributes(L"\\WDL_CE"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributes(L"\\nothing"), DWORD(INVALID_FILE_ATTRIBUTES));

    Write(dev.path("WDL_CE/b.dat"), "b");
    EXPECT_FALSE(MoveFile(L"\\WDL_CE\\a.dat", L"\\WDL_CE\\B.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFile(L"\\WDL_CE\\a.dat", L"\\WDL_CE\\Export\\Moved.dat"));
    EXPECT_EQ(Read(dev.path("WDL_CE/Export/Moved.dat")), "12345");

    EXPECT_TRUE(DeleteFile(L"\\wdl_ce\\B.DAT"));
    EXPECT_FALSE(fs::exists(dev.path("WDL_CE/b.dat")));
    EXPECT_FALSE(DeleteFile(L"\\WDL_CE\\b.dat"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFile(L"\\WDL_CE\\Export"));
    EXPECT_FALSE(RemoveDirectory(L"\\WDL_CE\\Export"));
    EXPECT_TRUE(DeleteFile(L"\\WDL_CE\\Export\\moved.dat"));
    EXPECT_TRUE(RemoveDirectory(L"\\WDL_CE\\Export"));
}

// Every call gives the error that the handheld's call gives, whichever open or mapping it goes
// through: a name taken is ERROR_FILE_EXISTS to a call that creates a file, as CreateFile with
// CREATE_NEW gives it, and ERROR_ALREADY_EXISTS to CreateDirectory and MoveFile; a running
// program opened for writing is a sharing violation.
TEST(DeviceFileOps, EachCallGivesTheErrorOfTheHandheldsCall)
{
    TestDevice dev;
    Write(dev.path("WDL_CE/a.dat"), "a");
    Write(dev.path("WDL_CE/b.dat"), "b");
    fs::copy_file("/bin/sleep", dev.path("run.exe"));
    fs::permissions(dev.path("run.exe"), fs::perms::owner_all);
    std::string program = dev.path("run.exe"), seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t running = -1;
    ASSERT_EQ(::posix_spawn(&running, program.c_str(), nullptr, nullptr, argv, environ), 0);

    auto createFile = [](const wchar_t* name, DWORD access, DWORD creation) {
        HANDLE h = CreateFileW(name, access, 0, nullptr, creation, 0, nullptr);
        return h != INVALID_HANDLE_VALUE && CloseHandle(h);
    };
    auto deviceFile = [](const wchar_t* name, const char* mode) { return platform::DeviceFile(name, mode).IsOpen(); };
    const struct {
        const char* call;
        std::function<bool()> succeeds;
        DWORD error;
    } cases[] = {
        {"CreateFile, CREATE_NEW", [&] { return createFile(L"\\WDL_CE\\A.DAT", GENERIC_WRITE, CREATE_NEW); }, ERROR_FILE_EXISTS},
        {"CopyFile, fail if there", [] { return CopyFile(L"\\WDL_CE\\a.dat", L"\\WDL_CE\\b.dat", TRUE); }, ERROR_FILE_EXISTS},
        {"DeviceFile, \"wbx\"", [&] { return deviceFile(L"\\WDL_CE\\a.dat", "wbx"); }, ERROR_FILE_EXISTS},
        {"CreateDirectory", [] { return CreateDirectory(L"\\wdl_ce", nullptr); }, ERROR_ALREADY_EXISTS},
        {"MoveFile", [] { return MoveFile(L"\\WDL_CE\\a.dat", L"\\WDL_CE\\B.dat"); }, ERROR_ALREADY_EXISTS},
        {"CreateFile, a running program", [&] { return createFile(L"\\run.exe", GENERIC_WRITE, OPEN_EXISTING); },
         ERROR_SHARING_VIOLATION},
        {"DeviceFile, a running program", [&] { return deviceFile(L"\\run.exe", "r+b"); }, ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.succeeds());
        EXPECT_EQ(GetLastError(), c.error);
    }
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(Read(dev.path("WDL_CE/a.dat")), "a");
    EXPECT_EQ(Read(dev.path("WDL_CE/b.dat")), "b");
}

TEST(DeviceFileOps, DeviceFileWritesDurablyAndKeepsNewNamesCase)
{
    TestDevice dev;
    fs::create_directories(dev.path("WDL_CE"));
    {
        platform::DeviceFile f(L"\\wdl_ce\\Zoznam Č1.dat", "wb");
        ASSERT_TRUE(f.IsOpen());
        std::fputs("AD line\r\n", f.get());
        EXPECT_TRUE(f.Close(true));
    }
    EXPECT_EQ(Read(dev.path("WDL_CE/Zoznam Č1.dat")), "AD line\r\n");
    std::FILE* f = platform::OpenDeviceFile(L"\\WDL_CE\\zoznam č1.DAT", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("more", f);
    EXPECT_TRUE(platform::CloseDeviceFile(f, true));
    EXPECT_EQ(Read(dev.path("WDL_CE/Zoznam Č1.dat")), "AD line\r\nmore");

    platform::DeviceFile missing;
    EXPECT_FALSE(missing.Open(L"\\WDL_CE\\none.txt", "rb"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(missing.Open(L"\\NoFolder\\x.txt", "wb"));
}

// A file opened to be written (created or written over) takes the place of a symbolic link
// at its name; what the link names, outside the device folder, is neither written nor made.
// A name that must be new ("x") counts a link as a name taken.
TEST(DeviceFileOps, AFileOpenedToWriteReplacesALinkAtItsName)
{
    TestDevice dev;
    const fs::path outside = dev.root() + "-outside"; // beside the device folder
    for (const char* mode : {"wb", "ab", "w+b", "a+b", "wbx"}) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (dangling ? ", dangling link" : ""));
            if (!dangling)
                std::ofstream(outside) << "outside";
            fs::create_symlink(outside, dev.path("print.rtf"));
            platform::DeviceFile f;
            const bool opened = f.Open(L"\\print.rtf", mode);
            if (std::string(mode) == "wbx") {
                EXPECT_FALSE(opened);
                EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
                EXPECT_TRUE(fs::is_symlink(dev.path("print.rtf")));
            } else {
                ASSERT_TRUE(opened);
                std::fputs("job", f.get());
                EXPECT_TRUE(f.Close(true));
                EXPECT_FALSE(fs::is_symlink(dev.path("print.rtf")));
                EXPECT_EQ(Read(dev.path("print.rtf")), "job");
            }
            EXPECT_EQ(fs::exists(outside), !dangling);
            if (!dangling) {
                EXPECT_EQ(Read(outside.string()), "outside");
            }
            fs::remove(outside);
            fs::remove(dev.path("print.rtf"));
        }
    }
}

namespace {

// Names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t Inode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

} // namespace

TEST(WholeFiles, NewFilesTakeTheSpaceOfFilesSetAsideAndTheRestGoes)
{
    TestDevice dev;
    Write(dev.path("OLD1.DAT"), std::string(20000, 'o'));
    Write(dev.path("OLD2.DAT"), "short");
    Write(dev.path("OLD3.DAT"), "third");
    Write(dev.path("outside.bin"), "not to be touched");
    ASSERT_EQ(::link(dev.path("outside.bin").c_str(), dev.path("LINKED.DAT").c_str()), 0);
    const ino_t old1 = Inode(dev.path("OLD1.DAT")), old2 = Inode(dev.path("OLD2.DAT"));

    platform::SetAsideFiles old;
    for (const wchar_t* name : {L"\\LINKED.DAT", L"\\old1.dat", L"\\OLD2.DAT", L"\\OLD3.DAT"})
        ASSERT_TRUE(old.Add(name)) << CString(name).ToUtf8();
    EXPECT_EQ(Names(dev.root()).size(), 5u); // out of sight at once, under temporary names
    EXPECT_FALSE(fs::exists(dev.path("OLD1.DAT")));
    EXPECT_FALSE(old.Add(L"\\OLD1.DAT"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    const std::string longer(30000, 'n');
    std::vector<bool> ok = platform::WriteWholeFiles({{L"\\A.DAT", "new a"}, {L"\\B.DAT", longer}, {L"\\C.DAT", ""}}, &old);
    EXPECT_EQ(ok, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Read(dev.path("A.DAT")), "new a"); // written over a longer file: cut to its length
    EXPECT_EQ(Read(dev.path("B.DAT")), longer);
    EXPECT_EQ(Read(dev.path("C.DAT")), "");
    EXPECT_EQ(Read(dev.path("outside.bin")), "not to be touched"); // a file with another link is never written over
    EXPECT_EQ(Names(dev.root()), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT", "outside.bin"}));
    const std::vector<ino_t> now{Inode(dev.path("A.DAT")), Inode(dev.path("B.DAT")), Inode(dev.path("C.DAT"))};
    EXPECT_NE(std::find(now.begin(), now.end(), old1), now.end());
    EXPECT_NE(std::find(now.begin(), now.end(), old2), now.end());
    struct stat st {};
    ASSERT_EQ(::stat(dev.path("A.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WholeFiles, FilesSetAsideByPatternTakeUpLeftoversAndCanTakeTheirNamesAgain)
{
    TestDevice dev;
    Write(dev.path("A.DAT"), "a");
    Write(dev.path("b.dat"), "b");
    Write(dev.path("C.TXT"), "c");
    Write(dev.path("X.DAT.wdltmp-abc123"), "left by a killed export");
    Write(dev.path("Y.TXT.wdltmp-abc123"), "not ours");
    fs::create_directories(dev.path("D.DAT"));
    fs::create_directory_symlink(dev.path("D.DAT"), dev.path("E.DAT"));
    const std::vector<std::string> others{"C.TXT", "D.DAT", "E.DAT", "Y.TXT.wdltmp-abc123"};
    auto visible = [&] {
        std::vector<std::string> v;
        for (const std::string& n : Names(dev.root()))
            if (n.find(".DAT.wdltmp-") == std::string::npos && n.find(".dat.wdltmp-") == std::string::npos)
                v.push_back(n);
        return v;
    };
    {
        platform::SetAsideFiles old;
        ASSERT_TRUE(old.AddMatching(L"\\*.dat"));
        EXPECT_EQ(visible(), others);
        EXPECT_EQ(Names(dev.root()).size(), others.size() + 3); // two set aside and the leftover
        old.PutBack(); // they take their names again; the leftover stays as it was
        EXPECT_EQ(Read(dev.path("A.DAT")), "a");
        EXPECT_EQ(Read(dev.path("b.dat")), "b");
        EXPECT_EQ(Read(dev.path("X.DAT.wdltmp-abc123")), "left by a killed export");
    }
    EXPECT_EQ(Names(dev.root()).size(), others.size() + 3); // nothing deleted after a put-back

    platform::SetAsideFiles old;
    ASSERT_TRUE(old.AddMatching(L"\\*.dat"));
    int meanwhile = 0;
    std::vector<bool> ok = platform::WriteWholeFiles({{L"\\N1.DAT", "1"}, {L"\\N2.DAT", "2"}}, &old, [&] { ++meanwhile; });
    EXPECT_EQ(ok, (std::vector<bool>{true, true}));
    EXPECT_EQ(meanwhile, 1);
    std::vector<std::string> now = others;
    now.insert(now.begin() + 3, {"N1.DAT", "N2.DAT"});
    EXPECT_EQ(Names(dev.root()), now); // the set-aside files and the leftover are gone
    EXPECT_EQ(Read(dev.path("N2.DAT")), "2");
}

// Names as long as the file system holds: their temporary names (set aside, a copy's, a
// whole file's) could not be that long, and still each file is copied, set aside, put back
// and written whole. A temporary name drops whole letters to fit, never a part of one.
TEST(WholeFiles, FilesOfTheLongestNamesAreSetAsideCopiedAndWrittenWhole)
{
    auto validUtf8 = [](const std::string& n) {
        const std::wstring w = platform::FileNameFromHost(n).str();
        return std::none_of(w.begin(), w.end(), [](wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
    };
    std::string letters; // 123 two-byte letters: a cut at an odd byte splits one
    for (int i = 0; i < 123; ++i)
        letters += "\xC5\xBE"; // ž
    for (const std::string& name : {std::string(251, 'r') + ".dat", letters + ".dat", letters + "abcd.dat"}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), platform::kMaxNameBytes);
        TestDevice dev;
        const CString device = L"\\" + platform::FileNameFromHost(name);
        Write(dev.path(name), "long");
        fs::create_directories(dev.path("Card"));
        EXPECT_TRUE(CopyFile(device, L"\\Card" + device, FALSE));
        EXPECT_EQ(Read(dev.path("Card/" + name)), "long");
        {
            platform::SetAsideFiles old;
            ASSERT_TRUE(old.AddMatching(L"\\*.dat"));
            const std::vector<std::string> aside = Names(dev.root()); // "Card" and the one set aside
            ASSERT_EQ(aside.size(), 2u);
            EXPECT_EQ(aside[1].substr(aside[1].size() - 18, 12), ".dat.wdltmp-");
            EXPECT_LE(aside[1].size(), platform::kMaxNameBytes);
            EXPECT_TRUE(validUtf8(aside[1])) << aside[1];
            EXPECT_EQ(aside[1].substr(0, 8), name.substr(0, 8));
            old.PutBack();
            EXPECT_EQ(Read(dev.path(name)), "long");
        }
        EXPECT_TRUE(platform::WriteWholeFile(device, "whole"));
        EXPECT_EQ(Read(dev.path(name)), "whole");
        EXPECT_EQ(platform::WriteWholeFiles({{L"\\Card" + device, "in pieces"}}), (std::vector<bool>{true}));
        EXPECT_EQ(Read(dev.path("Card/" + name)), "in pieces");
        EXPECT_EQ(Names(dev.root()), (std::vector<std::string>{"Card", name}));
        EXPECT_EQ(Names(dev.path("Card")), (std::vector<std::string>{name}));
    }
}

// One rule fits a name under the limit, for the device's names as for the Linux ones.
TEST(WholeFiles, ANameIsFittedByWholeLettersBeforeItsLastFour)
{
    const CString z(L"\u017E");
    CString longName;
    for (int i = 0; i < 130; ++i)
        longName += z;
    struct Case {
        CString name;
        size_t reserve;
        CString fitted;
    } cases[] = {
        {L"kratky.dat", 30, L"kratky.dat"},
        {longName + L".dat", 0, longName.Left(125) + L".dat"},             // 125 x 2 + 4 = 254
        {longName + L".dat", 11, longName.Left(120) + L".dat"},            // 240 + 4 + 11 = 255
        {longName + L"\xDC80" L".dat", 0, longName.Left(125) + L".dat"},   // an escaped byte is one letter
        {L"ab", 300, L"ab"},                                               // no more than four to keep
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FitFileName(c.name, c.reserve), c.fitted) << c.name.GetLength() << " " << c.reserve;
        EXPECT_EQ(platform::TemporaryName("/d/" + platform::HostFileName(c.name)),
                  "/d/" + platform::HostFileName(platform::FitFileName(c.name, 14)) + ".wdltmp-XXXXXX");
    }
}

// The export's way: many files one after another, each written in pieces as it is made,
// more of them than are synced at once; one dropped on its way, one that cannot be made.
TEST(WholeFiles, FilesWrittenInPiecesOneAfterAnotherEachStandWholeAndADroppedOneLeavesNothing)
{
    TestDevice dev;
    Write(dev.path("OLD.DAT"), std::string(50000, 'o'));
    platform::SetAsideFiles old;
    ASSERT_TRUE(old.Add(L"\\OLD.DAT"));
    std::map<std::string, std::string> expected;
    std::vector<bool> expectedOk;
    {
        platform::WholeFilesWriter writer(&old);
        for (int i = 0; i < 40; ++i) {
            const std::string name = "F" + std::to_string(i) + ".DAT";
            ASSERT_TRUE(writer.Begin(CString::FromUtf8("\\" + name)));
            // Mostly small files; the dropped one handed over in part before it is dropped, and
            // one larger than what may wait to be written.
            const int pieces = i == 20 ? 60 : 3;
            const size_t size = i == 20 ? 100000 : i == 7 ? 70000 : size_t(1000 + i * 37);
            std::string content;
            for (int c = 0; c < pieces; ++c) {
                const std::string piece(size + size_t(c), char('a' + (i + c) % 26));
                content += piece;
                EXPECT_TRUE(writer.Write(piece));
            }
            if (i == 7) { // not wanted after all
                writer.Drop();
                continue;
            }
            writer.End();
            expected[name] = content;
            expectedOk.push_back(true);
        }
        EXPECT_FALSE(writer.Begin(L"\\..\\ESC.DAT"));
        EXPECT_FALSE(writer.Write("x"));
        writer.End();
        expectedOk.push_back(false);
        EXPECT_EQ(writer.Finish(), expectedOk);
    }
    std::vector<std::string> names;
    for (const auto& [name, content] : expected) {
        names.push_back(name);
        EXPECT_EQ(Read(dev.path(name)), content) << name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(dev.root()), names); // nothing of the dropped one, the refused one or the old file
}

TEST(WholeFiles, AFileThatCannotBeWrittenLeavesNothingBehindAndTheOthersStand)
{
    TestDevice dev;
    fs::create_directories(dev.path("BAD.DAT")); // a folder where a file should go
    Write(dev.path("OLD.DAT"), "old");
    {
        platform::SetAsideFiles old;
        ASSERT_TRUE(old.Add(L"\\OLD.DAT"));
        std::vector<bool> ok =
            platform::WriteWholeFiles({{L"\\BAD.DAT", "x"}, {L"\\GOOD.DAT", "good"}, {L"\\..\\ESC.DAT", "y"}}, &old);
        EXPECT_EQ(ok, (std::vector<bool>{false, true, false}));
    }
    EXPECT_EQ(Read(dev.path("GOOD.DAT")), "good");
    EXPECT_EQ(Names(dev.root()), (std::vector<std::string>{"BAD.DAT", "GOOD.DAT"}));
    EXPECT_TRUE(fs::is_empty(dev.path("BAD.DAT")));

    // Set aside and never written over (the caller gave up): deleted when the set goes.
    Write(dev.path("STALE.DAT"), "stale");
    {
        platform::SetAsideFiles old;
        ASSERT_TRUE(old.Add(L"\\STALE.DAT"));
        EXPECT_FALSE(old.Add(L"\\BAD.DAT")); // a folder is not set aside
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(Names(dev.root()), (std::vector<std::string>{"BAD.DAT", "GOOD.DAT"}));
}

// Names that are no valid UTF-8 (another encoding, cut short, overlong forms, encoded
// surrogates): a name found is a name that opens the file of its very bytes, and two
// names are one file exactly when the lookup takes them for one.
TEST(DevicePaths, NamesThatAreNoValidUtf8AreFoundAndOpenedByTheirBytes)
{
    TestDevice dev;
    const std::string names[] = {"\xff\xfe.dat", "caf\xe9.dat", "a\xc3.dat", "\xc0\xaf.dat", "\xed\xa0\x80.dat",
                                 "\xed\xb0\x80.dat", "\xf4\x90\x80\x80.dat", "\xc4\x8dierny.dat"};
    for (const std::string& n : names)
        Write(dev.path("WDL_CE/Import/" + n), "bytes of " + n);
    std::vector<std::wstring> found = Find(L"\\WDL_CE\\Import\\*.dat");
    ASSERT_EQ(found.size(), std::size(names));
    for (const std::wstring& name : found) {
        const std::string bytes = platform::HostFileName(name);
        SCOPED_TRACE(bytes);
        EXPECT_EQ(platform::FileNameFromHost(bytes), CString(name));
        const CString path = L"\\WDL_CE\\Import\\" + CString(name);
        EXPECT_EQ(platform::HostPath(path), dev.path("WDL_CE/Import/" + bytes));
        std::FILE* f = platform::OpenDeviceFile(path, "rb");
        ASSERT_NE(f, nullptr);
        char buf[64] = {};
        EXPECT_EQ(std::string(buf, std::fread(buf, 1, sizeof buf, f)), "bytes of " + bytes);
        std::fclose(f);
        EXPECT_TRUE(MoveFile(path, path + L".x"));
        EXPECT_TRUE(DeleteFile(path + L".x"));
    }
    EXPECT_TRUE(fs::is_empty(dev.path("WDL_CE/Import")));
    // Valid names convert as UTF-8; a character that stands for a byte is that byte again.
    EXPECT_EQ(platform::HostFileName(L"\u010dierny"), "\xc4\x8dierny");
    EXPECT_EQ(platform::FileNameFromHost("\xc4\x8dierny"), CString(L"\u010dierny"));
    EXPECT_EQ(platform::FileNameFromHost("\xff"), CString(L"\xdcff"));

    // The check of names and the lookup agree: names whose bytes are not the same stay
    // apart, however their text reads (each encoded surrogate, its bytes escaped, is a
    // different name), while case still folds.
    EXPECT_FALSE(platform::SameFileName(platform::FileNameFromHost("\xed\xa0\x80"), platform::FileNameFromHost("\xed\xb0\x80")));
    EXPECT_FALSE(platform::SameFileName(platform::FileNameFromHost("\xff"), L"\ufffd"));
    EXPECT_FALSE(platform::SameFileName(CString(L"\xd800"), CString(L"\xdc00")));
    EXPECT_TRUE(platform::SameFileName(L"\u010cIERNY\xdcff", L"\u010dierny\xdcff"));
    Write(dev.path("\xed\xa0\x80.DAT"), "first");
    EXPECT_EQ(platform::HostPath(CString(L"\\\xdc00.DAT")), dev.path("\xed\xb0\x80.DAT")); // no other file taken for it
}

// No operation on a file waits on a FIFO (or opens another non-regular file) that has
// the name of one: it is refused, and the FIFO is left as it is.
TEST(DeviceFileOps, NoOperationWaitsOnAFifo)
{
    TestDevice dev;
    Write(dev.path("GOOD.DAT"), "good");
    fs::create_directories(dev.path("Storage Card"));
    FifoGuard fifo(dev.path("OLD.DAT"));
    FifoGuard cardFifo(dev.path("Storage Card/GOOD.DAT"));
    for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
        SCOPED_TRACE(mode);
        platform::DeviceFile f;
        EXPECT_FALSE(f.Open(L"\\OLD.DAT", mode));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_EQ(platform::OpenDeviceFile(L"\\old.dat", mode), nullptr);
    }
    EXPECT_FALSE(CopyFile(L"\\OLD.DAT", L"\\Storage Card\\OLD.DAT", FALSE));
    EXPECT_FALSE(CopyFile(L"\\GOOD.DAT", L"\\Storage Card\\GOOD.DAT", FALSE));
    EXPECT_FALSE(platform::WriteWholeFile(L"\\OLD.DAT", "new"));
    EXPECT_EQ(platform::WriteWholeFiles({{L"\\OLD.DAT", "new"}, {L"\\NEW.DAT", "new"}}), (std::vector<bool>{false, true}));
    EXPECT_FALSE(platform::PlainFileExists(L"\\OLD.DAT"));
    EXPECT_TRUE(platform::PlainFileExists(L"\\GOOD.DAT"));
    std::string bytes;
    EXPECT_EQ(platform::ReadOutsideFile(L"\\OLD.DAT", 100, bytes), platform::ReadResult::Refused);
    {
        // Set aside with the files of its pattern, it is left alone and named; the others go.
        platform::SetAsideFiles old;
        std::vector<CString> leftAlone;
        EXPECT_TRUE(old.AddMatching(L"\\*.dat", nullptr, &leftAlone));
        EXPECT_EQ(leftAlone, (std::vector<CString>{CString(L"OLD.DAT")}));
        platform::WriteWholeFiles({{L"\\OTHER.DAT", "x"}}, &old);
    }
    EXPECT_FALSE(fs::exists(dev.path("GOOD.DAT")));
    EXPECT_TRUE(fs::is_fifo(dev.path("OLD.DAT")));
    EXPECT_TRUE(fs::is_fifo(dev.path("Storage Card/GOOD.DAT")));
    EXPECT_FALSE(fs::exists(dev.path("Storage Card/OLD.DAT")));
    EXPECT_FALSE(fifo.Fired());
    EXPECT_FALSE(cardFifo.Fired());
}
