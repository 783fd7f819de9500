#pragma once
// The application profile of the framework, kept in the registry:
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>, one value per entry.
// Section and entry names are compared without regard to case. CWinApp forwards
// its SetRegistryKey / GetProfileInt / GetProfileString / WriteProfileInt /
// WriteProfileString here.
#include "CString.h"

namespace platform {

class Profile {
public:
    // The company key ("VELLA"); empty puts the profile at Software\<application>.
    static void SetRegistryKey(const CString& company);
    static CString RegistryKey();
    // The application's name (default: the running program's file name).
    static void SetAppName(const CString& name);
    static CString AppName();
    // "Software\<company>\<application>" below HKEY_CURRENT_USER.
    static CString ProfileKey();

    // An entry written as text is read as the number it holds; a missing or
    // non-numeric entry gives the default.
    static UINT GetProfileInt(const CString& section, const CString& entry, int defaultValue);
    // A missing entry gives the default.
    static CString GetProfileString(const CString& section, const CString& entry, const CString& defaultValue = CString());
    static BOOL WriteProfileInt(const CString& section, const CString& entry, int value);
    // A NULL entry deletes the whole section, a NULL value deletes the entry.
    static BOOL WriteProfileString(const CString& section, LPCWSTR entry, LPCWSTR value);
};

} // namespace platform
