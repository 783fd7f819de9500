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
// Before a text is measured or drawn: the configuration is read here when the thread has
// not begun reading it, and waited for while the thread reads it (the window system would
// otherwise read a second copy of it, which takes as long as the first); at once when it
// is read or nothing reads it ahead.
void ReadFontConfigurationBeforeText();
// Before the application object ends: waits for the thread (which lists nothing when it
// was not told to).
void FinishReadingFonts();
} // namespace platform
