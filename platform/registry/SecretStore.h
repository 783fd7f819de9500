#pragma once
// Protected storage of secrets (the FTP password): one file in the device folder,
// <root>/.secrets, readable and writable by the user only (mode 0600, written whole
// into a new file of that mode and renamed into place). Values are never logged.
#include "CString.h"

namespace platform {

class SecretStore {
public:
    // False when the file cannot be written.
    static bool Set(const CString& name, const CString& value);
    // Empty when missing.
    static CString Get(const CString& name);
    static bool Has(const CString& name);
    static bool Remove(const CString& name);
};

} // namespace platform
