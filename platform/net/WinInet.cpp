/*
 * Carries out FTP uploads behind the WinInet calls, using libcurl. InternetOpenW makes a session
 * handle; InternetConnectW makes a connection handle under it with its own curl handle and logs in
 * at once, and FtpPutFileW sends files over that connection. A handle is a plain pointer that
 * counts as valid only while it is in the Handles set. Closing a session also closes its
 * connections, and failures are turned into WinInet codes for SetLastError.
 */
#include "WinInet.h"

#include "CurlLibrary.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "DeviceFiles.h"
#include "Registry.h"

namespace {

// Guards the set of handles and g_deadlines, but is not held during network work. It is not
// recursive: SetCommonOptions takes it through GetFtpDeadlines, so it must not be called with the
// lock held.
std::mutex g_mutex;
platform::FtpDeadlines g_deadlines;

struct InternetHandle {
    enum Kind { Session, Ftp };
    explicit InternetHandle(Kind k) : kind(k) {}
    Kind kind;
    // The session a connection was opened from, null for a session itself; InternetCloseHandle
    // finds the connections to close by it.
    InternetHandle* parent = nullptr;
    CURL* curl = nullptr;
    std::string host;
    long port = 0;
    std::string user, password;
    bool passive = false;
};

std::set<InternetHandle*>& Handles()
{
    // Allocated and left in place, so that it can still be used while static objects are destroyed
    // at exit.
    static auto* handles = new std::set<InternetHandle*>;
    return *handles;
}

InternetHandle* Find(HINTERNET h, InternetHandle::Kind kind)
{
    std::lock_guard lock(g_mutex);
    auto* p = static_cast<InternetHandle*>(h);
    // Membership is tested before the pointer is followed, so a closed or made-up handle is not
    // read. A handle of the other kind gives null as well.
    return Handles().count(p) && p->kind == kind ? p : nullptr;
}

void Wipe(std::string& secret)
{
    // Writes through volatile are kept by the compiler, which could otherwise drop them as stores
    // to memory about to be released.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

// The handle must not be in the set any more, or not yet.
void Free(InternetHandle* h)
{
    if (h->curl)
        platform::curl::Lib().easy_cleanup(h->curl); // says QUIT on an open connection
    Wipe(h->password);
    delete h;
}

bool HasControlCharacters(const std::string& s)
{
    // A line break inside a name would end the FTP command and begin another. The unsigned type
    // lets UTF-8 bytes from 0x80 up pass.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// A URL path that names `name` exactly: every byte outside the unreserved ones is
// escaped, slashes between parts stay, a leading slash is escaped (curl then hands the
// server the whole name, leading slash included).
std::string PathOf(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string path = "/";
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // For example "/a b.txt" becomes "/%2Fa%20b.txt": the first slash is escaped, the space is
        // 0x20, and the other characters stay.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && i > 0)) {
            path += char(c);
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path;
}

DWORD ErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return DWORD(ERROR_INTERNET_NAME_NOT_RESOLVED);
    case CURLE_COULDNT_CONNECT: return DWORD(ERROR_INTERNET_CANNOT_CONNECT);
    case CURLE_LOGIN_DENIED: return DWORD(ERROR_INTERNET_INCORRECT_PASSWORD);
    case CURLE_OPERATION_TIMEDOUT: return DWORD(ERROR_INTERNET_TIMEOUT);
    default: return DWORD(ERROR_INTERNET_EXTENDED_ERROR);
    }
}

// Points the connection at a path of the server; false when the URL cannot be built.
bool SetTarget(InternetHandle* h, const std::string& path)
{
    CURLU* url = platform::curl::Lib().url();
    // The chain stops at the first part that curl rejects, or at once when url is null.
    bool ok = url && platform::curl::Lib().url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
              platform::curl::Lib().url_set(url, CURLUPART_HOST, h->host.c_str(), 0) == CURLUE_OK &&
              platform::curl::Lib().url_set(url, CURLUPART_PORT, std::to_string(h->port).c_str(), 0) == CURLUE_OK &&
              platform::curl::Lib().url_set(url, CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    ok = ok && platform::curl::Lib().url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK;
    if (ok)
        ok = platform::curl::Lib().easy_setopt(h->curl, CURLOPT_URL, text) == CURLE_OK;
    // curl has made its own copy of the URL, so the text can go now. Both calls accept null, which
    // covers the failed cases.
    platform::curl::Lib().free(text);
    platform::curl::Lib().url_cleanup(url);
    return ok;
}

void SetCommonOptions(InternetHandle* h)
{
    platform::FtpDeadlines d = platform::GetFtpDeadlines();
    CURL* c = h->curl;
    platform::curl::Lib().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    platform::curl::Lib().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    platform::curl::Lib().easy_setopt(c, CURLOPT_USERNAME, h->user.c_str());
    platform::curl::Lib().easy_setopt(c, CURLOPT_PASSWORD, h->password.c_str());
    platform::curl::Lib().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(d.connectMs));
    // curl takes whole seconds here, so milliseconds are rounded up: 1500 gives 2. The minimum of
    // 1 matters because 0 would not mean an immediate timeout to curl.
    platform::curl::Lib().easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, long((d.replyMs + 999) / 1000)));
    // Together with the next option this ends a transfer that stays below one byte per second for
    // the stall time; a slow one that still moves goes on.
    platform::curl::Lib().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    platform::curl::Lib().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long((d.stallMs + 999) / 1000)));
    // The full path goes into the command itself, without changing directory first.
    platform::curl::Lib().easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // Null keeps curl's passive mode; "-" asks for active mode with the machine's default address.
    platform::curl::Lib().easy_setopt(c, CURLOPT_FTPPORT, h->passive ? nullptr : "-");
}

std::string Utf8(LPCWSTR s) { return s ? CString(s).ToUtf8() : std::string(); }

struct Upload {
    std::FILE* file = nullptr;
    bool started = false; // the server took the STOR: a part of the file may be stored
};

size_t ReadChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    up->started = true;
    size_t n = std::fread(buffer, 1, size * count, up->file);
    // A zero count alone would mean the end of the file, so a read error has to abort the
    // transfer, or a shortened file could pass for a whole one.
    if (n == 0 && std::ferror(up->file))
        return CURL_READFUNC_ABORT;
    return n;
}

// Deletes a name on the server; the answer does not matter.
void DeleteRemote(InternetHandle* h, const std::string& name)
{
    // Takes back the upload settings of FtpPutFileW, so that the next request carries only the
    // command.
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_UPLOAD, 0L);
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_READFUNCTION, nullptr);
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_READDATA, nullptr);
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_NOBODY, 1L);
    // The name goes into the command as it is, unescaped, which relies on the check for control
    // characters in FtpPutFileW.
    curl_slist* commands = platform::curl::Lib().slist_append(nullptr, ("DELE " + name).c_str());
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_QUOTE, commands);
    if (SetTarget(h, "/"))
        platform::curl::Lib().easy_perform(h->curl);
    // curl keeps the pointer to the list and does not copy it, so the option is cleared before the
    // list is freed.
    platform::curl::Lib().easy_setopt(h->curl, CURLOPT_QUOTE, nullptr);
    platform::curl::Lib().slist_free_all(commands);
}

} // namespace

namespace platform {

void SetFtpDeadlines(const FtpDeadlines& deadlines)
{
    std::lock_guard lock(g_mutex);
    g_deadlines = deadlines;
}

FtpDeadlines GetFtpDeadlines()
{
    std::lock_guard lock(g_mutex);
    return g_deadlines;
}

} // namespace platform

HINTERNET InternetOpenW(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD)
{
    // No session exists without a loaded library, so the calls that need a valid handle can use
    // the function table without testing again.
    if (!platform::curl::Lib().loaded) {
        SetLastError(DWORD(ERROR_INTERNET_EXTENDED_ERROR));
        return nullptr;
    }
    auto* h = new InternetHandle(InternetHandle::Session);
    std::lock_guard lock(g_mutex);
    Handles().insert(h);
    return h;
}

HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR)
{
    InternetHandle* session = Find(internet, InternetHandle::Session);
    if (!session || service != INTERNET_SERVICE_FTP) {
        SetLastError(DWORD(ERROR_INVALID_HANDLE));
        return nullptr;
    }
    auto* h = new InternetHandle(InternetHandle::Ftp);
    h->parent = session;
    h->host = Utf8(serverName);
    h->user = Utf8(userName);
    h->password = Utf8(password);
    h->passive = (flags & INTERNET_FLAG_PASSIVE) != 0;
    h->port = serverPort ? serverPort : INTERNET_DEFAULT_FTP_PORT;
    DWORD configured = 0;
    // The registry value replaces only the default port: with 2121 configured, a request for port
    // 0 or 21 goes to 2121, while one for 2200 stays. Values outside 1 to 65535 are ignored.
    if (h->port == INTERNET_DEFAULT_FTP_PORT &&
        platform::RegReadDword(HKEY_LOCAL_MACHINE, platform::kLayerKey, L"FtpPort", configured) && configured > 0 &&
        configured < 65536)
        h->port = long(configured);
    // An IPv6 literal goes into the URL in brackets.
    if (h->host.find(':') != std::string::npos && h->host.front() != '[')
        h->host = "[" + h->host + "]";

    DWORD error = 0;
    if (h->host.empty() || HasControlCharacters(h->host))
        error = DWORD(ERROR_INTERNET_NAME_NOT_RESOLVED);
    else if (HasControlCharacters(h->user) || HasControlCharacters(h->password))
        error = DWORD(ERROR_INTERNET_INCORRECT_PASSWORD);
    else if (!(h->curl = platform::curl::Lib().easy_init()))
        error = DWORD(ERROR_INTERNET_EXTENDED_ERROR);
    if (!error) {
        SetCommonOptions(h);
        // Connects and logs in; the connection stays for the puts that follow.
        platform::curl::Lib().easy_setopt(h->curl, CURLOPT_NOBODY, 1L);
        if (!SetTarget(h, "/"))
            error = DWORD(ERROR_INTERNET_NAME_NOT_RESOLVED);
        else if (CURLcode code = platform::curl::Lib().easy_perform(h->curl); code != CURLE_OK)
            error = ErrorOf(code);
    }
    if (error) {
        // The handle was not yet in the set, so freeing it is enough. The error is set afterwards,
        // where the cleanup cannot overwrite it.
        Free(h);
        SetLastError(error);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    Handles().insert(h);
    return h;
}

BOOL FtpPutFileW(HINTERNET connection, LPCWSTR localFile, LPCWSTR newRemoteFile, DWORD flags, DWORD_PTR)
{
    InternetHandle* h = Find(connection, InternetHandle::Ftp);
    if (!h) {
        SetLastError(DWORD(ERROR_INVALID_HANDLE));
        return FALSE;
    }
    const std::string remote = Utf8(newRemoteFile);
    if (remote.empty() || HasControlCharacters(remote)) {
        SetLastError(DWORD(ERROR_INVALID_NAME));
        return FALSE;
    }
    Upload up;
    up.file = platform::OpenDeviceFile(CString(localFile ? localFile : L""), "rb");
    if (!up.file) {
        SetLastError(DWORD(ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    std::fseek(up.file, 0, SEEK_END);
    long size = std::ftell(up.file);
    std::fseek(up.file, 0, SEEK_SET);

    CURL* c = h->curl;
    // The login and DeleteRemote leave NOBODY on, which would suppress the transfer.
    platform::curl::Lib().easy_setopt(c, CURLOPT_NOBODY, 0L);
    platform::curl::Lib().easy_setopt(c, CURLOPT_UPLOAD, 1L);
    platform::curl::Lib().easy_setopt(c, CURLOPT_TRANSFERTEXT, (flags & FTP_TRANSFER_TYPE_ASCII) ? 1L : 0L);
    platform::curl::Lib().easy_setopt(c, CURLOPT_READFUNCTION, ReadChunk);
    platform::curl::Lib().easy_setopt(c, CURLOPT_READDATA, &up);
    platform::curl::Lib().easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size < 0 ? 0 : size));
    CURLcode code = SetTarget(h, PathOf(remote)) ? platform::curl::Lib().easy_perform(c) : CURLE_URL_MALFORMAT;
    std::fclose(up.file);
    // A size that could not be measured is negative and was given to curl as 0, so even a transfer
    // that curl calls successful counts as a read fault.
    if (code == CURLE_OK && size >= 0) {
        platform::curl::Lib().easy_setopt(c, CURLOPT_UPLOAD, 0L);
        return TRUE;
    }
    // Removes a file that may be incomplete. If the server never began to take data, a file
    // already stored under that name is left alone.
    if (up.started)
        DeleteRemote(h, remote);
    platform::curl::Lib().easy_setopt(c, CURLOPT_UPLOAD, 0L);
    // Uses the result of the upload; that of the deletion does not replace it.
    SetLastError(code == CURLE_OK ? DWORD(ERROR_READ_FAULT) : ErrorOf(code));
    return FALSE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    std::set<InternetHandle*> gone;
    {
        std::lock_guard lock(g_mutex);
        auto* h = static_cast<InternetHandle*>(handle);
        if (!Handles().count(h)) {
            SetLastError(DWORD(ERROR_INVALID_HANDLE));
            return FALSE;
        }
        // Collected first and erased afterwards, since erasing inside this loop would invalidate
        // its iterator. One level is enough, as a parent is a session and sessions have none.
        for (InternetHandle* child : Handles())
            if (child->parent == h)
                gone.insert(child);
        gone.insert(h);
        for (InternetHandle* g : gone)
            Handles().erase(g);
    }
    // Done without the lock, because ending a connection talks to the server and would hold up the
    // other calls.
    for (InternetHandle* g : gone)
        Free(g);
    return TRUE;
}
