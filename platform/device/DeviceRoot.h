#pragma once
// The device folder on Linux: $WDL_DEVICE_ROOT (read at every call), "./device" when unset
// or empty. No Qt here: the key relay links this too.
#include <string>

namespace platform {

// Absolute, normalised Linux path of the device folder, without a trailing slash.
std::string DeviceRoot();

} // namespace platform
