#pragma once
// What every fuzz target needs: a device folder of its own (in memory where /dev/shm
// exists, so that the synced writes stay fast), an offscreen application object, and
// a quick way to write a file into the folder.
#include <string>

namespace fuzz {

// Makes the device folder and the application; once per process.
void Setup();
// Absolute Linux path below the device folder.
std::string DevicePath(const std::string& rel);
void WriteFile(const std::string& path, const unsigned char* data, size_t size);

} // namespace fuzz
