#pragma once
// A fresh device folder for one test: created empty, set as the device root,
// removed afterwards (kept when WDL_KEEP_DEVICE is set, for a look at it).
#include <string>

class TestDevice {
public:
    TestDevice();
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::string& root() const { return m_root; }
    // Absolute Linux path of a file below the root, e.g. path("WDL_CE/WDL.ini").
    std::string path(const std::string& rel) const { return m_root + "/" + rel; }

private:
    std::string m_root;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// Folder for test artefacts (screenshots) that a person may want to look at.
std::string ArtifactDir();
