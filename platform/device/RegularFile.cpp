/*
 * Opens files by name while making sure that a regular file is what comes back, and translates the
 * errno of a failure. The name is looked at before the open and the descriptor after it; creating
 * adds the replacement of a final link on top of that same open. Failures travel in errno, so each
 * step has to leave it intact for the caller.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode, bool* existed)
{
    struct stat st;
    // With O_NOFOLLOW a link is examined itself, not its target, so even a link to a regular file
    // is refused with ELOOP below.
    const bool there = ((flags & O_NOFOLLOW) ? ::lstat(hostPath.c_str(), &st) : ::stat(hostPath.c_str(), &st)) == 0;
    if (existed)
        *existed = there;
    if (there && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : ENXIO;
        return -1;
    }
    int fd;
    do
        fd = ::open(hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int e = 0;
    // The name may have changed since the first look, so the type is checked again on what was
    // really opened.
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    if (e != 0) {
        ::close(fd);
        // close may overwrite errno, so the saved value is put back after it.
        errno = e;
        return -1;
    }
    // Blocking mode returns only now that the type is known, unless the caller asked for
    // O_NONBLOCK.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int CreateRegularFile(const std::string& hostPath, int flags, mode_t mode, bool* existed)
{
    flags |= O_CREAT;
    if (flags & O_EXCL) // never follows a link
        return OpenRegularFile(hostPath, flags, mode, existed);
    const int fd = OpenRegularFile(hostPath, flags | O_NOFOLLOW, mode, existed);
    // ELOOP is the one failure handled further; others go back with their errno unchanged.
    if (fd >= 0 || errno != ELOOP)
        return fd;
    // ENOENT means that the link has gone already, which serves as well.
    if (::unlink(hostPath.c_str()) != 0 && errno != ENOENT)
        return -1;
    if (existed)
        *existed = false;
    // O_EXCL makes a name that reappeared after the unlink fail with EEXIST. existed is not passed
    // on, so it stays false: the removed link does not count as a file that was there.
    return OpenRegularFile(hostPath, flags | O_EXCL | O_NOFOLLOW, mode);
}

void RemoveLinkAt(const std::string& hostPath)
{
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(hostPath.c_str());
}

DWORD ErrnoToError(int e, DWORD whenExists)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return whenExists;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ELOOP: // a link where none is followed
    case ENXIO: // a FIFO, socket or device: no file of ours
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION; // a running program written to
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

} // namespace platform
