/*
 * Prefers the configured id; when that is missing or blank, takes the first line of the machine id
 * file, which stays empty if the file cannot be read.
 */
#include "DeviceId.h"
#include "Registry.h"

#include <fstream>

namespace platform {

CString DeviceSerialNumber()
{
    CString id;
    if (RegReadString(HKEY_LOCAL_MACHINE, kLayerKey, L"DeviceId", id) && !id.Trim().IsEmpty())
        return id;
    std::ifstream f("/etc/machine-id");
    std::string s;
    std::getline(f, s);
    return CString::FromUtf8(s).Trim();
}

} // namespace platform
