#pragma once
// The device's serial number: the layer setting HKEY_LOCAL_MACHINE\Platform,
// "DeviceId" (REG_SZ) when set, else the machine id of Linux (/etc/machine-id),
// else empty.
#include "CString.h"

namespace platform {
CString DeviceSerialNumber();
} // namespace platform
