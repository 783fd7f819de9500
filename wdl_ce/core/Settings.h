#pragma once
// The settings profile of the program (registry: Software\VELLA\WDL_CE\<section>)
// and the import of the settings file "\WDL_CE\WDL.ini".
//
// Every section and key the program uses is named here, with its type and default
// (kSettingKeys), and read and written through the accessors below, so that the
// screens, transfers and reports share one place. The FTP password is the one
// secret: it lives only in the protected store (platform::SecretStore), never in
// the profile, and is never logged or shown outside its own edit.
#include "CString.h"
#include "Coll.h"

namespace settings {

// ---- Sections and keys ------------------------------------------------------------

inline constexpr wchar_t kPrinter[] = L"Printer";
inline constexpr wchar_t kPrinterType[] = L"Type";
inline constexpr wchar_t kPrinterPort[] = L"Port";
inline constexpr wchar_t kPrinterFieldSoftware[] = L"FieldSoftware";
inline constexpr wchar_t kPrinterPceModel[] = L"FieldSoftwarePrinterType";
inline constexpr wchar_t kPrinterPcePort[] = L"FieldSoftwareComPort";
inline constexpr wchar_t kPrinterCanon[] = L"Canon";

inline constexpr wchar_t kModem[] = L"Modem";
inline constexpr wchar_t kModemNumber[] = L"Cislo";
inline constexpr wchar_t kModemDialing[] = L"Modulacia";  // 0 tone, 1 pulse

inline constexpr wchar_t kInternet[] = L"Internet";
inline constexpr wchar_t kFtpServer[] = L"Server";
inline constexpr wchar_t kFtpUser[] = L"Meno";
inline constexpr wchar_t kFtpPassword[] = L"Heslo";
inline constexpr wchar_t kFtpFolder[] = L"Adresar";
inline constexpr wchar_t kLookupServer[] = L"IP";

inline constexpr wchar_t kFirma[] = L"Firma";        // "Firma1".."Firma4"
inline constexpr wchar_t kHlavicka[] = L"Hlavicka";  // "Riadok1".."Riadok32"
inline constexpr wchar_t kAkosti[] = L"Akosti";      // "Akost1".."Akost24"

constexpr int kFirmLines = 4;
constexpr int kHeaderCaptions = 32;
constexpr int kQualityKeys = 24;

// Installation defaults.
inline constexpr wchar_t kDefaultFtpServer[] = L"ftp.example.com";
inline constexpr wchar_t kDefaultFtpUser[] = L"ftpuser";
inline constexpr wchar_t kDefaultFtpFolder[] = L"vella-web/data";
inline constexpr wchar_t kDefaultLookupAddress[] = L"192.168.1.1";  // as the lookup client's
// The password has no built-in default: the installation puts one into the
// protected store under this name (empty when it did not).
inline constexpr wchar_t kFtpPasswordSecret[] = L"Internet\\Heslo";
inline constexpr wchar_t kFtpPasswordDefaultSecret[] = L"Internet\\Heslo.default";

// The settings file and its folder.
inline constexpr wchar_t kSettingsFile[] = L"\\WDL_CE\\WDL.ini";

enum class SettingType { Integer, Text, Secret };

// One profile key. Numbered keys ("Firma1".."Firma4", ...) stand once, with their
// prefix as key and count > 1.
struct SettingKey {
    const wchar_t* section;
    const wchar_t* key;
    int count;
    SettingType type;
    // Integer keys: defaultInt, or the program's running value when defaultText is
    // nullptr. Text keys: defaultText.
    int defaultInt;
    const wchar_t* defaultText;
};

extern const SettingKey kSettingKeys[];
extern const int kSettingKeyCount;

// ---- Generic access (the profile names are case-insensitive) ------------------------

// An integer key; a stored text that does not begin with a number gives the default.
int GetInt(const wchar_t* section, const wchar_t* key, int defaultValue);
bool WriteInt(const wchar_t* section, const wchar_t* key, int value);
CString GetText(const wchar_t* section, const wchar_t* key, const CString& defaultValue = CString());
// The FTP password key goes to the protected store; every other key to the profile.
bool WriteText(const wchar_t* section, const wchar_t* key, const CString& value);

// Is this the FTP password key ("Internet"/"Heslo", any case, blanks around ignored)?
bool IsSecretKey(const CString& section, const CString& key);

// ---- Printer ------------------------------------------------------------------------

// The six printer keys; Load reads each with the value passed in as its default
// ("Canon" with 0), as start-up and the printer screen's back key do.
struct PrinterSettings {
    int type = 0;
    int port = 1;
    int fieldSoftware = 0;
    int pceModel = 0;
    int pcePort = 0;
    int canon = 0;
};
void LoadPrinterSettings(PrinterSettings& current);

// ---- Modem --------------------------------------------------------------------------

CString GetModemNumber();
bool SetModemNumber(const CString& number);
int GetModemDialing();  // 0 tone, 1 pulse
bool SetModemDialing(int dialing);

// ---- Internet -----------------------------------------------------------------------

CString GetFtpServer();
bool SetFtpServer(const CString& server);
CString GetFtpUser();
bool SetFtpUser(const CString& user);
// From the protected store; a clear value that an earlier installation left in
// the profile is moved there first; else the installation default.
CString GetFtpPassword();
// Into the protected store only (a clear profile value is removed).
bool SetFtpPassword(const CString& password);
CString GetFtpFolder();
bool SetFtpFolder(const CString& folder);
CString GetLookupServer();
bool SetLookupServer(const CString& address);

// Moves a clear "Internet"/"Heslo" of the profile into the protected store.
// False when one was there and could not be moved (it is then left in place).
bool MigrateFtpPassword();

// ---- Firm lines, header captions, quality codes --------------------------------------

CString GetFirmLine(int n);  // n = 1..4, empty when absent
bool SetFirmLine(int n, const CString& text);
CString GetHeaderCaption(int n);  // n = 1..32, empty when absent
CString GetQualityKey(int n);     // n = 1..24, the profile text as stored

// Rebuilds QualityCodes from "Akosti": entry n from "Akost<n>" when not empty
// (cut to three characters), else three blanks.
void LoadQualityCodes();

// ---- Settings file import -----------------------------------------------------------

// Copies "\WDL_CE\WDL.ini" into the profile and deletes it, then rebuilds the
// quality codes (also when no file is there). iniKeys is emptied and gets every
// section line as read and every key name that was written. The file is 8-bit
// text in the device code page (UTF-8 when it begins with a UTF-8 byte order mark);
// lines end in LF or CR LF. A file that could not be read whole, or one of whose
// values could not be stored, is kept, so that nothing is lost. Sets the wait
// cursor and leaves it set (the caller clears it).
void ImportSettingsFile(CStringList& iniKeys);

} // namespace settings
