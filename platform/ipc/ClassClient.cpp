// The wire of window classes and their sending side, without Qt (see ClassSocket.h).
#include "ClassClient.h"
#include "ClassSocket.h"
#include "Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace classsocket {

// Each wchar_t is taken as one whole code point, so surrogates are not paired: 0xD83D followed by
// 0xDE00 gives two U+FFFD.
std::string Utf8Of(std::wstring_view s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        uint32_t c = uint32_t(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        platform::AppendUtf8CodePoint(out, c);
    }
    return out;
}

namespace {

// One path component, nothing that walks elsewhere.
bool IsUsableName(const std::string& name)
{
    // The limit of 80 counts UTF-8 bytes, not characters.
    if (name.empty() || name.size() > 80 || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

int MsLeft(Clock::time_point deadline)
{
    // Clamped at 0 because poll takes a negative time-out as no limit, which would turn a missed
    // deadline into an endless wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd pfd { fd, events, 0 };
        int r = ::poll(&pfd, 1, MsLeft(deadline));
        // poll also wakes for POLLERR and POLLHUP, which were not asked for; when they come alone,
        // the result is false.
        if (r > 0)
            return (pfd.revents & events) != 0;
        if (r == 0)
            return false;
        // After a signal the loop starts again with the time that is left, so repeated signals do
        // not stretch the wait.
        if (errno != EINTR)
            return false;
    }
}

// Moves size bytes through io (one send or recv from the offset given), waiting for
// `ready` while the socket would block; false on an error, the peer's close or the deadline.
template <class Io>
bool MoveAll(int fd, short ready, size_t size, Clock::time_point deadline, Io io)
{
    // The deadline is looked at only when io reports EAGAIN, so the descriptor must be
    // non-blocking; a blocking one could hang inside io. A return of 0, the peer's close, ends in
    // the last else.
    for (size_t done = 0; done < size;) {
        ssize_t n = io(done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, ready, deadline))
                return false;
        } else
            return false;
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size, Clock::time_point deadline)
{
    auto p = static_cast<const char*>(data);
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the process by default.
    return MoveAll(fd, POLLOUT, size, deadline,
                   [&](size_t done) { return ::send(fd, p + done, size - done, MSG_NOSIGNAL); });
}

bool ReadAll(int fd, void* data, size_t size, Clock::time_point deadline)
{
    auto p = static_cast<char*>(data);
    return MoveAll(fd, POLLIN, size, deadline, [&](size_t done) { return ::recv(fd, p + done, size - done, 0); });
}

} // namespace

SocketPlace::~SocketPlace()
{
    if (dirFd >= 0)
        ::close(dirFd);
}

bool MakePlace(const std::string& folder, const std::string& name, SocketPlace& p)
{
    if (!IsUsableName(name))
        return false;
    // This descriptor has to stay open until connect or bind has used the address, because the
    // short form of the path below goes through it. SocketPlace closes it when it is destroyed,
    // also after a failure here.
    p.dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (p.dirFd < 0)
        return false;
    std::string path = folder + "/" + name;
    // sun_path holds 108 bytes on Linux, and >= keeps one for the closing zero. A folder of 120
    // bytes with the name "abc" and descriptor 5 becomes "/proc/self/fd/5/abc", 19 bytes.
    if (path.size() >= sizeof(p.addr.sun_path))
        path = "/proc/self/fd/" + std::to_string(p.dirFd) + "/" + name;
    if (path.size() >= sizeof(p.addr.sun_path))
        return false;
    p.addr.sun_family = AF_UNIX;
    std::memcpy(p.addr.sun_path, path.c_str(), path.size() + 1);
    p.len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// The user id comes from the kernel, not from anything the peer sends, and is compared with our
// effective user.
bool PeerIsOwnUser(int fd)
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == geteuid();
}

int ConnectClass(const std::string& folder, const std::string& name, Clock::time_point deadline)
{
    SocketPlace place;
    if (!MakePlace(folder, name, place))
        return -1;
    // Non-blocking from the start, so that connecting and the later transfers can keep to the
    // deadline.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&place.addr), place.len) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A connection still under way turns writable when it has ended either way; SO_ERROR then
        // tells success (0) from failure.
        if (errno == EINPROGRESS) {
            int err = 0;
            socklen_t len = sizeof(err);
            if (WaitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0
                && err == 0)
                break;
        } else if (errno == EAGAIN && MsLeft(deadline) > 0) {
            // The receiver's backlog is full: it is busy; try again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ::close(fd);
        return -1;
    }
    // Checked before the descriptor is handed out, so no request goes to a program of another
    // user.
    if (!PeerIsOwnUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace classsocket

using namespace classsocket;

namespace {

BOOL Transact(const ClassWindow& window, const RequestFrame& request, LRESULT* result, int timeoutMs)
{
    // One deadline covers connecting, sending and waiting for the answer, rather than a fresh
    // time-out for each. A negative time-out counts as 0, so only steps that need no waiting
    // succeed.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int fd = ConnectClass(window.folder, window.name, deadline);
    if (fd < 0)
        return FALSE;
    // *result is written only after a complete reply with the right magic and kReplyOk; in other
    // cases it keeps the caller's value.
    ReplyFrame reply {};
    bool ok = WriteAll(fd, &request, sizeof(request), deadline) && ReadAll(fd, &reply, sizeof(reply), deadline)
        && reply.magic == kMagic && reply.status == kReplyOk;
    ::close(fd);
    if (ok && result)
        *result = LRESULT(reply.result);
    return ok ? TRUE : FALSE;
}

} // namespace

UINT MessageNumberOfUpperCaseName(std::u16string_view upper)
{
    if (upper.empty())
        return 0;
    // The products wrap at 32 bits, as the hash requires, and the modulo keeps the low 14 bits.
    // For "A" (0x0041) those are 0x36CC after the low byte and 0x0324 after the high byte, which
    // gives 0xC324. Different names can share a number.
    uint32_t h = 2166136261u;
    for (char16_t unit : upper) {
        h ^= uint32_t(unit & 0xff);
        h *= 16777619u;
        h ^= uint32_t(unit >> 8);
        h *= 16777619u;
    }
    return 0xC000u + (h % 0x4000u);
}

std::optional<ClassRequest> DecodeRequestFrame(const void* data, size_t size)
{
    RequestFrame frame;
    if (!data || size != sizeof(frame))
        return std::nullopt;
    // Copied rather than cast, since data need not be aligned for the frame's 64-bit fields.
    std::memcpy(&frame, data, sizeof(frame));
    if (frame.magic != kMagic || frame.reserved != 0
        || (frame.kind != ClassRequest::SentMessage && frame.kind != ClassRequest::KeyEvent))
        return std::nullopt;
    ClassRequest req;
    req.kind = ClassRequest::Kind(frame.kind);
    req.message = frame.message;
    req.wParam = WPARAM(frame.wParam);
    req.lParam = LPARAM(frame.lParam);
    return req;
}

std::optional<ClassWindow> FindWindowClass(LPCTSTR visibleClassName)
{
    if (!visibleClassName)
        return std::nullopt;
    ClassWindow window { DeviceRoot(), Utf8Of(visibleClassName) };
    // The probe only connects and closes again without sending a frame, so a receiver must expect
    // connections that carry no request.
    int fd = ConnectClass(window.folder, window.name, Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return window;
}

BOOL SendMessageToClass(const ClassWindow& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                        int timeoutMs)
{
    // The fields are given by position: magic, kind, message, reserved, wParam, lParam. The
    // reserved one must be 0, or DecodeRequestFrame rejects the frame.
    RequestFrame request { kMagic, ClassRequest::SentMessage, message, 0, uint64_t(wParam), int64_t(lParam) };
    return Transact(window, request, result, timeoutMs);
}

// A key travels in the same frame with message 0, the key in wParam and the flags in lParam. TRUE
// means that the receiver answered kReplyOk; its result value is dropped.
BOOL SendKeyToClass(const ClassWindow& window, UINT virtualKey, DWORD flags, int timeoutMs)
{
    RequestFrame request { kMagic, ClassRequest::KeyEvent, 0, 0, uint64_t(virtualKey), int64_t(flags) };
    return Transact(window, request, nullptr, timeoutMs);
}

} // namespace platform
