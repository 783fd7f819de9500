#pragma once
// The system's fonts are read on a thread of their own while the program comes up, so that
// the first text of the first screen does not wait for them: first the font configuration
// (fontconfig: its files and font caches), while the window system comes up; then, once
// the application object exists, the list of fonts that Qt's font database keeps for the
// whole process. What fonts the program gets is not changed: the window system asks the
// same configuration and the same database, each read once.
namespace platform {
// Before the application object: starts the thread and reads the configuration.
void StartReadingFontConfiguration();
// Once the application object exists: the thread goes on to list the fonts.
void ListFontsAhead();
// Before the application object ends: waits for the thread (which lists nothing when it
// was not told to).
void FinishReadingFonts();
} // namespace platform
