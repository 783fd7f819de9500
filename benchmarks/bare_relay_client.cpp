// The yardstick of bench_relay: a bare C++ program that does what the key relay does for
// "U" and nothing else. It connects to the main program's socket in the device folder,
// checks that the peer is of its own user, sends the key-down of the up arrow and waits for
// the answer. No program there: it ends at once. Always ends with 0.
#include "ClassSocket.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::classsocket;

int main()
{
    const char* root = std::getenv("WDL_DEVICE_ROOT");
    std::string path = std::string(root ? root : "./device") + "/WCE_clsWDL_CE";
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path))
        return 0;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        return 0;
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid())
        return 0;
    const RequestFrame request { kMagic, 2 /* key event */, 0, 0, 0x26 /* VK_UP */, 0x0004 /* silent */ };
    ReplyFrame reply {};
    if (::send(fd, &request, sizeof(request), MSG_NOSIGNAL) == ssize_t(sizeof(request)))
        (void)::recv(fd, &reply, sizeof(reply), MSG_WAITALL);
    ::close(fd);
    return 0;
}
