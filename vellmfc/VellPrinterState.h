#pragma once
// The printer engine's state, one for the library (one job at a time).
#include "DeviceFiles.h"
#include "PagePrinter.h"
#include "VellPrinter.h"
#include "VellPrinterPort.h"

#include <memory>
#include <string>

namespace vellprint {

constexpr int kMaxTabs = 80;

struct EngineState {
    PrinterCommands table{};
    BYTE pageLength = 68;
    BYTE line = 1;
    WORD page = 1;
    int hpTabs[kMaxTabs] = {};
    int hpTabCount = 0;
    int hpTabIndex = 0;
    int pceTabs[kMaxTabs] = {};
    int pceTabCount = 0;
    int pceTabIndex = 0;
    // The component of the running job and its two font sizes.
    std::unique_ptr<platform::PagePrinter> component;
    int pceNormalSize = 10;
    int pceLargeSize = 16;
    // The file port's print file while a job writes it.
    bool filePort = false;
    platform::DeviceFile file;
};

EngineState& Engine();

// "\temp.rtf", the file port's print file until the job ends.
inline constexpr wchar_t kTempRtf[] = L"\\temp.rtf";
// The RTF document header and end.
extern const char kRtfHeader[];
inline constexpr char kRtfEnd[] = "}}";

} // namespace vellprint
