/*
 * Runs jobs through one application object that lives for the whole suite, while the device folder
 * is replaced for each test. SetUp therefore resets the port and flags that an earlier test may
 * have changed. A job is read back from its file only after Close_Printer.
 */
#include "PrinterTestSupport.h"

#include "CodePage.h"
#include "DeviceFiles.h"
#include "PlatformSleep.h"

#include <fstream>
#include <sstream>

CVellMFCApp* PrinterTest::app = nullptr;

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Show(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '<')
            out += char(c);
        else
            out += "<" + std::to_string(int(c)) + ">";
    }
    return out;
}

void PrinterTest::SetUpTestSuite() { app = new CVellMFCApp; }

void PrinterTest::TearDownTestSuite()
{
    delete app;
    app = nullptr;
}

void PrinterTest::SetUp()
{
    dev = std::make_unique<TestDevice>();
    platform::SetSleepScale(0);
    app->m_bPrinterCE = FALSE;
    app->m_nPort = 7;
    app->m_bNoFF = FALSE;
    app->m_bInfoAfterFF = 0;
}

void PrinterTest::TearDown()
{
    platform::SetSleepHook({});
    platform::SetSleepScale(1);
    dev.reset();
}

std::string PrinterTest::FileJob(BYTE type, const std::function<void(CVellMFCApp&)>& body, const CString& name)
{
    app->m_nPort = 7;
    if (!app->Init_Printer(type, 0, name, 9600))
        return {};
    body(*app);
    if (!app->Close_Printer())
        return {};
    // The file is looked up under the name after SafeFileName, which may differ from the name
    // passed in.
    return ReadFileBytes(dev->path((platform::SafeFileName(name, platform::NamePart::Stem) + L".rtf").ToUtf8()));
}

std::string PrinterTest::InitBytes(BYTE type)
{
    std::string all = FileJob(type, [](CVellMFCApp&) {});
    // After a failed job the string is empty; size() - 2 then wraps to a huge count and substr
    // still returns an empty string.
    if (type == PRINTER_RTF)
        return all.substr(0, all.size() - 2); // without the closing "}}"
    return all;
}
