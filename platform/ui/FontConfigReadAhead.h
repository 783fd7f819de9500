#pragma once
// The system's font configuration (fontconfig: its files and font caches) is read on a
// thread of its own while the program and the window system come up, so that the first
// text of the first screen does not wait for it. What fonts the program gets is not
// changed: the window system asks the same configuration, read once.
namespace platform {
void StartReadingFontConfiguration();
}
