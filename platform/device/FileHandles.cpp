// CreateFileW / ReadFile / WriteFile over POSIX file descriptors, and the dispatch of
// "COMn:" names to the serial ports.
#include "FileHandles.h"

#include "DeviceFiles.h"
#include "RegularFile.h"
#include "SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file of the device folder.
class DeviceFileHandle : public platform::StreamObject {
public:
    // Takes over the descriptor: the destructor closes it, so the caller must not.
    explicit DeviceFileHandle(int fd) : m_fd(fd) {}
    ~DeviceFileHandle() override { ::close(m_fd); }

    BOOL Read(void* buffer, DWORD count, DWORD* read) override
    {
        auto* p = static_cast<char*>(buffer);
        DWORD got = 0;
        // One read call may deliver fewer bytes than asked for, so the loop goes on until count is
        // filled, the file ends or an error comes.
        while (got < count) {
            ssize_t n = ::read(m_fd, p + got, count - got);
            if (n < 0 && errno == EINTR)
                continue;
            // Bytes that arrived before the error are still reported through the count, although
            // the call fails.
            if (n < 0) {
                *read = got;
                SetLastError(ERROR_READ_FAULT);
                return FALSE;
            }
            // End of file is a success with a short count: with 10 bytes left and count 16 the
            // caller gets TRUE and 10, and on the next call TRUE and 0.
            if (n == 0)
                break;
            got += DWORD(n);
        }
        *read = got;
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD count, DWORD* written) override
    {
        auto* p = static_cast<const char*>(buffer);
        DWORD done = 0;
        while (done < count) {
            ssize_t n = ::write(m_fd, p + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 counts as a failure too, since retrying it could loop without end. It
            // sets no errno, hence the n < 0 test before errno is looked at.
            if (n <= 0) {
                *written = done;
                SetLastError(n < 0 && (errno == ENOSPC || errno == EDQUOT) ? ERROR_DISK_FULL
                                                                           : ERROR_WRITE_FAULT);
                return FALSE;
            }
            done += DWORD(n);
        }
        *written = done;
        return TRUE;
    }

    BOOL Flush() override
    {
        if (::fsync(m_fd) != 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        return TRUE;
    }

private:
    int m_fd;
};

HANDLE OpenDeviceFileHandle(LPCWSTR name, DWORD access, DWORD creation)
{
    std::string host;
    // The device folder itself is refused as well as a name that does not map, so a path that
    // comes down to the root gives ERROR_INVALID_NAME.
    if (!platform::MapDevicePath(CString(name), host) || host == platform::DeviceRoot()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const bool rd = access & GENERIC_READ, wr = access & GENERIC_WRITE;
    // Access without GENERIC_WRITE, even when no right at all is asked for, opens for reading
    // only.
    int flags = (rd && wr) ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    flags |= O_NOFOLLOW; // never through a final link
    switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // Folders, FIFOs, devices and links are no files of ours.
    bool existed = false;
    // With O_CREAT alone, open does not tell whether it made the file. The existed flag supplies
    // that for the folder sync and the last error below.
    const int fd = platform::OpenRegularFile(host, flags, 0644, &existed);
    if (fd < 0) {
        // errno must be read before another call can change it. CREATE_NEW on a name already taken
        // arrives here as EEXIST and becomes ERROR_FILE_EXISTS.
        SetLastError(platform::ErrnoToError(errno, ERROR_FILE_EXISTS));
        return INVALID_HANDLE_VALUE;
    }
    if (!existed && (flags & O_CREAT))
        platform::SyncParentFolder(host);
    // The object is not deleted here: it lives on behind the returned handle until CloseHandle.
    auto* h = new DeviceFileHandle(fd);
    // As the handheld does: success, but "it was there already".
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h->handle();
}

// Turns a handle into its stream, or sets ERROR_INVALID_HANDLE and gives null, so the callers
// below need only return FALSE.
platform::StreamObject* StreamOf(HANDLE h)
{
    auto* s = platform::HandleAs<platform::StreamObject>(h);
    if (!s)
        SetLastError(ERROR_INVALID_HANDLE);
    return s;
}

} // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE)
{
    // Tested first, so that neither branch below is given a null name.
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Port names are picked out before any path mapping, so "COM1:" does not become a file in the
    // device folder. Access and creation mode play no part for a port.
    if (platform::IsComPortName(name))
        return platform::OpenSerialPort(name);
    return OpenDeviceFileHandle(name, access, creation);
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read, void*)
{
    // The caller may pass no count, but the streams store through theirs untested, so a local
    // stands in. It is zeroed before the checks, so a refused call reports 0 bytes.
    DWORD dummy = 0;
    DWORD& got = read ? *read : dummy;
    got = 0;
    platform::StreamObject* s = StreamOf(h);
    if (!s)
        return FALSE;
    if (!buffer && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return s->Read(buffer, count, &got);
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, void*)
{
    DWORD dummy = 0;
    DWORD& done = written ? *written : dummy;
    done = 0;
    platform::StreamObject* s = StreamOf(h);
    if (!s)
        return FALSE;
    // A null buffer is accepted only together with a count of 0.
    if (!buffer && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return s->Write(buffer, count, &done);
}

BOOL FlushFileBuffers(HANDLE h)
{
    platform::StreamObject* s = StreamOf(h);
    return s ? s->Flush() : FALSE;
}
