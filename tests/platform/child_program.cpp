// A small program that the process and mutex tests start as a second process.
//   args <file> [args...]      writes its arguments to <file>, one a line
//   AppRunAtEvent <n>          (an event start) writes "event <n>" to <root>/event.txt
//   exit <n>                   ends with code n
//   sleep                      waits until it is killed
//   mutex <name>               exits 183 when the mutex exists already, else 0
//   holdmutex <name> <file>    takes the mutex, writes GetLastError() to <file>, waits
//   regbatch                   writes HKLM\Batch "Lost" in a registry batch and ends
//                              before the batch does
#include "DeviceFiles.h"
#include "NamedMutex.h"
#include "Registry.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "args" && argc > 2) {
        std::ofstream f(argv[2]);
        for (int i = 3; i < argc; ++i)
            f << argv[i] << "\n";
        return 0;
    }
    if (mode == "AppRunAtEvent" && argc > 2) {
        std::ofstream(platform::DeviceRoot() + "/event.txt") << "event " << argv[2] << "\n";
        return 0;
    }
    if (mode == "exit" && argc > 2)
        return std::atoi(argv[2]);
    if (mode == "sleep") {
        for (;;)
            ::pause();
    }
    if (mode == "mutex" && argc > 2) {
        std::wstring name = CString::FromUtf8(argv[2]).str();
        HANDLE h = CreateMutex(nullptr, TRUE, name.c_str());
        DWORD err = GetLastError();
        CloseHandle(h);
        return int(err);
    }
    if (mode == "holdmutex" && argc > 3) {
        std::wstring name = CString::FromUtf8(argv[2]).str();
        CreateMutex(nullptr, TRUE, name.c_str());
        DWORD err = GetLastError();
        {
            std::ofstream f(std::string(argv[3]) + ".tmp");
            f << err << "\n";
        }
        std::rename((std::string(argv[3]) + ".tmp").c_str(), argv[3]);
        for (;;)
            ::pause();
    }
    if (mode == "regbatch") {
        platform::RegistryBatch batch;
        platform::RegWriteString(HKEY_LOCAL_MACHINE, L"Batch", L"Lost", L"x");
        ::_exit(0); // as killed: the batch never ends
    }
    return 99;
}
