#pragma once
// The registry, kept in the device folder (<root>/registry.db, SQLite). Three roots:
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT. Key and value names are
// compared without regard to case and keep the case they were created with.
// Every write is on disk when the call returns. Results are the handheld's:
// opening a missing key gives ERROR_FILE_NOT_FOUND from RegOpenKeyEx; reading a
// missing value of an open key gives ERROR_FILE_NOT_FOUND from RegQueryValueEx.
// Strings are wide-character (REG_SZ data sizes in bytes of wchar_t, with the
// terminating zero). A NULL or empty value name is the key's default value.
#include "CString.h"
#include "winbase.h"

#include <cstdint>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#ifndef REG_NONE
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#endif
#ifndef KEY_ALL_ACCESS
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#endif
#ifndef REG_CREATED_NEW_KEY
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u
#define REG_OPTION_NON_VOLATILE 0u
#endif

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                    REGSAM sam, void* securityAttributes, PHKEY result, LPDWORD disposition);
// data NULL with cbData set: the size needed. A buffer too small: ERROR_MORE_DATA
// and *cbData the size needed.
LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValue(HKEY key, LPCWSTR valueName);
// Deletes the key with all its subkeys.
LONG RegDeleteKey(HKEY key, LPCWSTR subKey);
// Values and subkeys in the order they were created; ERROR_NO_MORE_ITEMS past the end.
// cchName: characters of the buffer in, characters written (without the zero) out.
LONG RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved,
                  LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved,
                  LPWSTR keyClass, LPDWORD cchClass, void* lastWriteTime = nullptr);
LONG RegCloseKey(HKEY key);
// The older forms: open (RegOpenKey) and read a subkey's default string (RegQueryValue;
// cbValue in bytes).
LONG RegOpenKey(HKEY key, LPCWSTR subKey, PHKEY result);
LONG RegQueryValue(HKEY key, LPCWSTR subKey, LPWSTR value, PLONG cbValue);

inline LONG RegOpenKeyExW(HKEY k, LPCWSTR s, DWORD o, REGSAM m, PHKEY r) { return RegOpenKeyEx(k, s, o, m, r); }
inline LONG RegCreateKeyExW(HKEY k, LPCWSTR s, DWORD a, LPWSTR c, DWORD o, REGSAM m, void* sa, PHKEY r, LPDWORD d)
{
    return RegCreateKeyEx(k, s, a, c, o, m, sa, r, d);
}
inline LONG RegQueryValueExW(HKEY k, LPCWSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD c) { return RegQueryValueEx(k, n, r, t, d, c); }
inline LONG RegSetValueExW(HKEY k, LPCWSTR n, DWORD r, DWORD t, const BYTE* d, DWORD c) { return RegSetValueEx(k, n, r, t, d, c); }
inline LONG RegDeleteValueW(HKEY k, LPCWSTR n) { return RegDeleteValue(k, n); }
inline LONG RegDeleteKeyW(HKEY k, LPCWSTR s) { return RegDeleteKey(k, s); }
inline LONG RegOpenKeyW(HKEY k, LPCWSTR s, PHKEY r) { return RegOpenKey(k, s, r); }
inline LONG RegQueryValueW(HKEY k, LPCWSTR s, LPWSTR v, PLONG c) { return RegQueryValue(k, s, v, c); }

namespace platform {

// Short forms for the layer and the programs: read/write one value of a key below
// a root. Reads give false when the key or value is missing or of another type
// (a DWORD read also takes a REG_SZ that holds a number).
bool RegReadString(HKEY root, const CString& key, const CString& name, CString& value);
bool RegReadDword(HKEY root, const CString& key, const CString& name, DWORD& value);
bool RegReadBinary(HKEY root, const CString& key, const CString& name, std::vector<uint8_t>& value);
bool RegWriteString(HKEY root, const CString& key, const CString& name, const CString& value);
bool RegWriteDword(HKEY root, const CString& key, const CString& name, DWORD value);
bool RegWriteBinary(HKEY root, const CString& key, const CString& name, const std::vector<uint8_t>& value, DWORD type = REG_BINARY);
bool RegRemoveValue(HKEY root, const CString& key, const CString& name);
bool RegKeyExists(HKEY root, const CString& key);
// How the registry reads a name it is given: up to its first NUL. A key path is
// then split at its backslashes, empty parts dropped (\A\\B\ is A, B); names are
// matched with one case folding (RegSameName).
std::vector<CString> RegKeyPathParts(const CString& keyPath);
bool RegSameName(const CString& a, const CString& b);
// Names of the values / subkeys of a key, in creation order (empty when missing).
std::vector<CString> RegValueNames(HKEY root, const CString& key);
std::vector<CString> RegSubkeyNames(HKEY root, const CString& key);

// The layer's own settings live below HKEY_LOCAL_MACHINE under this key.
constexpr const wchar_t* kLayerKey = L"Platform";

// Runs this thread's registry calls, from construction to destruction, as one
// transaction: what they write is on disk together when the outermost batch ends
// (Commit or the destructor), not at each call, and a kill before that loses all of
// it. Other processes read meanwhile; their writes wait for the end. For a series of
// calls that belong together (one durable commit instead of one per call) and for
// many reads in a row (one lock instead of one per call). Batches nest.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    // Ends the batch: true when everything written in it is on disk (always true for
    // an inner batch, whose writes the outer one commits).
    bool Commit();

private:
    bool m_open = false;
};

// Grows with every registry write of this process (for caches of settings).
uint64_t RegistryGeneration();

// Closes the cached connection (tests that remove a device folder may call it;
// it is reopened on the next call).
void CloseRegistry();

} // namespace platform
