// Desktop launcher: starts the Application Manager with the install description
// "WDL_CE.ini" that lies in the launcher's own folder. No window; ends at once
// with 1.
#include "CString.h"
#include "Registry.h"

#include <filesystem>
#include <string>

#include <spawn.h>

extern char** environ;

namespace {

const wchar_t* const kAppManagerKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";

// The Application Manager's full path as registered; empty when there is none.
CString AppManagerPath()
{
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, kAppManagerKey, &key) != ERROR_SUCCESS)
        return CString();
    wchar_t path[1000] = {};
    LONG size = LONG(sizeof(path));
    LONG rc = RegQueryValue(key, nullptr, path, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return CString();
    path[sizeof(path) / sizeof(path[0]) - 1] = L'\0';
    return CString(path);
}

// The folder of the launcher's own full path.
std::filesystem::path OwnFolder(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self;
    if (argv0 && std::string(argv0).find('/') != std::string::npos)
        self = std::filesystem::absolute(argv0, ec);
    else
        self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path();
}

} // namespace

int main(int argc, char** argv)
{
    CString manager = AppManagerPath();
    if (manager.IsEmpty())
        return 1;
    std::string program = manager.ToUtf8();
    std::string ini = (OwnFolder(argc > 0 ? argv[0] : nullptr) / "WDL_CE.ini").string();

    // The program and its one argument as they are: no shell, nothing to quote.
    char* args[] = { program.data(), ini.data(), nullptr };
    pid_t pid = 0;
    (void)posix_spawnp(&pid, program.c_str(), nullptr, nullptr, args, environ);
    return 1;
}
