#include "Settings.h"

#include "AppProfile.h"
#include "CodePage.h"
#include "CodeTables.h"
#include "DeviceFiles.h"
#include "Registry.h"
#include "SecretStore.h"
#include "Wnd.h"

#include <string>
#include <utility>
#include <vector>

namespace settings {

using platform::Profile;

const SettingKey kSettingKeys[] = {
    {kPrinter, kPrinterType, 1, SettingType::Integer, 0, nullptr},
    {kPrinter, kPrinterPort, 1, SettingType::Integer, 1, nullptr},
    {kPrinter, kPrinterFieldSoftware, 1, SettingType::Integer, 0, nullptr},
    {kPrinter, kPrinterPceModel, 1, SettingType::Integer, 0, nullptr},
    {kPrinter, kPrinterPcePort, 1, SettingType::Integer, 0, nullptr},
    {kPrinter, kPrinterCanon, 1, SettingType::Integer, 0, L""},
    {kModem, kModemNumber, 1, SettingType::Text, 0, L""},
    {kModem, kModemDialing, 1, SettingType::Integer, 0, L""},
    {kInternet, kFtpServer, 1, SettingType::Text, 0, kDefaultFtpServer},
    {kInternet, kFtpUser, 1, SettingType::Text, 0, kDefaultFtpUser},
    {kInternet, kFtpPassword, 1, SettingType::Secret, 0, L""},
    {kInternet, kFtpFolder, 1, SettingType::Text, 0, kDefaultFtpFolder},
    {kInternet, kLookupServer, 1, SettingType::Text, 0, kDefaultLookupAddress},
    {kFirma, L"Firma", kFirmLines, SettingType::Text, 0, L""},
    {kHlavicka, L"Riadok", kHeaderCaptions, SettingType::Text, 0, L""},
    {kAkosti, L"Akost", kQualityKeys, SettingType::Text, 0, L""},
};
const int kSettingKeyCount = int(sizeof kSettingKeys / sizeof kSettingKeys[0]);

namespace {

CString SectionKey(const wchar_t* section) { return Profile::ProfileKey() + L"\\" + section; }

CString Numbered(const wchar_t* prefix, int n) { return CString::Formatted(L"%s%d", prefix, n); }

bool BeginsWithNumber(CString s)
{
    s.TrimLeft();
    int i = 0;
    if (i < s.GetLength() && (s[i] == L'+' || s[i] == L'-'))
        ++i;
    return i < s.GetLength() && s[i] >= L'0' && s[i] <= L'9';
}

// A clear value of the password key left in the profile, if any.
bool ClearPassword(CString& value)
{
    return platform::RegReadString(HKEY_CURRENT_USER, SectionKey(kInternet), kFtpPassword, value);
}

void RemoveClearPassword()
{
    Profile::WriteProfileString(kInternet, kFtpPassword, nullptr);
}

} // namespace

// ---- Generic access -------------------------------------------------------------------

int GetInt(const wchar_t* section, const wchar_t* key, int defaultValue)
{
    CString text;
    if (platform::RegReadString(HKEY_CURRENT_USER, SectionKey(section), key, text) && !BeginsWithNumber(text))
        return defaultValue;
    return int(Profile::GetProfileInt(section, key, defaultValue));
}

bool WriteInt(const wchar_t* section, const wchar_t* key, int value)
{
    return Profile::WriteProfileInt(section, key, value) != FALSE;
}

CString GetText(const wchar_t* section, const wchar_t* key, const CString& defaultValue)
{
    if (IsSecretKey(section, key))
        return GetFtpPassword();
    return Profile::GetProfileString(section, key, defaultValue);
}

bool WriteText(const wchar_t* section, const wchar_t* key, const CString& value)
{
    if (IsSecretKey(section, key))
        return SetFtpPassword(value);
    return Profile::WriteProfileString(section, key, value) != FALSE;
}

// Decided on the names as the registry would store them (cut at a NUL, the section's
// backslashes and empty parts dropped, the registry's own case folding), so that no
// spelling of the secret's place reaches the profile. Blanks around a name count as
// the same name too: such a near spelling goes to the store rather than the profile.
bool IsSecretKey(const CString& section, const CString& key)
{
    std::vector<CString> parts = platform::RegKeyPathParts(section);
    std::vector<CString> kept;
    for (CString& part : parts) {
        part.Trim();
        if (!part.IsEmpty())
            kept.push_back(part);
    }
    CString k(key.c_str()); // up to a NUL, as the registry reads it
    k.Trim();
    return kept.size() == 1 && platform::RegSameName(kept[0], kInternet) && platform::RegSameName(k, kFtpPassword);
}

// ---- Printer --------------------------------------------------------------------------

void LoadPrinterSettings(PrinterSettings& current)
{
    platform::RegistryBatch batch; // the reads under one lock of the registry file
    current.type = GetInt(kPrinter, kPrinterType, current.type);
    current.port = GetInt(kPrinter, kPrinterPort, current.port);
    current.fieldSoftware = GetInt(kPrinter, kPrinterFieldSoftware, current.fieldSoftware);
    current.pceModel = GetInt(kPrinter, kPrinterPceModel, current.pceModel);
    current.pcePort = GetInt(kPrinter, kPrinterPcePort, current.pcePort);
    current.canon = GetInt(kPrinter, kPrinterCanon, 0);
}

// ---- Modem ----------------------------------------------------------------------------

CString GetModemNumber() { return GetText(kModem, kModemNumber); }
bool SetModemNumber(const CString& number) { return WriteText(kModem, kModemNumber, number); }
int GetModemDialing() { return GetInt(kModem, kModemDialing, 0); }
bool SetModemDialing(int dialing) { return WriteInt(kModem, kModemDialing, dialing); }

// ---- Internet -------------------------------------------------------------------------

CString GetFtpServer() { return GetText(kInternet, kFtpServer, kDefaultFtpServer); }
bool SetFtpServer(const CString& server) { return WriteText(kInternet, kFtpServer, server); }
CString GetFtpUser() { return GetText(kInternet, kFtpUser, kDefaultFtpUser); }
bool SetFtpUser(const CString& user) { return WriteText(kInternet, kFtpUser, user); }
CString GetFtpFolder() { return GetText(kInternet, kFtpFolder, kDefaultFtpFolder); }
bool SetFtpFolder(const CString& folder) { return WriteText(kInternet, kFtpFolder, folder); }
CString GetLookupServer() { return GetText(kInternet, kLookupServer, kDefaultLookupAddress); }
bool SetLookupServer(const CString& address) { return WriteText(kInternet, kLookupServer, address); }

bool MigrateFtpPassword()
{
    CString clear;
    if (!ClearPassword(clear))
        return true;
    // A password already in the store is newer than a clear one of an earlier
    // installation: that one only goes.
    if (!platform::SecretStore::Has(kFtpPasswordSecret) && !platform::SecretStore::Set(kFtpPasswordSecret, clear))
        return false;
    RemoveClearPassword();
    return true;
}

CString GetFtpPassword()
{
    if (!MigrateFtpPassword()) {
        CString clear;  // the store cannot be written: use the value where it is
        if (ClearPassword(clear))
            return clear;
    }
    if (platform::SecretStore::Has(kFtpPasswordSecret))
        return platform::SecretStore::Get(kFtpPasswordSecret);
    return platform::SecretStore::Get(kFtpPasswordDefaultSecret);
}

bool SetFtpPassword(const CString& password)
{
    if (!platform::SecretStore::Set(kFtpPasswordSecret, password))
        return false;
    RemoveClearPassword();
    return true;
}

// ---- Firm lines, header captions, quality codes ----------------------------------------

CString GetFirmLine(int n) { return GetText(kFirma, Numbered(L"Firma", n)); }
bool SetFirmLine(int n, const CString& text) { return WriteText(kFirma, Numbered(L"Firma", n), text); }
CString GetHeaderCaption(int n) { return GetText(kHlavicka, Numbered(L"Riadok", n)); }
CString GetQualityKey(int n) { return GetText(kAkosti, Numbered(L"Akost", n)); }

void LoadQualityCodes()
{
    platform::RegistryBatch batch; // the 24 reads under one lock of the registry file
    for (int n = 1; n <= kQualityKeys; ++n) {
        CString code = GetQualityKey(n);
        SetQualityCode(n - 1, code.IsEmpty() ? L"   " : code.c_str());
    }
}

// ---- Settings file import ---------------------------------------------------------------

namespace {

// A settings file is a few kilobytes; a larger one is no settings file.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;

} // namespace

void ImportSettingsFile(CStringList& iniKeys)
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    // Only a plain file of the device folder is read (no link, FIFO or huge file); any
    // other is left where it is, untouched.
    std::string bytes;
    if (platform::ReadOutsideFile(kSettingsFile, kMaxSettingsFileBytes, bytes) == platform::ReadResult::Ok) {
        bool keep = false;

        UINT codePage = platform::CodePage();
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            bytes.erase(0, 3);
            codePage = CP_UTF8;
        }

        iniKeys.RemoveAll();
        // The whole file is one registry transaction: one durable commit, not one per key.
        // The list takes the section lines and the names of the keys written once it is on
        // disk (a key: true).
        platform::RegistryBatch batch;
        std::vector<std::pair<CString, bool>> listed;
        // Whole lines, however long: a line cut at a read buffer would store a cut
        // value and its tail as a key line of its own.
        CString section;
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t end = bytes.find('\n', pos);
            if (end == std::string::npos)
                end = bytes.size();
            std::string_view raw(bytes.data() + pos, end - pos);
            pos = end + 1;
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            if (raw.empty())
                continue;
            CString line = platform::FromCodePage(raw, codePage);
            if (line[0] == L'[') {
                section = line.GetLength() >= 2 ? line.Mid(1, line.GetLength() - 2) : CString();
                listed.emplace_back(line, false);
                continue;
            }
            CString key, value;
            int eq = line.Find(L'=');
            if (eq < 0) {
                // Without "=" the line is the value of the empty key; a line of
                // blanks only is a key of blanks with an empty value.
                if (line.SpanIncluding(L" ").GetLength() == line.GetLength())
                    key = line;
                else
                    value = line;
            } else {
                key = line.Left(eq);
                value = line.Mid(eq + 1);
            }
            value.Remove(L'"');
            bool stored = IsSecretKey(section, key)
                ? SetFtpPassword(value)
                : Profile::WriteProfileString(section, key, value) != FALSE;
            if (stored)
                listed.emplace_back(key, true);
            else
                keep = true;
        }
        const bool committed = batch.Commit();
        keep = keep || !committed; // a batch not committed stored nothing: the file stays
        for (const auto& [text, isKey] : listed)
            if (committed || !isKey)
                iniKeys.AddTail(text);
        // Consumed once every value is stored; else kept for the next import.
        if (!keep)
            DeleteFileW(kSettingsFile);
    }

    MigrateFtpPassword();
    LoadQualityCodes();
}

} // namespace settings
