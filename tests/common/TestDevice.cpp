/*
 * Points WDL_DEVICE_ROOT at a newly made temporary folder for the lifetime of one object, then
 * puts back the earlier value or, when there was none, unsets the variable.
 */
#include "TestDevice.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TestDevice::TestDevice()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "wdl-device-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a device folder");
    m_root = tmpl;
    if (const char* prev = getenv("WDL_DEVICE_ROOT")) {
        m_hadPrevious = true;
        m_previous = prev;
    }
    setenv("WDL_DEVICE_ROOT", m_root.c_str(), 1);
}

TestDevice::~TestDevice()
{
    if (m_hadPrevious)
        setenv("WDL_DEVICE_ROOT", m_previous.c_str(), 1);
    else
        unsetenv("WDL_DEVICE_ROOT");
    if (!getenv("WDL_KEEP_DEVICE")) {
        // With an error code a failed removal is ignored; without one it would throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
}

std::string ArtifactDir()
{
    std::filesystem::create_directories(WDL_ARTIFACT_DIR);
    return WDL_ARTIFACT_DIR;
}
