/*
 * Starts and tracks host programs for device paths, and keeps the list of programs to run at
 * system events. CreateProcess finds the host program through the registry or beside its own
 * executable, splits the command line, spawns the child and wraps its pid in a ProcessObject.
 * Waiting, terminating and asking for the exit code all go through ProcessObject::Reap, which
 * collects the child once and stores its code. Event registrations are registry values that
 * RunAppsAtEvent reads back and starts one by one.
 */
#include "Processes.h"
#include "DeviceFiles.h"
#include "Registry.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const CString kProgramsKey = CString(platform::kLayerKey) + L"\\Programs";
// Holds one subkey per event number; in it each app is a value whose name and text are both the
// app's path.
const CString kEventsKey = CString(platform::kLayerKey) + L"\\RunAtEvent";

class ProcessObject : public platform::KernelObject {
public:
    pid_t pid = -1;
    // Once the child is collected the system may give its pid to another process, so no wait or
    // kill may use the pid after this is set.
    bool reaped = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false;
    DWORD terminateCode = 0;

    ~ProcessObject() override
    {
        if (!Reap(false) && pid > 0) {
            // Still running: reap it when it ends, so that it leaves no zombie.
            pid_t p = pid;
            // The thread takes a copy of the pid because the object is gone while it still waits.
            std::thread([p] {
                int st;
                while (::waitpid(p, &st, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    // True once the process has ended (and was reaped).
    bool Reap(bool block)
    {
        // Makes repeated calls harmless: later ones leave the stored exit code as it is.
        if (reaped || pid <= 0)
            return true;
        int st = 0;
        pid_t r;
        do
            r = ::waitpid(pid, &st, block ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        // waitpid gives 0 only with WNOHANG, when the child is still running.
        if (r == 0)
            return false;
        reaped = true;
        // The code given to TerminateProcess wins over the signal that ended the child. Otherwise
        // a normal exit keeps its own code and death by a signal gives 128 plus its number, so
        // SIGSEGV (11) becomes 139. A failed wait leaves no status to read and counts as 0.
        if (terminated)
            exitCode = terminateCode;
        else if (r < 0)
            exitCode = 0;
        else if (WIFEXITED(st))
            exitCode = DWORD(WEXITSTATUS(st));
        else
            exitCode = DWORD(128 + WTERMSIG(st));
        return true;
    }

    DWORD Wait(DWORD ms) override
    {
        using clock = std::chrono::steady_clock;
        auto end = clock::now() + std::chrono::milliseconds(ms);
        // Polls every 2 ms. The child is checked before the deadline, so a wait of 0 ms still
        // reports one that has already ended.
        for (;;) {
            if (Reap(false))
                return WAIT_OBJECT_0;
            if (ms != INFINITE && clock::now() >= end)
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

std::string SelfDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length must come from its result.
    std::string p(buf, size_t(n));
    return p.substr(0, p.find_last_of('/'));
}

bool IsProgram(const std::string& path)
{
    struct stat st;
    // The regular-file test is needed because a directory can pass the X_OK check too.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

CString FileNameOf(const CString& devicePath)
{
    std::wstring s = devicePath.str();
    size_t p = s.find_last_of(L"\\/");
    return CString(p == std::wstring::npos ? s : s.substr(p + 1));
}

} // namespace

namespace platform {

std::string ProgramFor(const CString& devicePath)
{
    CString cmd;
    CString name = FileNameOf(devicePath);
    if (name.IsEmpty())
        return {};
    // The full path is looked up before the bare file name, so one path can be given a program of
    // its own. A setting that names no executable file ends the search with an empty result; the
    // folder of this program is then not tried.
    if (RegReadString(HKEY_LOCAL_MACHINE, kProgramsKey, devicePath, cmd) || RegReadString(HKEY_LOCAL_MACHINE, kProgramsKey, name, cmd)) {
        std::string p = cmd.ToUtf8();
        return IsProgram(p) ? p : std::string();
    }
    CString base = name;
    // "\\Windows\\Foo.EXE" becomes "Foo" beside this program; a name that is just ".exe" is kept
    // whole.
    if (base.GetLength() > 4 && base.Right(4).CompareNoCase(L".exe") == 0)
        base = base.Left(base.GetLength() - 4);
    std::string p = SelfDir() + "/" + base.ToUtf8();
    return IsProgram(p) ? p : std::string();
}

bool SetProgram(const CString& devicePath, const std::string& hostProgram)
{
    // An empty program removes the setting, so ProgramFor goes back to its other lookups.
    if (hostProgram.empty())
        return RegRemoveValue(HKEY_LOCAL_MACHINE, kProgramsKey, devicePath);
    return RegWriteString(HKEY_LOCAL_MACHINE, kProgramsKey, devicePath, CString::FromUtf8(hostProgram));
}

std::vector<std::string> SplitCommandLine(const CString& commandLine)
{
    std::vector<std::string> args;
    std::wstring cur;
    // have tells an empty quoted argument from no argument at all: a "b c" "" gives three
    // arguments, the last one empty, while repeated blanks add none. Quotes may open inside a
    // word, have no escape, and run to the end of the line when not closed.
    bool quoted = false, have = false;
    for (wchar_t c : commandLine.str()) {
        if (c == L'"') {
            quoted = !quoted;
            have = true;
        } else if (!quoted && (c == L' ' || c == L'\t')) {
            if (have)
                args.push_back(CString(cur).ToUtf8());
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have)
        args.push_back(CString(cur).ToUtf8());
    return args;
}

std::vector<CString> AppsRunAtEvent(LONG event)
{
    std::vector<CString> apps;
    CString key = kEventsKey + L"\\" + CString::Formatted(L"%d", int(event));
    for (const CString& name : RegValueNames(HKEY_LOCAL_MACHINE, key)) {
        CString app;
        if (RegReadString(HKEY_LOCAL_MACHINE, key, name, app))
            apps.push_back(app);
    }
    return apps;
}

int RunAppsAtEvent(LONG event)
{
    int started = 0;
    // The started program sees this as two arguments after its own path: for event 7,
    // "AppRunAtEvent" and "7".
    CString cmd = CString::Formatted(L"AppRunAtEvent %d", int(event));
    for (const CString& app : AppsRunAtEvent(event)) {
        PROCESS_INFORMATION pi;
        if (CreateProcess(app, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
            ++started;
            CloseHandle(pi.hProcess);
        }
    }
    return started;
}

} // namespace platform

BOOL CreateProcess(LPCWSTR imageName, LPCWSTR commandLine, void*, void*, BOOL, DWORD, void*, LPCWSTR currentDirectory,
                   void*, PROCESS_INFORMATION* info)
{
    if (info)
        *info = PROCESS_INFORMATION{};
    if (!imageName || !*imageName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string program = platform::ProgramFor(CString(imageName));
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<std::string> args = platform::SplitCommandLine(commandLine ? commandLine : L"");
    // The command line carries only the arguments, so the program path is put in front as argv[0].
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn is
    // done.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string dir;
    // A folder that cannot be mapped is ignored, and the child starts in the current folder of
    // this process.
    if (currentDirectory && *currentDirectory && platform::MapDevicePath(CString(currentDirectory), dir))
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so err is tested here and not errno.
    int err = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0) {
        SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : err == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* p = new ProcessObject;
    p->pid = pid;
    if (info) {
        info->hProcess = p->handle();
        info->dwProcessId = DWORD(pid);
        info->dwThreadId = DWORD(pid);
    } else {
        delete p; // nobody keeps a handle: reaped in the background
    }
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    auto* p = platform::HandleAs<ProcessObject>(process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Collects a child that has ended by itself first: its real exit code is kept and no signal
    // goes to a pid that is no longer its own.
    if (p->Reap(false)) {
        SetLastError(ERROR_ACCESS_DENIED); // already ended
        return FALSE;
    }
    // Must be set before the blocking Reap below, which picks the exit code at that moment.
    p->terminated = true;
    p->terminateCode = exitCode;
    ::kill(p->pid, SIGKILL);
    // Waits for the end, so the handle already has its final exit code when the call returns.
    p->Reap(true);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    auto* p = platform::HandleAs<ProcessObject>(process);
    if (!p || !exitCode) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Refreshes the code without waiting; a child that still runs reports STILL_ACTIVE.
    p->Reap(false);
    *exitCode = p->exitCode;
    return TRUE;
}

BOOL CeRunAppAtEvent(LPCWSTR appName, LONG event)
{
    if (!appName || !*appName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CString app(appName);
    // This event number means removal: the app is taken out of every event's list, and the call
    // succeeds even if it was in none.
    if (event == NOTIFICATION_EVENT_NONE) {
        platform::RegistryBatch batch; // every event's entry gone in one durable commit
        for (const CString& ev : platform::RegSubkeyNames(HKEY_LOCAL_MACHINE, kEventsKey))
            platform::RegRemoveValue(HKEY_LOCAL_MACHINE, kEventsKey + L"\\" + ev, app);
        return TRUE;
    }
    CString key = kEventsKey + L"\\" + CString::Formatted(L"%d", int(event));
    // A registration that stands already is not written again (no durable write per start).
    CString current;
    if (platform::RegReadString(HKEY_LOCAL_MACHINE, key, app, current) && current == app)
        return TRUE;
    return platform::RegWriteString(HKEY_LOCAL_MACHINE, key, app, app) ? TRUE : FALSE;
}
