/*
 * Keeps name and value pairs in one file under the device folder. Set, Get, Has and Remove each
 * take one mutex and decode the whole file into a map; Get and Has look the name up there. Set and
 * Remove change the map and encode all of it into a temporary file, which is then renamed over the
 * old one. Nothing is cached between calls, and holding the mutex from load to save keeps two
 * threads from losing each other's change.
 */
#include "SecretStore.h"
#include "DeviceFiles.h"
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_mutex;

std::string FilePath() { return DeviceRoot() + "/.secrets"; }

// Two lowercase digits per byte, so an encoded name or value holds no space or newline, the
// separators of the file. "A b" becomes 412062.
std::string Hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

bool Unhex(const std::string& s, std::string& out)
{
    // Gives -1 for anything but 0-9 and a-f. Capitals are refused too, since Hex writes lowercase
    // only.
    auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0)
            return false;
        // "41" gives 4 * 16 + 1 = 65, the letter A.
        out += char(a * 16 + b);
    }
    return true;
}

// Reads the store. A file that others could read is closed to them first; one that
// belongs to another user is not trusted; anything but a regular file is not read (nor
// waited on).
std::map<std::string, std::string> Load()
{
    std::map<std::string, std::string> m;
    int fd = OpenRegularFile(FilePath(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return m;
    struct stat st;
    // The owner is checked on the open descriptor, not on the path, so the file checked is the
    // file read.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
        ::close(fd);
        return m;
    }
    if (st.st_mode & 077)
        ::fchmod(fd, 0600);
    std::string data;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            data.append(buf, size_t(n));
    ::close(fd);
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        size_t sp = line.find(' ');
        std::string k, v;
        // A line without a space or with bad hex is skipped and the rest still loads. An empty
        // value is valid: nothing follows the space.
        if (sp != std::string::npos && Unhex(line.substr(0, sp), k) && Unhex(line.substr(sp + 1), v))
            m[k] = v;
    }
    return m;
}

bool Save(const std::map<std::string, std::string>& m)
{
    std::string path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(DeviceRoot(), ec);
    std::string data;
    for (const auto& [k, v] : m)
        data += Hex(k) + " " + Hex(v) + "\n";
    std::random_device rd;
    std::string tmp = path + ".tmp" + std::to_string(rd());
    int fd = OpenRegularFile(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The umask can take bits from the mode given at creation; this sets exactly 0600 before any
    // data is written.
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t off = 0; ok && off < data.size();) {
        ssize_t w = ::write(fd, data.data() + off, data.size() - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            ok = false;
        else
            off += size_t(w);
    }
    // The data must reach the disk before the rename, or the final name could point to an
    // incomplete file after a crash.
    ok = ok && ::fsync(fd) == 0;
    // The close stands first so that it runs even when a step before it failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename changes the folder, not the file, so the fsync above does not cover it.
    SyncParentFolder(path);
    return true;
}

} // namespace

bool SecretStore::Set(const CString& name, const CString& value)
{
    std::lock_guard lock(g_mutex);
    auto m = Load();
    m[name.ToUtf8()] = value.ToUtf8();
    return Save(m);
}

CString SecretStore::Get(const CString& name)
{
    std::lock_guard lock(g_mutex);
    auto m = Load();
    auto it = m.find(name.ToUtf8());
    // A missing name and a stored empty value look the same here; Has tells them apart.
    return it == m.end() ? CString() : CString::FromUtf8(it->second);
}

bool SecretStore::Has(const CString& name)
{
    std::lock_guard lock(g_mutex);
    return Load().count(name.ToUtf8()) != 0;
}

bool SecretStore::Remove(const CString& name)
{
    std::lock_guard lock(g_mutex);
    auto m = Load();
    // A name that is not stored gives false and leaves the file unwritten.
    if (!m.erase(name.ToUtf8()))
        return false;
    return Save(m);
}

} // namespace platform
