// The settings profile and the import of the settings file "\WDL_CE\WDL.ini".
#include "AppProfile.h"
#include "CodePage.h"
#include "CodeTables.h"
#include "Registry.h"
#include "SecretStore.h"
#include "Settings.h"
#include "TestDevice.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

using namespace settings;
using platform::Profile;
namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Profile::SetRegistryKey(L"VELLA");
        Profile::SetAppName(L"WDL_CE");
        ResetCodeTables();
        fs::create_directories(dev.path("WDL_CE"));
    }
    void TearDown() override
    {
        ResetCodeTables();
        SetCursor(nullptr);  // the import leaves the wait cursor to its caller
    }

    void WriteIni(const std::string& bytes)
    {
        std::ofstream(dev.path("WDL_CE/WDL.ini"), std::ios::binary) << bytes;
    }
    bool IniExists() const { return fs::exists(dev.path("WDL_CE/WDL.ini")); }

    std::vector<CString> Import()
    {
        ImportSettingsFile(keys);
        std::vector<CString> v;
        for (POSITION p = keys.GetHeadPosition(); p;)
            v.push_back(keys.GetNext(p));
        return v;
    }

    std::string RegistryBytes() const
    {
        std::ifstream f(dev.path("registry.db"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    TestDevice dev;
    CStringList keys;
};

// Does the file hold the text as UTF-8, UTF-16LE or UTF-32LE?
bool Contains(const std::string& hay, const CString& s)
{
    std::string w16, w32;
    for (wchar_t c : s.str()) {
        auto u = uint32_t(c);
        w16 += char(u & 0xFF), w16 += char((u >> 8) & 0xFF);
        w32 += w16.substr(w16.size() - 2), w32 += char((u >> 16) & 0xFF), w32 += char(u >> 24);
    }
    return hay.find(s.ToUtf8()) != std::string::npos || hay.find(w16) != std::string::npos ||
           hay.find(w32) != std::string::npos;
}

TEST_F(SettingsTest, ImportWritesSectionsKeysAndValuesAsTheFileHasThem)
{
    // Windows-1250 "Píla Čadca" (í = ED, Č = C8), CR LF and LF mixed, odd case,
    // quotes, blanks, "=" in a value, a key line before any section.
    WriteIni("Top=1\r\n"
             "[Modem]\r\n"
             "Cislo= 0905 123 456 \r\n"
             "\r\n"
             "[FIRMA]\n"
             "firma1=\"P\xedla \xc8" "adca\"\n"
             "Firma2=a=b\"c\"\n"
             "   \n"
             "no equals here\n"
             "[Hlavicka]\r\n"
             "Riadok3=\"Odberate\xbe\"");
    std::vector<CString> list = Import();

    EXPECT_FALSE(IniExists());
    EXPECT_EQ(list, (std::vector<CString>{L"Top", L"[Modem]", L"Cislo", L"[FIRMA]", L"firma1", L"Firma2", L"   ", L"",
                                          L"[Hlavicka]", L"Riadok3"}));
    EXPECT_EQ(GetModemNumber(), L" 0905 123 456 ");
    EXPECT_EQ(GetFirmLine(1), L"Píla Čadca");
    EXPECT_EQ(GetFirmLine(2), L"a=bc");
    EXPECT_EQ(GetFirmLine(3), L"");
    EXPECT_EQ(GetHeaderCaption(3), L"Odberateľ");
    EXPECT_EQ(Profile::GetProfileString(L"Firma", L"   ", L"missing"), L"");
    EXPECT_EQ(Profile::GetProfileString(L"Firma", L""), L"no equals here");
    EXPECT_EQ(Profile::GetProfileString(L"", L"Top"), L"1");
    // Stored where the program's profile lives.
    CString v;
    EXPECT_TRUE(platform::RegReadString(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Modem", L"Cislo", v));
    EXPECT_TRUE(platform::IsWaitCursor());
}

TEST_F(SettingsTest, LongLineIsOneKeyLineWithItsWholeValue)
{
    // A line longer than a read buffer stays one key line: its value is not cut and
    // its tail does not become a line of its own.
    const std::string value(250, 'x');
    WriteIni("[Firma]\nFirma1=" + value + "\nFirma2=b\n");
    EXPECT_EQ(Import(), (std::vector<CString>{L"[Firma]", L"Firma1", L"Firma2"}));
    EXPECT_EQ(GetFirmLine(1), CString::FromUtf8(value));
    EXPECT_EQ(GetFirmLine(2), L"b");
    EXPECT_EQ(Profile::GetProfileString(L"Firma", L"", L"none"), L"none");
}

TEST_F(SettingsTest, ImportFollowsTheCodePageSettingAndAByteOrderMark)
{
    ASSERT_TRUE(platform::SetCodePage(65001));
    WriteIni("[Firma]\nFirma1=\xc5\xbd" "ilina\n");  // UTF-8 "Žilina"
    Import();
    EXPECT_EQ(GetFirmLine(1), L"Žilina");

    ASSERT_TRUE(platform::SetCodePage(1250));
    WriteIni("\xEF\xBB\xBF[Firma]\r\nFirma2=\xc5\xbd" "iar\r\n");
    EXPECT_EQ(Import().front(), L"[Firma]");
    EXPECT_EQ(GetFirmLine(2), L"Žiar");
}

TEST_F(SettingsTest, PasswordGoesOnlyToTheProtectedStore)
{
    const CString secret = L"S3cr\u00e9t-pw";  // é in Windows-1250 is E9
    WriteIni("[internet]\r\nSERVER=ftp.firma.sk\r\nheslo=\"S3cr\xe9t-pw\"\r\nMeno=jano\r\n");
    std::vector<CString> list = Import();

    EXPECT_FALSE(IniExists());
    EXPECT_EQ(list, (std::vector<CString>{L"[internet]", L"SERVER", L"heslo", L"Meno"}));
    EXPECT_EQ(platform::SecretStore::Get(kFtpPasswordSecret), secret);
    EXPECT_EQ(GetFtpPassword(), secret);
    EXPECT_EQ(GetText(L"INTERNET", L"Heslo"), secret);
    EXPECT_EQ(GetFtpServer(), L"ftp.firma.sk");
    EXPECT_EQ(GetFtpUser(), L"jano");
    CString clear;
    EXPECT_FALSE(platform::RegReadString(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Internet", L"Heslo", clear));
    EXPECT_TRUE(Contains(RegistryBytes(), L"ftp.firma.sk"));  // the scan finds stored text
    EXPECT_FALSE(Contains(RegistryBytes(), secret));

    ASSERT_TRUE(SetFtpPassword(L"nov\u00e9"));
    EXPECT_EQ(GetFtpPassword(), L"nov\u00e9");
    EXPECT_FALSE(Contains(RegistryBytes(), L"nov\u00e9"));
}

TEST_F(SettingsTest, EverySpellingOfThePasswordsPlaceGoesOnlyToTheStore)
{
    using namespace std::string_literals;
    // Section and key lines as the registry reads them: backslashes around the
    // section, a NUL that ends a name, other cases and blanks, a long s that folds
    // to "s" (the file is UTF-8).
    const std::string spellings[] = {
        "[Internet\\]\nHeslo="s,
        "[\\Internet]\nHeslo="s,
        "[\\\\INTERNET\\\\]\nheslo="s,
        "[Internet]\nHESLO ="s,
        "[ internet ]\n Heslo="s,
        "[Internet\0x]\nHeslo="s,
        "[Internet]\nHeslo\0tail="s,
        "[Internet]\nHe\xc5\xbflo="s,
    };
    int n = 0;
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(n);
        std::string pw = "pw" + std::to_string(n++) + "-Xq7";
        WriteIni("\xEF\xBB\xBF" + spelling + pw + "\r\n");
        Import();
        EXPECT_FALSE(IniExists());
        EXPECT_EQ(GetFtpPassword(), CString::FromUtf8(pw.c_str()));
        EXPECT_FALSE(Contains(RegistryBytes(), CString::FromUtf8(pw.c_str())));
    }
}

TEST_F(SettingsTest, OnlyAPlainSettingsFileIsRead)
{
    const std::string outside = dev.root() + "-outside.ini";
    std::ofstream(outside) << "[Modem]\nCislo=123\n";
    // A FIFO would block the program; a link leads out of the device folder.
    ASSERT_EQ(mkfifo(dev.path("WDL_CE/WDL.ini").c_str(), 0600), 0);
    EXPECT_TRUE(Import().empty());
    EXPECT_TRUE(fs::is_fifo(dev.path("WDL_CE/WDL.ini")));
    fs::remove(dev.path("WDL_CE/WDL.ini"));
    fs::create_symlink(outside, dev.path("WDL_CE/WDL.ini"));
    EXPECT_TRUE(Import().empty());
    EXPECT_TRUE(fs::is_symlink(dev.path("WDL_CE/WDL.ini")));
    EXPECT_EQ(GetModemNumber(), L"");
    fs::remove(outside);
}

TEST_F(SettingsTest, ClearPasswordOfAnEarlierInstallationMovesToTheStore)
{
    Profile::WriteProfileString(L"Internet", L"Heslo", L"old-pass1");
    EXPECT_EQ(GetFtpPassword(), L"old-pass1");
    CString clear;
    EXPECT_FALSE(platform::RegReadString(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Internet", L"Heslo", clear));
    EXPECT_EQ(platform::SecretStore::Get(kFtpPasswordSecret), L"old-pass1");

    // A password already in the store wins over a clear one found later.
    Profile::WriteProfileString(L"Internet", L"Heslo", L"older");
    Import();  // no file: migrates all the same
    EXPECT_FALSE(platform::RegReadString(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Internet", L"Heslo", clear));
    EXPECT_EQ(GetFtpPassword(), L"old-pass1");
}

TEST_F(SettingsTest, MissingKeysGiveTheirDefaults)
{
    EXPECT_EQ(GetFtpServer(), kDefaultFtpServer);
    EXPECT_EQ(GetFtpUser(), L"ftpuser");
    EXPECT_EQ(GetFtpFolder(), L"vella-web/data");
    EXPECT_EQ(GetLookupServer(), kDefaultLookupAddress);
    EXPECT_EQ(GetFtpPassword(), L"");
    ASSERT_TRUE(platform::SecretStore::Set(kFtpPasswordDefaultSecret, L"install9p"));
    EXPECT_EQ(GetFtpPassword(), L"install9p");
    EXPECT_EQ(GetModemNumber(), L"");
    EXPECT_EQ(GetModemDialing(), 0);
    for (int n = 1; n <= kFirmLines; ++n)
        EXPECT_EQ(GetFirmLine(n), L"");
    for (int n = 1; n <= kHeaderCaptions; ++n)
        EXPECT_EQ(GetHeaderCaption(n), L"");

    PrinterSettings p{3, 2, 1, 4, 5, 1};
    LoadPrinterSettings(p);
    EXPECT_EQ(p.type, 3);
    EXPECT_EQ(p.port, 2);
    EXPECT_EQ(p.fieldSoftware, 1);
    EXPECT_EQ(p.pceModel, 4);
    EXPECT_EQ(p.pcePort, 5);
    EXPECT_EQ(p.canon, 0);  // "Canon" defaults to off, not to the running value
}

TEST_F(SettingsTest, IntegerKeysImportedAsTextReadAsNumbers)
{
    WriteIni("[Printer]\nType= 2\nPort=x\nCanon=1\n[Modem]\nModulacia=1\n");
    Import();
    PrinterSettings p{0, 7, 0, 0, 0, 0};
    LoadPrinterSettings(p);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.port, 7);  // not a number: the running value stays
    EXPECT_EQ(p.canon, 1);
    EXPECT_EQ(GetModemDialing(), 1);

    ASSERT_TRUE(SetModemDialing(0));
    EXPECT_EQ(GetModemDialing(), 0);
}

TEST_F(SettingsTest, QualityCodesAreRebuiltFromTheProfile)
{
    Profile::WriteProfileString(L"Akosti", L"Akost3", L"III");
    WriteIni("[Akosti]\nAkost1=1\nAkost2=\"2A\"\nAkost4=ABCDE\n");
    Import();
    EXPECT_STREQ(QualityCodes[0], L"1");
    EXPECT_STREQ(QualityCodes[1], L"2A");
    EXPECT_STREQ(QualityCodes[2], L"III");  // earlier profile value
    EXPECT_STREQ(QualityCodes[3], L"ABC");  // cut to the buffer
    for (int i = 4; i < kQualitySlots; ++i)
        EXPECT_STREQ(QualityCodes[i], L"   ") << i;

    // No file and no "Akosti": every code becomes three blanks.
    TestDevice fresh;
    ImportSettingsFile(keys);
    for (int i = 0; i < kQualitySlots; ++i)
        EXPECT_STREQ(QualityCodes[i], L"   ") << i;
}

TEST_F(SettingsTest, NoFileLeavesTheKeyListAndProfileAlone)
{
    keys.AddTail(L"[Earlier]");
    Profile::WriteProfileString(L"Firma", L"Firma1", L"Stays");
    ImportSettingsFile(keys);
    EXPECT_EQ(keys.GetCount(), 1);
    EXPECT_EQ(GetFirmLine(1), L"Stays");
}

TEST_F(SettingsTest, FileIsKeptWhenAValueCannotBeStored)
{
    // A folder in place of the protected store's file: the password cannot be
    // stored, so the file stays for the next import; the other keys go in.
    fs::create_directories(dev.path(".secrets"));
    WriteIni("[Internet]\nHeslo=abc\nMeno=x\n");
    std::vector<CString> list = Import();
    EXPECT_TRUE(IniExists());
    EXPECT_EQ(list, (std::vector<CString>{L"[Internet]", L"Meno"}));
    EXPECT_EQ(GetFtpUser(), L"x");
    CString clear;
    EXPECT_FALSE(platform::RegReadString(HKEY_CURRENT_USER, L"Software\\VELLA\\WDL_CE\\Internet", L"Heslo", clear));

    fs::remove(dev.path(".secrets"));
    Import();
    EXPECT_FALSE(IniExists());
    EXPECT_EQ(GetFtpPassword(), L"abc");
}

// The whole file goes into the registry in one transaction: one durable commit (one
// journal of the registry file made and removed), not one for each key.
TEST_F(SettingsTest, WholeFileIsOneRegistryCommit)
{
    std::string ini = "[Firma]\n";
    for (int n = 1; n <= 500; ++n)
        ini += "Kluc" + std::to_string(n) + "=hodnota " + std::to_string(n) + "\n";
    WriteIni(ini);
    Profile::WriteProfileString(L"Firma", L"Firma1", L"before"); // the registry file is there
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Removals watched too: like events in a row would be folded into one.
    ASSERT_GE(inotify_add_watch(watch, dev.root().c_str(), IN_CREATE | IN_DELETE), 0);
    std::vector<CString> list = Import();
    int journals = 0;
    alignas(inotify_event) char buf[65536];
    for (ssize_t got; (got = ::read(watch, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if (const auto* e = reinterpret_cast<inotify_event*>(p); e->mask & IN_CREATE)
                journals += std::string(e->name) == "registry.db-journal";
    ::close(watch);
    EXPECT_EQ(journals, 1);
    EXPECT_EQ(list.size(), 501u);
    EXPECT_FALSE(IniExists());
    EXPECT_EQ(Profile::GetProfileString(L"Firma", L"Kluc500"), L"hodnota 500");
    EXPECT_EQ(GetFirmLine(1), L"before");
}

TEST_F(SettingsTest, TableNamesEveryKeyOnce)
{
    std::vector<CString> seen;
    for (int i = 0; i < kSettingKeyCount; ++i) {
        const SettingKey& k = kSettingKeys[i];
        CString id = CString(k.section) + L"/" + k.key;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << id.ToUtf8();
        seen.push_back(id);
        EXPECT_EQ(k.type == SettingType::Secret, IsSecretKey(k.section, k.key)) << id.ToUtf8();
    }
}

} // namespace
