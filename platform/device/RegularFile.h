#pragma once
// The one open of a file of the device folder or the card that is to be a regular file,
// and the one mapping of errno values to the handheld's error codes. No Qt here.
#include "winbase.h"

#include <string>
#include <sys/types.h>

namespace platform {

// Opens a Linux path with open(2) flags (O_CLOEXEC and O_NOCTTY are added). A file that is
// there and no regular file is never opened by name: a folder gives EISDIR, a FIFO, socket
// or device ENXIO (looked at through a final link, or, with O_NOFOLLOW, the link itself,
// which open refuses with ELOOP). One put there meanwhile is not waited on: the open is
// non-blocking until the descriptor is seen to be a regular file. -1 and errno on failure.
// existed (when given) tells whether the name was there before the open.
int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode = 0644, bool* existed = nullptr);

// Opens a file that the program creates or writes over (O_CREAT is added) as OpenRegularFile
// does, but never through a final symbolic link: a link at the name is removed and a new file
// takes its place, as the whole-file writes replace one (a link put there meanwhile fails the
// open rather than being followed). With O_EXCL a link is a name taken, as before.
int CreateRegularFile(const std::string& hostPath, int flags, mode_t mode = 0644, bool* existed = nullptr);
// For a file that another library makes (SQLite): a symbolic link at the name, which that
// library would follow, is removed first, so that the file is made in the link's place.
void RemoveLinkAt(const std::string& hostPath);

// The error code of the handheld for an errno value. EEXIST is ERROR_ALREADY_EXISTS for a
// name taken (CreateDirectory, MoveFile), and whenExists for a call that creates a file
// (ERROR_FILE_EXISTS, as CreateFile with CREATE_NEW gives it).
DWORD ErrnoToError(int e, DWORD whenExists = ERROR_ALREADY_EXISTS);

} // namespace platform
