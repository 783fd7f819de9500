#pragma once
// The wire of window classes across processes, shared by the sending side
// (ClassClient) and the receiving side (WindowClassServer): the frames, the
// socket's place in the device folder and the peer check. No Qt here: the key
// relay links this alone.
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ClassClient.h"
#include "DeviceRoot.h"

namespace platform::classsocket {

// Frames (same machine, native byte order).
constexpr uint32_t kMagic = 0x4D4C4457; // "WDLM"
constexpr uint32_t kReplyOk = 0;
constexpr uint32_t kReplyRefused = 1;

struct RequestFrame {
    uint32_t magic;
    uint32_t kind;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
};
struct ReplyFrame {
    uint32_t magic;
    uint32_t status;
    int64_t result;
};
static_assert(sizeof(RequestFrame) == 32 && sizeof(ReplyFrame) == 16);

// Longest wait when only probing whether a class exists.
constexpr int kProbeTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

// UTF-8 of a wide string (UTF-32 code points; invalid ones become U+FFFD).
std::string Utf8Of(std::wstring_view s);

// The socket's address: its path in the folder, or, when that is too long for
// sun_path, the same file reached through the folder's descriptor.
struct SocketPlace {
    int dirFd = -1;
    sockaddr_un addr {};
    socklen_t len = 0;
    SocketPlace() = default;
    SocketPlace(const SocketPlace&) = delete;
    SocketPlace& operator=(const SocketPlace&) = delete;
    ~SocketPlace();
};
// False for a name that is no single harmless path component, a missing folder,
// or a path too long even through the folder's descriptor.
bool MakePlace(const std::string& folder, const std::string& name, SocketPlace& place);

// Whether the process at the other end of a connected socket runs as our user.
bool PeerIsOwnUser(int fd);

// Connects to a listening class of this user; -1 when none answers by the deadline.
int ConnectClass(const std::string& folder, const std::string& name, Clock::time_point deadline);

} // namespace platform::classsocket
