// A settings file "\WDL_CE\WDL.ini" taken into the profile (and the FTP password into
// its store), then the quality codes rebuilt from the profile.
#include "Coll.h"
#include "FuzzDevice.h"
#include "Settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(fuzz::DevicePath("WDL_CE/WDL.ini"), data, size);
    CStringList keys;
    settings::ImportSettingsFile(keys);
    std::remove(fuzz::DevicePath("WDL_CE/WDL.ini").c_str());
    return 0;
}
