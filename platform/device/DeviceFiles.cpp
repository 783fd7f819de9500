#include "DeviceFiles.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

QString Fold(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toCaseFolded(); }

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
    QString want = Fold(name);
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

DWORD ErrnoToError(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_ACCESS_DENIED;
    }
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

std::string DeviceRoot()
{
    const char* r = std::getenv("WDL_DEVICE_ROOT");
    std::string root = (r && *r) ? r : "device";
    std::error_code ec;
    fs::path p = fs::absolute(root, ec);
    std::string s = (ec ? fs::path(root) : p).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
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
        std::string name = CString(p).ToUtf8();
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

CString SafeFileName(const CString& name)
{
    std::wstring out;
    for (wchar_t c : name.str()) {
        bool bad = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || std::wcschr(L"\\/:*?\"<>|", c) != nullptr;
        out += bad ? L'_' : c;
    }
    while (!out.empty() && (out.back() == L' ' || out.back() == L'.'))
        out.pop_back();
    if (out.size() > 120)
        out.resize(120);
    while (!out.empty() && (out.back() == L' ' || out.back() == L'.'))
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
    QString p = QString::fromStdWString(pattern.str()).toCaseFolded();
    QString n = QString::fromStdWString(name.str()).toCaseFolded();
    // "*.*" matches every name, also one without a point, as on the device.
    if (p == QLatin1String("*.*"))
        return true;
    qsizetype pi = 0, ni = 0, star = -1, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ni;
        } else if (star >= 0) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

CString FoldFileName(const CString& name)
{
    return CString(QString::fromStdWString(name.str()).toCaseFolded().toStdWString());
}

bool SameFileName(const CString& a, const CString& b) { return FoldFileName(a) == FoldFileName(b); }

namespace {

// Writes all of bytes to fd from its current offset.
bool WriteAll(int fd, const std::string& bytes)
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
int OpenToReuse(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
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
        const std::string name = last.ToUtf8();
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
        std::map<QString, std::string> byFold;
    };
    std::map<std::wstring, Folder> m_folders;
};

// Runs work(0) ... work(count - 1) on up to 16 threads at once; the calling thread runs
// meanwhile first, then joins them.
void RunTogether(size_t count, const std::function<void(size_t)>& work, const std::function<void()>& meanwhile)
{
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < count;)
            work(i);
    };
    const size_t threads = std::min<size_t>(count, 16);
    std::vector<std::thread> pool;
    for (size_t t = meanwhile ? 0 : 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) { // no more threads: the ones there do the rest
            break;
        }
    }
    try {
        if (meanwhile)
            meanwhile();
    } catch (...) { // the files are still written before it goes on
        worker();
        for (std::thread& t : pool)
            t.join();
        throw;
    }
    worker();
    for (std::thread& t : pool)
        t.join();
}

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
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".wdltmp-%06x", (unsigned(::getpid()) * 7919u + ++counter) & 0xffffffu);
        std::string aside = host + suffix;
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

bool SetAsideFiles::AddMatching(const CString& pattern, CString* failed)
{
    CString folder, last;
    std::string dir;
    if (!SplitLast(pattern, folder, last) || !MapDevicePath(folder, dir)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Every name first, so that no name given meanwhile is seen.
    const CString leftover = last + L".wdltmp-*";
    std::vector<std::pair<std::string, bool>> found; // name, set aside already
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == ".." || e->d_type == DT_DIR)
                continue;
            const CString name = CString::FromUtf8(n);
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
        if (aside) {
            m_files.push_back({std::string(), host});
        } else if (!RenameAside(host)) {
            if (failed)
                *failed = CString::FromUtf8(name);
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

std::vector<bool> WriteWholeFiles(const std::vector<FileToWrite>& files, SetAsideFiles* reuse,
                                  const std::function<void()>& meanwhile)
{
    const size_t count = files.size();
    std::vector<std::string> dst(count), tmp(count), folder(count);
    std::vector<size_t> todo;
    PathMapper paths;
    for (size_t i = 0; i < count; ++i) {
        struct stat st;
        if (!paths.Map(files[i].devicePath, dst[i]) || (Stat(dst[i], st) && S_ISDIR(st.st_mode)))
            continue;
        folder[i] = fs::path(dst[i]).parent_path().string();
        todo.push_back(i);
    }
    // The spaces of the files set aside, by folder.
    std::map<std::string, std::vector<std::string>> spare;
    if (reuse) {
        for (SetAsideFiles::Entry& e : reuse->m_files)
            spare[fs::path(e.aside).parent_path().string()].push_back(std::move(e.aside));
        reuse->m_files.clear();
    }
    std::mutex spareLock;
    auto takeSpare = [&](const std::string& dir, std::string& path) {
        std::lock_guard<std::mutex> hold(spareLock);
        auto it = spare.find(dir);
        if (it == spare.end() || it->second.empty())
            return false;
        path = std::move(it->second.back());
        it->second.pop_back();
        return true;
    };

    // Each file is written, synced (fdatasync) and given its name on its own, several at
    // once: the device works on them together, and no other program's writes are waited for
    // (as they would be by a sync of the whole file system). A file takes its name only when
    // its data is on disk.
    std::vector<char> done(count, 0);
    RunTogether(
        todo.size(),
        [&](size_t k) {
            const size_t i = todo[k];
            int out = -1;
            while (out < 0 && takeSpare(folder[i], tmp[i])) // written over from the start
                out = OpenToReuse(tmp[i]);
            if (out < 0) {
                tmp[i] = dst[i] + ".wdltmp-XXXXXX";
                out = ::mkostemp(tmp[i].data(), O_CLOEXEC);
            }
            if (out < 0)
                return;
            const std::string& bytes = files[i].bytes;
            bool good = ::fchmod(out, 0644) == 0 && WriteAll(out, bytes) &&
                        ::ftruncate(out, off_t(bytes.size())) == 0 && ::fdatasync(out) == 0;
            good = ::close(out) == 0 && good;
            good = good && ::rename(tmp[i].c_str(), dst[i].c_str()) == 0;
            if (!good)
                ::unlink(tmp[i].c_str());
            done[i] = good;
        },
        meanwhile);

    // Each folder synced once, after every name in it.
    std::vector<bool> ok(count, false);
    std::vector<std::string> folders;
    for (size_t i : todo) {
        ok[i] = done[i] != 0;
        if (ok[i] && std::find(folders.begin(), folders.end(), folder[i]) == folders.end())
            folders.push_back(folder[i]);
    }
    for (const std::string& f : folders) {
        if (SyncParentFolder(f + "/x"))
            continue;
        for (size_t i : todo)
            if (folder[i] == f)
                ok[i] = false;
    }
    for (auto& [dir, left] : spare) // what was not written over goes now
        for (const std::string& p : left)
            ::unlink(p.c_str());
    return ok;
}

bool WriteWholeFile(const CString& devicePath, const std::string& bytes)
{
    std::string dst;
    if (!MapDevicePath(devicePath, dst)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    struct stat st;
    if (Stat(dst, st) && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string tmp = dst + ".wdltmp-XXXXXX";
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
    int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : errno == ELOOP ? ReadResult::Refused : ReadResult::Failed;
    struct stat st;
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0)
        result = ReadResult::Failed;
    else if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes)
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
    struct stat st;
    m_created = !Stat(m_host, st);
    std::string m = mode ? mode : "rb";
    if (m.find('e') == std::string::npos)
        m += 'e'; // close on exec
    m_file = std::fopen(m_host.c_str(), m.c_str());
    if (!m_file) {
        SetLastError(ErrnoToError(errno));
        return false;
    }
    return true;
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
    std::string m = mode ? mode : "rb";
    if (m.find('e') == std::string::npos)
        m += 'e';
    std::FILE* f = std::fopen(h.c_str(), m.c_str());
    if (!f)
        SetLastError(ErrnoToError(errno));
    return f;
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
        if (platform::WildcardMatch(last, CString::FromUtf8(n)))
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
        std::wstring w = CString::FromUtf8(n).str();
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
    if (targetExists && (S_ISDIR(dt.st_mode) || (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!ParentExists(dst)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Copy into a temporary file beside the target, then rename it over the target.
    std::string tmp = dst + ".wdltmp-XXXXXX";
    int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        SetLastError(ErrnoToError(errno));
        return FALSE;
    }
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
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
