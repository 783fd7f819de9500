#pragma once
// The desktop session bus (D-Bus), which the handheld does not have.
// With no session bus set up (DBUS_SESSION_BUS_ADDRESS unset), Qt's accessibility bridge on
// X asks libdbus for one at the first text a control shows, and libdbus "autolaunches": it
// forks the whole program to run `dbus-launch` from PATH. That fork, made while the start's
// threads run, can leave the child stuck before it runs anything and the start waiting for it
// for good; and a program found on PATH would run at every start. So, with no bus set up, the
// address is set to one that opens nothing. A bus that is set up (a desktop session) is kept.
namespace platform {
// Call before the program starts any thread (it may set an environment variable).
void KeepOffAnAbsentSessionBus();
} // namespace platform
