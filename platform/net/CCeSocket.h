#pragma once
// The framework's TCP client socket, used blocking on the one UI thread:
// Create, Connect, Send, Receive, Close. Unlike the handheld's, every wait on the
// peer has a deadline (connect, send and receive; 5 s unless set).
// Failures return FALSE / SOCKET_ERROR and leave a Windows Sockets error code in
// GetLastError (WSAGetLastError).
#include "CString.h"
#include "winbase.h"

#include <functional>

struct addrinfo;

#ifndef SOCKET_ERROR
#define SOCKET_ERROR (-1)
#endif
#ifndef WSAETIMEDOUT
#define WSAEINTR 10004L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAENOTSOCK 10038L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTUNREACH 10065L
#define WSAHOST_NOT_FOUND 11001L
#endif

inline int WSAGetLastError() { return int(GetLastError()); }

class CCeSocket {
public:
    static constexpr DWORD kDefaultTimeoutMs = 5000;

    // The socket kind of the framework's constructor; kept, it changes nothing here.
    explicit CCeSocket(int socketType = 0);
    virtual ~CCeSocket();
    CCeSocket(const CCeSocket&) = delete;
    CCeSocket& operator=(const CCeSocket&) = delete;

    // A TCP socket; a non-zero port binds it to that local port.
    BOOL Create(UINT socketPort = 0);
    // Host name, IPv4 or IPv6 literal (optionally in brackets); every address the
    // name gives is tried in turn within the one connect deadline, which the name
    // lookup counts against too (a silent name server fails it with WSAETIMEDOUT).
    BOOL Connect(LPCWSTR hostAddress, UINT hostPort);
    // Sends all len bytes (or fails): the count sent, or SOCKET_ERROR.
    int Send(const void* buf, int len, int flags = 0);
    // One read of up to len bytes: the count read, 0 when the peer has closed,
    // SOCKET_ERROR on an error or when nothing arrived before the deadline
    // (WSAETIMEDOUT).
    int Receive(void* buf, int len, int flags = 0);
    void Close();

    void SetConnectTimeout(DWORD ms) { m_connectMs = ms; }
    void SetSendTimeout(DWORD ms) { m_sendMs = ms; }
    void SetReceiveTimeout(DWORD ms) { m_receiveMs = ms; }
    DWORD ConnectTimeout() const { return m_connectMs; }
    DWORD ReceiveTimeout() const { return m_receiveMs; }

    // The name lookup (getaddrinfo by default); tests put a slow one in its place.
    using Resolver = std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** list)>;
    static void SetResolver(Resolver resolver);

    BOOL IsCreated() const { return m_created; }
    BOOL IsConnected() const { return m_connected; }
    int SocketType() const { return m_type; }

private:
    bool OpenFd(int family);

    int m_type;
    int m_fd = -1;
    int m_family = 0;
    UINT m_localPort = 0;
    bool m_created = false;
    bool m_connected = false;
    DWORD m_connectMs = kDefaultTimeoutMs;
    DWORD m_sendMs = kDefaultTimeoutMs;
    DWORD m_receiveMs = kDefaultTimeoutMs;
};
