// Stand-in for "\Windows\BarcodeDll.dll": appends each call to <device root>/wedge.log.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Record(const std::string& line)
{
    const char* root = std::getenv("WDL_DEVICE_ROOT");
    std::string path = std::string(root ? root : ".") + "/wedge.log";
    // Appending keeps the earlier calls, and closing each time lets a test read the log while the
    // library is still loaded.
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace

extern "C" {

int WMS_Open(const wchar_t* port, int baudRate)
{
    std::string p;
    // A null port gives an empty name; the narrowing to char keeps only ASCII intact.
    for (; port && *port; ++port)
        p += char(*port);
    Record("open " + p + " " + std::to_string(baudRate));
    return 7;
}

int WMS_Scan()
{
    Record("scan");
    return 0;
}

#ifndef WEDGE_NO_CLOSE
int WMS_Close()
{
    Record("close");
    return 1;
}
#endif
}
