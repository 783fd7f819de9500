#include "DeviceFiles.h"
#include "RegularFile.h"
#include "Utf8.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::ErrnoToError;

namespace {

bool IsEscape(wchar_t c) { return platform::IsByteEscape(char32_t(c)); }

// Case folding of a name as FileNameFromHost gives it: the escaped bytes stay as they are.
std::wstring FoldName(const std::wstring& name)
{
    std::wstring out, run;
    auto flush = [&] {
        if (!run.empty())
            out += QString::fromStdWString(run).toCaseFolded().toStdWString();
        run.clear();
    };
    for (wchar_t c : name) {
        if (IsEscape(c)) {
            flush();
            out += c;
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

// The one folding of a Linux name: names that fold alike are one file to the device.
std::wstring Fold(std::string_view host) { return FoldName(platform::FileNameFromHost(host).str()); }

bool LStat(const std::string& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }
bool Stat(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

// The entry of folder dir named like name without regard to case; name itself when
// it exists as given or nothing matches.
std::string ResolveComponent(const std::string& dir, const std::string& name)
{
    struct stat st;
    if (LStat(dir + "/" + name, st))
        return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return name;
    const std::wstring want = Fold(name);
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (Fold(n) == want)
            matches.push_back(n);
    }
    ::closedir(d);
    if (matches.empty())
        return name;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

void SplitDevicePath(const std::wstring& path, std::vector<std::wstring>& parts, bool& bad)
{
    bad = false;
    std::wstring cur;
    auto flush = [&] {
        if (cur.empty() || cur == L".") {
        } else if (cur == L"..") {
            bad = true;
        } else {
            parts.push_back(cur);
        }
        cur.clear();
    };
    for (wchar_t c : path) {
        if (c == L'\\' || c == L'/')
            flush();
        else if (c == 0)
            bad = true;
        else
            cur += c;
    }
    flush();
}

// Folder part and last component of a device path.
bool SplitLast(const CString& devicePath, CString& folder, CString& last)
{
    std::vector<std::wstring> parts;
    bool bad;
    SplitDevicePath(devicePath.str(), parts, bad);
    if (bad || parts.empty())
        return false;
    last = CString(parts.back());
    std::wstring f;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        f += L"\\" + parts[i];
    folder = CString(f);
    return true;
}

void FillTimes(WIN32_FIND_DATA& d, const struct stat& st)
{
    // 100 ns ticks since 1601-01-01.
    auto ft = [](time_t t, long ns) {
        uint64_t v = (uint64_t(int64_t(t) + 11644473600LL)) * 10000000ULL + uint64_t(ns / 100);
        FILETIME f;
        f.dwLowDateTime = DWORD(v & 0xffffffffu);
        f.dwHighDateTime = DWORD(v >> 32);
        return f;
    };
    d.ftCreationTime = ft(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    d.ftLastWriteTime = ft(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    d.ftLastAccessTime = ft(st.st_atim.tv_sec, st.st_atim.tv_nsec);
}

DWORD AttributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    DWORD a = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

class FindHandle : public platform::KernelObject {
public:
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

bool MapOrFail(LPCWSTR path, std::string& host)
{
    if (!path || !platform::MapDevicePath(CString(path), host)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

bool ParentExists(const std::string& host)
{
    struct stat st;
    return Stat(fs::path(host).parent_path().string(), st) && S_ISDIR(st.st_mode);
}

// The Linux path of a file that is there and not a folder (to be deleted or set aside);
// false with the error Win32 gives for a bad name, a missing file or a folder.
bool MapExistingFile(LPCWSTR path, std::string& host)
{
    if (!MapOrFail(path, host))
        return false;
    struct stat st;
    if (!LStat(host, st)) {
        SetLastError(ParentExists(host) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// A FILE of a regular file opened with fopen modes ("rb", "w+b", "ab", ...); nullptr and
// the Win32 error otherwise. A mode that creates the file replaces a link at its name.
std::FILE* OpenRegularStream(const std::string& host, const char* mode, bool* existed = nullptr)
{
    const std::string m = mode && *mode ? mode : "rb";
    const bool plus = m.find('+') != std::string::npos;
    int flags;
    switch (m[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    if (m.find('x') != std::string::npos)
        flags |= O_EXCL;
    const int fd = (flags & O_CREAT) ? platform::CreateRegularFile(host, flags, 0644, existed)
                                     : platform::OpenRegularFile(host, flags, 0644, existed);
    if (fd < 0) {
        SetLastError(ErrnoToError(errno, ERROR_FILE_EXISTS)); // "x": as CreateFile's CREATE_NEW
        return nullptr;
    }
    const std::string fdMode = std::string(1, m[0]) + (plus ? "+" : "") + "b";
    std::FILE* f = ::fdopen(fd, fdMode.c_str());
    if (!f) {
        SetLastError(ErrnoToError(errno));
        ::close(fd);
    }
    return f;
}

std::mutex g_attributesFaultMutex;
std::function<DWORD(const CString&)> g_attributesFault;

// The error that the test's fault function makes SetFileAttributes fail with, or 0.
DWORD AttributesFault(LPCWSTR path)
{
    std::function<DWORD(const CString&)> fault;
    {
        std::lock_guard<std::mutex> lock(g_attributesFaultMutex);
        fault = g_attributesFault;
    }
    return fault ? fault(CString(path)) : 0;
}

} // namespace

namespace platform {

void SetFileAttributesFault(std::function<DWORD(const CString& devicePath)> fault)
{
    std::lock_guard<std::mutex> lock(g_attributesFaultMutex);
    g_attributesFault = std::move(fault);
}

bool MapDevicePath(const CString& devicePath, std::string& hostPath)
{
    hostPath.clear();
    std::vector<std::wstring> parts;
    bool bad;
    SplitDevicePath(devicePath.str(), parts, bad);
    if (bad)
        return false;
    std::string cur = DeviceRoot();
    for (const auto& p : parts) {
        std::string name = HostFileName(CString(p));
        cur += "/" + ResolveComponent(cur, name);
    }
    hostPath = cur;
    return true;
}

std::string HostPath(const CString& devicePath)
{
    std::string h;
    MapDevicePath(devicePath, h);
    return h;
}

CString SafeFileName(const CString& name, NamePart part)
{
    std::wstring out;
    for (wchar_t c : name.str()) {
        // No character at all (a surrogate, beyond U+10FFFF: what text that is no valid UTF-8
        // gives) is no name either: the file names written are valid UTF-8.
        bool bad = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || IsNoCharacter(char32_t(c)) ||
                   std::wcschr(L"\\/:*?\"<>|", c) != nullptr;
        out += bad ? L'_' : c;
    }
    const bool whole = part == NamePart::Whole;
    while (whole && !out.empty() && (out.back() == L' ' || out.back() == L'.'))
        out.pop_back();
    if (out.size() > 120)
        out.resize(120);
    while (whole && !out.empty() && (out.back() == L' ' || out.back() == L'.'))
        out.pop_back();
    if (out.empty())
        out = L"_";
    return CString(out);
}

bool FileExists(const CString& devicePath)
{
    std::string h;
    struct stat st;
    return MapDevicePath(devicePath, h) && Stat(h, st);
}

bool FolderExists(const CString& devicePath)
{
    std::string h;
    struct stat st;
    return MapDevicePath(devicePath, h) && Stat(h, st) && S_ISDIR(st.st_mode);
}

bool PlainFileExists(const CString& devicePath)
{
    std::string h;
    struct stat st;
    return MapDevicePath(devicePath, h) && Stat(h, st) && S_ISREG(st.st_mode);
}

int64_t FileSize(const CString& devicePath)
{
    std::string h;
    struct stat st;
    if (!MapDevicePath(devicePath, h) || !Stat(h, st) || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

bool WildcardMatch(const CString& pattern, const CString& name)
{
    const std::wstring p = FoldFileName(pattern).str(), n = FoldFileName(name).str();
    // "*.*" matches every name, also one without a point, as on the device.
    if (p == L"*.*")
        return true;
    size_t pi = 0, ni = 0, star = std::wstring::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::wstring::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

CString FoldFileName(const CString& name) { return CString(Fold(HostFileName(name))); }

CString FileNameFromHost(std::string_view host) { return CString::FromUtf8(host); }

std::string HostFileName(const CString& name) { return name.ToUtf8(); }

CString FitFileName(const CString& name, size_t reserve)
{
    std::wstring w = name.str();
    size_t bytes = HostFileName(name).size();
    const size_t keep = std::min<size_t>(4, w.size());
    while (w.size() > keep && bytes + reserve > kMaxNameBytes) {
        const size_t at = w.size() - keep - 1;
        bytes -= HostFileName(CString(std::wstring(1, w[at]))).size();
        w.erase(at, 1);
    }
    return CString(std::move(w));
}

std::string TemporaryName(const std::string& hostPath, std::string_view tail)
{
    const size_t name = hostPath.rfind('/') + 1; // 0 without a folder
    const size_t added = kTemporaryMark.size() + tail.size();
    std::string fitted = hostPath.substr(0, name);
    fitted += HostFileName(FitFileName(FileNameFromHost(std::string_view(hostPath).substr(name)), added));
    fitted += kTemporaryMark;
    fitted += tail;
    return fitted;
}

bool SameFileName(const CString& a, const CString& b) { return FoldFileName(a) == FoldFileName(b); }

namespace {

// Writes all of bytes to fd from its current offset.
bool WriteAll(int fd, std::string_view bytes)
{
    for (size_t off = 0; off < bytes.size();) {
        ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        off += size_t(w);
    }
    return true;
}

// Opens a file set aside for its space: only a plain file with no other name is written
// over (one with another link would change under that name too); any other is deleted.
// Never waits on a FIFO.
int OpenToReuse(const std::string& path)
{
    int fd = OpenRegularFile(path, O_WRONLY | O_NOFOLLOW);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 1)
        return fd;
    if (fd >= 0)
        ::close(fd);
    ::unlink(path.c_str());
    return -1;
}

// Linux paths of many files, as MapDevicePath gives them, each folder listed at most once
// (MapDevicePath lists a folder for every name not there as given, such as a new file's).
class PathMapper {
public:
    bool Map(const CString& devicePath, std::string& host)
    {
        CString folder, last;
        if (!SplitLast(devicePath, folder, last)) {
            host.clear();
            return false;
        }
        auto it = m_folders.find(folder.str());
        if (it == m_folders.end()) {
            Folder f;
            MapDevicePath(folder, f.host);
            it = m_folders.emplace(folder.str(), std::move(f)).first;
        }
        Folder& f = it->second;
        const std::string name = HostFileName(last);
        host = f.host + "/" + name;
        struct stat st;
        if (LStat(host, st))
            return true;
        if (!f.listed) { // each folded name to its first name in sorted order, as ResolveComponent picks
            f.listed = true;
            std::vector<std::string> names;
            if (DIR* d = ::opendir(f.host.c_str())) {
                while (dirent* e = ::readdir(d))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                        names.emplace_back(e->d_name);
                ::closedir(d);
            }
            std::sort(names.begin(), names.end());
            for (const std::string& n : names)
                f.byFold.emplace(Fold(n), n);
        }
        auto match = f.byFold.find(Fold(name));
        if (match != f.byFold.end())
            host = f.host + "/" + match->second;
        return true;
    }

private:
    struct Folder {
        std::string host;
        bool listed = false;
        std::map<std::wstring, std::string> byFold;
    };
    std::map<std::wstring, Folder> m_folders;
};

} // namespace

SetAsideFiles::~SetAsideFiles()
{
    for (const Entry& e : m_files)
        ::unlink(e.aside.c_str());
}

// Renames host to a temporary name of the kind WriteWholeFiles uses, never one that exists.
bool SetAsideFiles::RenameAside(const std::string& host)
{
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        char tail[8];
        std::snprintf(tail, sizeof tail, "%06x", (unsigned(::getpid()) * 7919u + ++counter) & 0xffffffu);
        std::string aside = TemporaryName(host, tail);
        int r = ::renameat2(AT_FDCWD, host.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) { // a file system without it
            struct stat taken;
            r = LStat(aside, taken) ? (errno = EEXIST, -1) : ::rename(host.c_str(), aside.c_str());
        }
        if (r == 0) {
            m_files.push_back({host, std::move(aside)});
            return true;
        }
        if (errno != EEXIST) {
            SetLastError(ErrnoToError(errno));
            return false;
        }
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
}

bool SetAsideFiles::Add(const CString& devicePath)
{
    std::string host;
    return MapExistingFile(devicePath, host) && RenameAside(host);
}

bool SetAsideFiles::AddMatching(const CString& pattern, CString* failed, std::vector<CString>* leftAlone)
{
    CString folder, last;
    std::string dir;
    if (!SplitLast(pattern, folder, last) || !MapDevicePath(folder, dir)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Every name first, so that no name given meanwhile is seen.
    const CString leftover = last + FileNameFromHost(kTemporaryMark) + L"*";
    std::vector<std::pair<std::string, bool>> found; // name, set aside already
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == ".." || e->d_type == DT_DIR)
                continue;
            const CString name = FileNameFromHost(n);
            if (WildcardMatch(last, name))
                found.emplace_back(n, false);
            else if (WildcardMatch(leftover, name))
                found.emplace_back(n, true);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    for (const auto& [name, aside] : found) {
        const std::string host = dir + "/" + name;
        struct stat st;
        if (!Stat(host, st) || S_ISDIR(st.st_mode)) // gone, a folder, or a link to one
            continue;
        if (!S_ISREG(st.st_mode)) { // a FIFO, socket or device is no file of ours
            if (!aside && leftAlone)
                leftAlone->push_back(FileNameFromHost(name));
            continue;
        }
        if (aside) {
            m_files.push_back({std::string(), host});
        } else if (!RenameAside(host)) {
            if (failed)
                *failed = FileNameFromHost(name);
            return false;
        }
    }
    return true;
}

void SetAsideFiles::PutBack()
{
    for (const Entry& e : m_files)
        if (!e.name.empty())
            ::renameat2(AT_FDCWD, e.aside.c_str(), AT_FDCWD, e.name.c_str(), RENAME_NOREPLACE);
    m_files.clear(); // one that could not take its name again stays as it is, for a later export
}

// Each file is written, synced (fdatasync) and given its name on a thread of its own, several
// at once: the device works on them together, and no other program's writes are waited for
// (as they would be by a sync of the whole file system). A file takes its name only when its
// data is on disk. The caller's thread only hands over the bytes: it never waits on the file
// system, whose journal every sync holds up for a moment.
struct WholeFilesWriter::Impl {
    struct File {
        std::string dst, folder;
        std::string pending;            // gathered by the caller, not yet handed over
        std::deque<std::string> chunks; // handed over, not yet written
        size_t index = 0;               // its result, once ended
        bool refused = false;           // no file can be made under this name
        bool queued = false;            // handed to the threads
        bool ended = false, dropped = false;
        std::condition_variable changed; // chunks, its end or its drop, for its thread
    };
    // A file's bytes go to its thread in pieces of at least this size, or whole when smaller.
    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kThreads = 16;
    // Bytes handed over and not yet written, at most: the caller waits beyond them.
    static constexpr size_t kMaxQueued = 1u << 20;

    PathMapper paths; // the caller's thread only
    std::shared_ptr<File> current;

    std::mutex lock;
    std::condition_variable work; // a file to take, or the end: for the threads
    std::condition_variable room; // chunks written: for the caller
    std::map<std::string, std::vector<std::string>> spare; // spaces of the files set aside, by folder
    std::deque<std::shared_ptr<File>> waiting;             // begun, not yet taken by a thread
    size_t queued = 0;
    std::vector<char> done;            // per ended file: complete under its name
    std::vector<std::string> folderOf; // per ended file: its folder
    std::vector<std::thread> pool;
    bool closing = false, finished = false;

    // A file to write into: the space of a file set aside in its folder (written over from
    // the start), else a new temporary file beside its name.
    int Open(const File& f, std::string& tmp)
    {
        std::unique_lock<std::mutex> hold(lock);
        auto it = spare.find(f.folder);
        while (it != spare.end() && !it->second.empty()) {
            tmp = std::move(it->second.back());
            it->second.pop_back();
            hold.unlock();
            const int fd = OpenToReuse(tmp);
            if (fd >= 0)
                return fd;
            hold.lock();
        }
        hold.unlock();
        tmp = TemporaryName(f.dst);
        const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
        if (fd < 0)
            tmp.clear();
        return fd;
    }

    // The chunks of a dropped file go unwritten.
    void Discard(File& f)
    {
        for (const std::string& c : f.chunks)
            queued -= c.size();
        f.chunks.clear();
        room.notify_one();
    }

    // Writes one file from its first chunk to its end; called and returning with lock held.
    void WriteOne(const std::shared_ptr<File>& f, std::unique_lock<std::mutex>& hold)
    {
        if (f->dropped)
            return Discard(*f);
        hold.unlock();
        std::string tmp;
        const int fd = Open(*f, tmp);
        bool good = fd >= 0 && ::fchmod(fd, 0644) == 0;
        off_t size = 0;
        hold.lock();
        for (;;) {
            f->changed.wait(hold, [&] { return !f->chunks.empty() || f->ended || f->dropped; });
            if (f->dropped) { // nothing of it is left
                Discard(*f);
                hold.unlock();
                if (fd >= 0)
                    ::close(fd);
                if (!tmp.empty())
                    ::unlink(tmp.c_str());
                hold.lock();
                return;
            }
            if (!f->chunks.empty()) {
                std::string chunk = std::move(f->chunks.front());
                f->chunks.pop_front();
                hold.unlock();
                if (good)
                    good = WriteAll(fd, chunk);
                size += off_t(chunk.size());
                const size_t n = chunk.size();
                chunk = std::string(); // its memory goes before the lock is taken again
                hold.lock();
                queued -= n;
                room.notify_one();
                continue;
            }
            // Ended, all written: cut to length, synced, named.
            hold.unlock();
            good = good && ::ftruncate(fd, size) == 0 && ::fdatasync(fd) == 0;
            if (fd >= 0)
                good = ::close(fd) == 0 && good;
            good = good && ::rename(tmp.c_str(), f->dst.c_str()) == 0;
            if (!good && !tmp.empty())
                ::unlink(tmp.c_str());
            hold.lock();
            done[f->index] = good;
            return;
        }
    }

    void HandOver(bool end);

    void Work()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            work.wait(hold, [&] { return !waiting.empty() || closing; });
            if (waiting.empty())
                return;
            std::shared_ptr<File> f = std::move(waiting.front());
            waiting.pop_front();
            WriteOne(f, hold);
        }
    }
};

WholeFilesWriter::WholeFilesWriter(SetAsideFiles* reuse) : d(std::make_unique<Impl>())
{
    if (!reuse)
        return;
    for (SetAsideFiles::Entry& e : reuse->m_files)
        d->spare[fs::path(e.aside).parent_path().string()].push_back(std::move(e.aside));
    reuse->m_files.clear();
}

WholeFilesWriter::~WholeFilesWriter()
{
    Finish();
}

bool WholeFilesWriter::Begin(const CString& devicePath)
{
    Drop(); // one not ended
    auto f = std::make_shared<Impl::File>();
    d->current = f;
    struct stat st;
    // Never in place of a folder, FIFO, socket or device.
    if (!d->paths.Map(devicePath, f->dst) || (Stat(f->dst, st) && !S_ISREG(st.st_mode))) {
        f->refused = true;
        return false;
    }
    f->folder = fs::path(f->dst).parent_path().string();
    return true;
}

// Hands what the current file has gathered to its thread (taken up for one at the first
// hand-over); with `end`, the file is complete.
void WholeFilesWriter::Impl::HandOver(bool end)
{
    const std::shared_ptr<File> f = current;
    std::unique_lock<std::mutex> hold(lock);
    const size_t n = f->pending.size();
    if (n > 0) {
        if (!pool.empty()) // without a thread the bytes wait for Finish
            room.wait(hold, [&] { return queued == 0 || queued + n <= kMaxQueued; });
        f->chunks.push_back(std::move(f->pending));
        f->pending = std::string();
        queued += n;
    }
    if (end) {
        f->index = done.size();
        done.push_back(0);
        folderOf.push_back(f->folder);
        f->ended = true;
    }
    const bool taken = f->queued;
    if (!taken) {
        f->queued = true;
        waiting.push_back(f);
        if (pool.size() < kThreads) {
            try {
                pool.emplace_back([this] { Work(); });
            } catch (const std::system_error&) { // no more threads: the ones there do the rest
            }
        }
    }
    hold.unlock();
    if (taken)
        f->changed.notify_one();
    else
        work.notify_one();
}

bool WholeFilesWriter::Write(std::string_view bytes)
{
    const std::shared_ptr<Impl::File>& f = d->current;
    if (!f || f->refused || f->ended || f->dropped)
        return false;
    f->pending.append(bytes);
    if (f->pending.size() >= Impl::kChunk)
        d->HandOver(false);
    return true;
}

void WholeFilesWriter::End()
{
    const std::shared_ptr<Impl::File>& f = d->current;
    if (!f || f->ended || f->dropped)
        return;
    if (f->refused) { // fails at its end, with nothing written
        std::lock_guard<std::mutex> hold(d->lock);
        d->done.push_back(0);
        d->folderOf.push_back(std::string());
        f->ended = true;
        return;
    }
    d->HandOver(true);
}

void WholeFilesWriter::Drop()
{
    const std::shared_ptr<Impl::File> f = d->current;
    if (!f || f->ended || f->dropped)
        return;
    f->pending = std::string();
    std::unique_lock<std::mutex> hold(d->lock);
    f->dropped = true;
    hold.unlock();
    f->changed.notify_one();
}

std::vector<bool> WholeFilesWriter::Finish()
{
    if (d->finished)
        return {};
    d->finished = true;
    Drop();
    {
        std::lock_guard<std::mutex> hold(d->lock);
        d->closing = true;
    }
    d->work.notify_all();
    if (d->pool.empty())
        d->Work(); // no thread could be started: the files are written here
    for (std::thread& t : d->pool)
        t.join();
    d->pool.clear();

    // Each folder synced once, after every name in it.
    const size_t count = d->done.size();
    std::vector<bool> ok(count, false);
    std::vector<std::string> folders;
    for (size_t i = 0; i < count; ++i) {
        ok[i] = d->done[i] != 0;
        if (ok[i] && std::find(folders.begin(), folders.end(), d->folderOf[i]) == folders.end())
            folders.push_back(d->folderOf[i]);
    }
    for (const std::string& f : folders) {
        if (SyncParentFolder(f + "/x"))
            continue;
        for (size_t i = 0; i < count; ++i)
            if (d->folderOf[i] == f)
                ok[i] = false;
    }
    for (auto& [dir, left] : d->spare) // what was not written over goes now
        for (const std::string& p : left)
            ::unlink(p.c_str());
    d->spare.clear();
    return ok;
}

std::vector<bool> WriteWholeFiles(const std::vector<FileToWrite>& files, SetAsideFiles* reuse,
                                  const std::function<void()>& meanwhile)
{
    WholeFilesWriter writer(reuse);
    for (const FileToWrite& f : files) {
        writer.Begin(f.devicePath);
        writer.Write(f.bytes);
        writer.End();
    }
    if (meanwhile)
        meanwhile();
    return writer.Finish();
}

bool WriteWholeFile(const CString& devicePath, const std::string& bytes)
{
    std::string dst;
    if (!MapDevicePath(devicePath, dst)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    struct stat st;
    if (Stat(dst, st) && !S_ISREG(st.st_mode)) { // a folder, FIFO, socket or device
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string tmp = TemporaryName(dst);
    int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    bool ok = ::fchmod(out, 0644) == 0;
    for (size_t off = 0; ok && off < bytes.size();) {
        ssize_t w = ::write(out, bytes.data() + off, bytes.size() - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            ok = false;
        else
            off += size_t(w);
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), dst.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    if (!SyncParentFolder(dst)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

ReadResult ReadOutsideFile(const CString& devicePath, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::string host;
    if (!MapDevicePath(devicePath, host))
        return ReadResult::Refused;
    // The folder must lie inside the device folder once every link is followed.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(DeviceRoot(), ec);
    fs::path folder = fs::weakly_canonical(fs::path(host).parent_path(), ec);
    if (ec)
        return ReadResult::Missing;
    if (std::mismatch(root.begin(), root.end(), folder.begin(), folder.end()).first != root.end())
        return ReadResult::Refused;
    // The file itself: no link followed, a FIFO not waited for.
    int fd = OpenRegularFile(host, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT                                       ? ReadResult::Missing
               : errno == ELOOP || errno == ENXIO || errno == EISDIR ? ReadResult::Refused
                                                                     : ReadResult::Failed;
    struct stat st;
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (uint64_t(st.st_size) > maxBytes)
        result = ReadResult::Refused;
    char buf[65536];
    while (result == ReadResult::Ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = ReadResult::Failed;
        else if (n == 0)
            break;
        else if (bytes.size() + size_t(n) > maxBytes) // grew while read
            result = ReadResult::Refused;
        else
            bytes.append(buf, size_t(n));
    }
    ::close(fd);
    if (result != ReadResult::Ok)
        bytes.clear();
    return result;
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }

bool SyncParentFolder(const std::string& hostPath)
{
    std::string dir = fs::path(hostPath).parent_path().string();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool DeviceFile::Open(const CString& devicePath, const char* mode)
{
    Close(false);
    if (!MapDevicePath(devicePath, m_host)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    bool existed = true;
    m_file = OpenRegularStream(m_host, mode, &existed);
    m_created = !existed;
    return m_file != nullptr;
}

bool DeviceFile::Close(bool durable)
{
    if (!m_file)
        return true;
    bool ok = std::ferror(m_file) == 0;
    if (std::fflush(m_file) != 0)
        ok = false;
    if (durable && !SyncFile(fileno(m_file)))
        ok = false;
    if (std::fclose(m_file) != 0)
        ok = false;
    m_file = nullptr;
    if (durable && m_created && !SyncParentFolder(m_host))
        ok = false;
    return ok;
}

std::FILE* OpenDeviceFile(const CString& devicePath, const char* mode)
{
    std::string h;
    if (!MapDevicePath(devicePath, h)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    return OpenRegularStream(h, mode);
}

bool CloseDeviceFile(std::FILE* f, bool durable)
{
    if (!f)
        return false;
    bool ok = std::ferror(f) == 0;
    if (std::fflush(f) != 0)
        ok = false;
    if (durable && !SyncFile(fileno(f)))
        ok = false;
    if (std::fclose(f) != 0)
        ok = false;
    return ok;
}

bool CanRemoveFile(const CString& devicePath)
{
    std::string h;
    if (!MapExistingFile(devicePath, h))
        return false;
    const std::string dir = fs::path(h).parent_path().string();
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat folder, file;
    if (!Stat(dir, folder) || !LStat(h, file))
        return false;
    const uid_t me = ::geteuid();
    return !(folder.st_mode & S_ISVTX) || me == 0 || file.st_uid == me || folder.st_uid == me;
}

void RemoveCopyLeftovers(const CString& folder, const std::vector<CString>& names)
{
    std::string dir;
    if (!MapDevicePath(folder, dir))
        return;
    constexpr size_t kTail = kTemporaryMark.size() + 6;
    auto isLeftover = [&](const std::string& n) {
        if (n.size() <= kTail || n.compare(n.size() - kTail, kTemporaryMark.size(), kTemporaryMark) != 0)
            return false;
        for (size_t i = n.size() - 6; i < n.size(); ++i) {
            const char c = n[i];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return false;
        }
        const CString copied = FileNameFromHost(std::string_view(n).substr(0, n.size() - kTail));
        return std::any_of(names.begin(), names.end(), [&](const CString& name) { return WildcardMatch(name, copied); });
    };
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> gone;
    while (dirent* e = ::readdir(d))
        if (isLeftover(e->d_name))
            gone.push_back(dir + "/" + e->d_name);
    ::closedir(d);
    for (const std::string& host : gone) {
        struct stat st;
        if (LStat(host, st) && S_ISREG(st.st_mode))
            ::unlink(host.c_str());
    }
}

} // namespace platform

HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data)
{
    CString folder, last;
    if (!pattern || !data || !SplitLast(CString(pattern), folder, last)) {
        SetLastError(pattern && data ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir;
    if (!platform::MapDevicePath(folder, dir)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (platform::WildcardMatch(last, platform::FileNameFromHost(n)))
            names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    auto* h = new FindHandle;
    for (const auto& n : names) {
        struct stat st;
        if (!Stat(dir + "/" + n, st))
            continue;
        WIN32_FIND_DATA fd;
        fd.dwFileAttributes = AttributesOf(st);
        FillTimes(fd, st);
        if (S_ISREG(st.st_mode)) {
            fd.nFileSizeLow = DWORD(uint64_t(st.st_size) & 0xffffffffu);
            fd.nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
        }
        std::wstring w = platform::FileNameFromHost(n).str();
        if (w.size() >= MAX_PATH)
            continue;
        std::copy(w.begin(), w.end(), fd.cFileName);
        fd.cFileName[w.size()] = 0;
        h->entries.push_back(fd);
    }
    if (h->entries.empty()) {
        delete h;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = h->entries[0];
    h->next = 1;
    return h->handle();
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    auto* h = platform::HandleAs<FindHandle>(find);
    if (!h || !data) {
        SetLastError(h ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (h->next >= h->entries.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    *data = h->entries[h->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!platform::HandleAs<FindHandle>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(find);
}

BOOL CopyFile(LPCWSTR existing, LPCWSTR target, BOOL failIfExists)
{
    std::string src, dst;
    if (!MapOrFail(existing, src) || !MapOrFail(target, dst))
        return FALSE;
    struct stat st, dt;
    if (!Stat(src, st)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool targetExists = Stat(dst, dt);
    if (targetExists && failIfExists) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    if (targetExists && (!S_ISREG(dt.st_mode) || (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!ParentExists(dst)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Copy into a temporary file beside the target, then rename it over the target.
    std::string tmp = platform::TemporaryName(dst);
    int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    int in = platform::OpenRegularFile(src, O_RDONLY);
    bool ok = in >= 0;
    DWORD err = ok ? 0 : ErrnoToError(errno);
    std::vector<char> buf(1 << 16);
    while (ok) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            err = ERROR_READ_FAULT;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(out, buf.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                err = ErrnoToError(errno);
                break;
            }
            off += w;
        }
    }
    if (in >= 0)
        ::close(in);
    if (ok)
        ::fchmod(out, st.st_mode & 0777);
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = ERROR_WRITE_FAULT;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        err = ERROR_WRITE_FAULT;
    }
    if (ok && ::rename(tmp.c_str(), dst.c_str()) != 0) {
        ok = false;
        err = ErrnoToError(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        SetLastError(err);
        return FALSE;
    }
    if (!platform::SyncParentFolder(dst)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCWSTR path)
{
    std::string h;
    if (!MapExistingFile(path, h))
        return FALSE;
    if (::unlink(h.c_str()) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFile(LPCWSTR existing, LPCWSTR target)
{
    std::string src, dst;
    if (!MapOrFail(existing, src) || !MapOrFail(target, dst))
        return FALSE;
    struct stat st;
    if (!LStat(src, st)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (LStat(dst, st)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!ParentExists(dst)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectory(LPCWSTR path, void*)
{
    std::string h;
    if (!MapOrFail(path, h))
        return FALSE;
    if (::mkdir(h.c_str(), 0777) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCWSTR path)
{
    std::string h;
    if (!MapOrFail(path, h))
        return FALSE;
    if (::rmdir(h.c_str()) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributes(LPCWSTR path)
{
    std::string h;
    if (!MapOrFail(path, h))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (!Stat(h, st)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL SetFileAttributes(LPCWSTR path, DWORD attributes)
{
    std::string h;
    if (!MapExistingFile(path, h))
        return FALSE;
    struct stat st;
    if (!Stat(h, st)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (DWORD error = AttributesFault(path)) {
        SetLastError(error);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (::chmod(h.c_str(), mode) != 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    return TRUE;
}
