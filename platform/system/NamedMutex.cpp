/*
 * Maps a mutex name to a lock file and tries once to lock it without waiting. The outcome travels
 * in the last error, which is set on success too, so callers must read it right after CreateMutex.
 * The open descriptor in MutexObject carries the lock until the object is destroyed.
 */
#include "NamedMutex.h"
#include "DeviceFiles.h"
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

class MutexObject : public platform::KernelObject {
public:
    int fd = -1;
    ~MutexObject() override
    {
        if (fd >= 0)
            ::close(fd); // releases the lock when this handle held it
    }
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
};

} // namespace

HANDLE CreateMutex(void*, BOOL, LPCWSTR name)
{
    auto* m = new MutexObject;
    // Without a name there is nothing to share: no file is opened and fd stays -1.
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return m->handle();
    }
    std::string dir = platform::DeviceRoot() + "/.locks";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string file = dir + "/" + platform::SafeFileName(CString(name)).ToUtf8() + ".lock";
    m->fd = platform::CreateRegularFile(file, O_RDWR, 0600);
    if (m->fd < 0) {
        delete m;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int r;
    // LOCK_NB makes a lock held elsewhere fail at once; only a call interrupted by a signal is
    // tried again. flock ties the lock to the open file, so a second open in the same process is
    // refused as well.
    do
        r = ::flock(m->fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) {
        SetLastError(ERROR_SUCCESS);
    } else {
        // Someone holds it: keep an unlocked handle, as the device gives one too.
        ::close(m->fd);
        m->fd = -1;
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    return m->handle();
}

BOOL ReleaseMutex(HANDLE mutex)
{
    if (!platform::HandleAs<MutexObject>(mutex)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
