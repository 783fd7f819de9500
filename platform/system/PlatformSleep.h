#pragma once
// The one sleep of the system: every pause (per key press, per serial byte,
// between report lines) goes through platform::Sleep so that tests can shorten it.
// It only sleeps; it does not run the message queue (the window layer decides that).
#include "wintypes.h"

#include <functional>

namespace platform {

void Sleep(DWORD milliseconds);

// Scale applied to every sleep: 1 (default) sleeps as asked, 0 does not sleep.
// The environment variable WDL_SLEEP_SCALE sets the starting value (child processes
// of tests inherit it).
void SetSleepScale(double scale);
double SleepScale();

// Called with the asked milliseconds before each sleep (tests record the pauses).
// An empty function removes the hook.
void SetSleepHook(std::function<void(DWORD)> hook);

} // namespace platform
