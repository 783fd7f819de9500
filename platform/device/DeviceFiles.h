#pragma once
// The handheld's file system: one device folder on Linux.
// A device path "\A\B" is <root>/A/B, where <root> is $WDL_DEVICE_ROOT (read at
// every call; "./device" when unset). Names are looked up without regard to case,
// as on the device; new names keep the case they are given. A ".." component is
// refused: nothing reaches outside the root.
#include "CString.h"
#include "DeviceRoot.h"
#include "winbase.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef INVALID_FILE_ATTRIBUTES
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#endif

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwOID = 0;
    WCHAR cFileName[MAX_PATH] = {};
};
using WIN32_FIND_DATAW = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// FindFirstFile: the last component may hold the wildcards "*" and "?" (any case,
// "*.*" matches every name). Entries come in name order. No match gives
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the
// folder is missing). FindClose (or CloseHandle) ends the search.
HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// CopyFile replaces the target as a whole or not at all (a failed copy leaves it
// as it was); it fails when the target exists and failIfExists is set. Only a
// regular file is copied, and only over a regular file: a FIFO, socket or device
// on either side is refused (ERROR_ACCESS_DENIED) without waiting on it.
BOOL CopyFile(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
BOOL DeleteFile(LPCWSTR path);
// Fails (ERROR_ALREADY_EXISTS) when the target exists.
BOOL MoveFile(LPCWSTR existing, LPCWSTR target);
// An existing folder gives FALSE with ERROR_ALREADY_EXISTS. The security
// attributes are ignored.
BOOL CreateDirectory(LPCWSTR path, void* securityAttributes);
BOOL RemoveDirectory(LPCWSTR path);
DWORD GetFileAttributes(LPCWSTR path);
// Only FILE_ATTRIBUTE_READONLY has an effect: set, it takes every write permission
// off the file; clear, it gives the owner write permission.
BOOL SetFileAttributes(LPCWSTR path, DWORD attributes);

inline HANDLE FindFirstFileW(LPCWSTR p, WIN32_FIND_DATA* d) { return FindFirstFile(p, d); }
inline BOOL FindNextFileW(HANDLE h, WIN32_FIND_DATA* d) { return FindNextFile(h, d); }
inline BOOL CopyFileW(LPCWSTR a, LPCWSTR b, BOOL f) { return CopyFile(a, b, f); }
inline BOOL DeleteFileW(LPCWSTR p) { return DeleteFile(p); }
inline BOOL MoveFileW(LPCWSTR a, LPCWSTR b) { return MoveFile(a, b); }
inline BOOL CreateDirectoryW(LPCWSTR p, void* s) { return CreateDirectory(p, s); }
inline BOOL RemoveDirectoryW(LPCWSTR p) { return RemoveDirectory(p); }
inline DWORD GetFileAttributesW(LPCWSTR p) { return GetFileAttributes(p); }
inline BOOL SetFileAttributesW(LPCWSTR p, DWORD a) { return SetFileAttributes(p, a); }

namespace platform {

// Linux path of a device path, each existing component matched without regard to
// case. "/" counts as a separator too; empty and "." components are skipped.
// Returns false (and leaves hostPath empty) for a path with a ".." component or a
// NUL character.
bool MapDevicePath(const CString& devicePath, std::string& hostPath);
// The same, "" when refused.
std::string HostPath(const CString& devicePath);

// Makes a name that comes from outside (a list name, an imported file name) one
// safe path component: "\", "/", ":", "*", "?", '"', "<", ">", "|", control
// characters and what is no character (surrogates, beyond U+10FFFF: each byte of a text
// stored as no valid UTF-8) become "_", trailing blanks and dots go, "." and ".." and
// empty names become "_", and the name is cut to 120 characters.
// A stem, the name before an extension that the caller adds (".rtf", ".pdf"), keeps its
// trailing blanks and dots (a list name is a blank-filled column); only an empty one
// becomes "_".
enum class NamePart { Whole, Stem };
CString SafeFileName(const CString& name, NamePart part = NamePart::Whole);

// The conversion of names between the device and Linux, the one of all text
// (CString::FromUtf8 / ToUtf8). A Linux name is UTF-8; each byte of it that is no part
// of valid UTF-8 is given as U+DC80..U+DCFF (the byte plus 0xDC00), and such a character
// stands for that byte again, so that a name that FindFirstFile gives opens the file of
// those very bytes.
CString FileNameFromHost(std::string_view host);
std::string HostFileName(const CString& name);

// The longest name, in bytes, that the file systems of the device folder hold.
constexpr size_t kMaxNameBytes = 255;
// The one rule that fits a name with reserve bytes still to come under kMaxNameBytes:
// whole characters (an escaped byte being one) are dropped from before its last four (the
// ".dat" of a list's file), so that it still ends as it did and stays valid UTF-8.
CString FitFileName(const CString& name, size_t reserve);

// The mark of the temporary files beside a file: "<name>.wdltmp-" and six letters or digits.
constexpr std::string_view kTemporaryMark = ".wdltmp-";
// The temporary name beside a Linux path: its last component fitted (FitFileName), then
// kTemporaryMark and tail ("XXXXXX" for mkostemp by default), within kMaxNameBytes.
std::string TemporaryName(const std::string& hostPath, std::string_view tail = "XXXXXX");

// The one case folding of file names, over the Linux bytes of a name: the one with
// which names are looked up. Two names that fold alike name the same file.
CString FoldFileName(const CString& name);
bool SameFileName(const CString& a, const CString& b);

// Writes a whole file durably: into a temporary file beside the target, synced and
// renamed over the target, then the folder synced. A failure (false) leaves the
// target as it was; a kill meanwhile leaves it whole, old or new.
bool WriteWholeFile(const CString& devicePath, const std::string& bytes);

struct FileToWrite {
    CString devicePath;
    std::string bytes;
};

// Files that are to go, out of sight at once: each is renamed to a temporary name in its
// folder. WriteWholeFiles writes new files of the same folder into their space (written
// over rather than freed and taken anew, which costs the disk far more) and deletes the
// rest; whatever is still set aside when this object goes is deleted then.
class SetAsideFiles {
public:
    SetAsideFiles() = default;
    ~SetAsideFiles();
    SetAsideFiles(const SetAsideFiles&) = delete;
    SetAsideFiles& operator=(const SetAsideFiles&) = delete;
    // False (SetLastError, the file left as it was) when it cannot be set aside: missing,
    // a folder, or not to be renamed.
    bool Add(const CString& devicePath);
    // Every regular file of a folder whose name matches the pattern's last component
    // ("\*.dat": "*" and "?", without regard to case, as FindFirstFile matches), in name
    // order; the temporary files that a set-aside of such a file left there (a process
    // killed on its way) are taken up as set aside already. Folders are passed over; a FIFO,
    // socket or device (or a link to one) is left alone, never opened, and named in
    // leftAlone. False at the first file that cannot be set aside (its name in failed); the
    // ones before stay set aside.
    bool AddMatching(const CString& pattern, CString* failed = nullptr, std::vector<CString>* leftAlone = nullptr);
    // Every file set aside takes its name again (one that cannot stays under its temporary
    // name, for a later set-aside to take up); nothing is set aside any more.
    void PutBack();

private:
    struct Entry {
        std::string name;  // Linux path it had, empty for a file taken up as set aside
        std::string aside; // Linux path of its temporary name
    };
    bool RenameAside(const std::string& host);
    friend class WholeFilesWriter;
    std::vector<Entry> m_files;
};

// Files written one after another as their content is made, none of them held whole. The
// caller hands each file's bytes over in chunks (at most 1 MiB of them wait to be written;
// beyond that the caller waits); a thread of the file's own writes them into the space of a
// file set aside in its folder (written over and cut to length, never one with a second link)
// or into a new temporary file beside its name, and once the file is complete syncs it
// (fdatasync) and only then renames it to its name, up to 16 files at once, while the next
// ones are handed over. The caller's thread never waits on the file system. Finish waits for
// them, syncs each folder once and deletes the files set aside and not written over. A file
// that fails leaves nothing behind.
class WholeFilesWriter {
public:
    // The files set aside in `reuse` lend their space (they are taken over from it).
    explicit WholeFilesWriter(SetAsideFiles* reuse = nullptr);
    ~WholeFilesWriter(); // finishes, when Finish was not called
    WholeFilesWriter(const WholeFilesWriter&) = delete;
    WholeFilesWriter& operator=(const WholeFilesWriter&) = delete;

    // Starts the next file; one still open is dropped. False when no file can be made under
    // the name (a refused name, a folder in its place): it then fails at its end, as one
    // that cannot be written does.
    bool Begin(const CString& devicePath);
    // Appends to the current file (handed over to its thread); false for a refused one.
    bool Write(std::string_view bytes);
    // The current file is complete: it is synced and takes its name on its thread.
    void End();
    // The current file is not wanted: nothing of it is left, and it has no result.
    void Drop();
    // Waits for every ended file: ok[i] tells whether the i-th one ended is complete and
    // durable under its name. Nothing is written after it.
    std::vector<bool> Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The same for several files at once, through a WholeFilesWriter: ok[i] tells whether
// file i is complete and durable under its name; a file that failed leaves nothing behind.
// The calling thread runs meanwhile (when given) while the files are synced.
std::vector<bool> WriteWholeFiles(const std::vector<FileToWrite>& files, SetAsideFiles* reuse = nullptr,
                                  const std::function<void()>& meanwhile = {});

// Reads a whole file that comes from outside (an import file, the settings file).
// Only a regular file inside the device folder is read: a symbolic link, a FIFO or
// another special file, a file in a folder outside the device folder and a file of
// more than maxBytes are refused, without blocking.
enum class ReadResult { Ok, Missing, Refused, Failed };
ReadResult ReadOutsideFile(const CString& devicePath, size_t maxBytes, std::string& bytes);

// Removes what copies (CopyFile) and whole-file writes killed on their way left: the regular
// files "<name>.wdltmp-XXXXXX" (six letters or digits, the form those temporary files take)
// in the folder, for every name that one of names matches ("*" and "?", without regard to
// case), in one reading of the folder. Nothing else is touched.
void RemoveCopyLeftovers(const CString& folder, const std::vector<CString>& names);

// Whether this program could remove the file now: its folder open to our writing (not
// closed, immutable or on a read-only mount) and, in a sticky folder, the file or the
// folder ours. Asks without removing anything.
bool CanRemoveFile(const CString& devicePath);

bool FileExists(const CString& devicePath);   // a file or a folder
bool FolderExists(const CString& devicePath);
// A regular file (through links): not a folder, FIFO, socket or device.
bool PlainFileExists(const CString& devicePath);
// Size in bytes of a file, -1 when missing or a folder.
int64_t FileSize(const CString& devicePath);
// Does the name match the pattern ("*" and "?", without regard to case)?
bool WildcardMatch(const CString& pattern, const CString& name);

// A file of the device opened with fopen modes ("rb", "wb", "ab", "r+b", ...).
// Only a regular file is opened (or created): a FIFO, socket or device is refused
// without waiting on it (ERROR_ACCESS_DENIED), and so is a folder.
// Close(true) is a durable close: the data (and a new file's folder entry) are on
// disk when it returns. The destructor closes without syncing.
class DeviceFile {
public:
    DeviceFile() = default;
    DeviceFile(const CString& devicePath, const char* mode) { Open(devicePath, mode); }
    ~DeviceFile() { Close(false); }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    bool Open(const CString& devicePath, const char* mode);
    bool IsOpen() const { return m_file != nullptr; }
    std::FILE* get() const { return m_file; }
    // False when a write, the flush or the sync failed.
    bool Close(bool durable = false);

private:
    std::FILE* m_file = nullptr;
    std::string m_host;
    bool m_created = false;
};

// fopen of a device path, regular files only as DeviceFile (nullptr when refused or failed).
std::FILE* OpenDeviceFile(const CString& devicePath, const char* mode);
// fclose; with durable, flushes and syncs first. False on any failure.
bool CloseDeviceFile(std::FILE* f, bool durable);

// Flushes and syncs a Linux file and (when asked) its folder.
bool SyncFile(int fd);
bool SyncParentFolder(const std::string& hostPath);

// For tests: a function asked with the device path before every SetFileAttributes;
// an answer other than 0 fails the call with that error code, as a file system that
// refuses the change does. An empty function removes it.
void SetFileAttributesFault(std::function<DWORD(const CString& devicePath)> fault);

} // namespace platform
