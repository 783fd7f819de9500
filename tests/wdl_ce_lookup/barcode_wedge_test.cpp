// The barcode wedge hooks against a stand-in library in the device folder.
#include "BarcodeWedge.h"
#include "TestDevice.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void Install(const TestDevice& dev, const char* library)
{
    fs::create_directories(dev.path("Windows"));
    // copy_file throws if the target exists, so call this once per TestDevice.
    fs::copy_file(library, dev.path("Windows/BarcodeDll.dll"));
    fs::permissions(dev.path("Windows/BarcodeDll.dll"), fs::perms(0755));
}

std::string Log(const TestDevice& dev)
{
    // A log that was never written reads as an empty string.
    std::ifstream in(dev.path("wedge.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(BarcodeWedge, OpensAndClosesInAlternation)
{
    TestDevice dev;
    Install(dev, WEDGE_STANDIN);
    CBarcodeWedge wedge;
    ASSERT_TRUE(wedge.Bind());
    for (int show = 0; show < 2; ++show) {
        EXPECT_EQ(wedge.WmsOpen(), 7);
        wedge.WmsClose();
    }
    wedge.Release();
    EXPECT_FALSE(wedge.IsBound());
    EXPECT_EQ(wedge.WmsOpen(), 0); // released: nothing is called
    EXPECT_EQ(Log(dev), "open COM2: 9600\nclose\nopen COM2: 9600\nclose\n");
}

TEST(BarcodeWedge, MissingLibraryOrEntryPointCallsNothing)
{
    TestDevice dev;
    {
        CBarcodeWedge wedge;
        EXPECT_FALSE(wedge.Bind());
        EXPECT_EQ(wedge.WmsOpen(), 0);
        wedge.WmsClose();
    }
    // With no library in place neither call reached an entry point, so not even the log file
    // exists.
    EXPECT_FALSE(fs::exists(dev.path("wedge.log")));

    // This library has no WMS_Close. Bind() still succeeds and the open is logged, but WmsClose()
    // must do nothing, so the log ends after one line.
    Install(dev, WEDGE_STANDIN_NOCLOSE);
    CBarcodeWedge wedge;
    ASSERT_TRUE(wedge.Bind());
    EXPECT_EQ(wedge.WmsOpen(), 7);
    wedge.WmsClose();
    EXPECT_EQ(Log(dev), "open COM2: 9600\n");
}
