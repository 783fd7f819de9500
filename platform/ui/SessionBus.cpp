#include "SessionBus.h"

#include <cstdlib>

namespace platform {

void KeepOffAnAbsentSessionBus()
{
    // libdbus knows no "disabled" transport: opening the bus fails at once, with no fork.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace platform
