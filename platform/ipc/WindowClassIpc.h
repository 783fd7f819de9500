#pragma once
// Window classes seen from other processes, and messages sent to them.
//
// A program makes one of its window classes reachable by listening under the
// class name (WindowClassServer). Another process finds it by that name and
// sends it a message, waiting until the receiver has handled it and returned
// its result, as a message sent across processes does. The transport is a
// Unix-domain socket in the device folder, named after the class as other
// processes see it ("WCE_" + class name); only the owning user may connect.
// The sending side and the frames are in ClassClient.h, which needs no Qt.
#include "ClassClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Number of a registered window message: the same for the same name in every
// process (case-insensitive: the name is upper-cased, then MessageNumberOfUpperCaseName),
// in 0xC000..0xFFFF; 0 for an empty name.
UINT RegisteredMessageNumber(LPCTSTR name);

// The name under which other processes see a registered window class.
std::wstring VisibleClassName(LPCTSTR className);

// Receiving side. Requests are taken by the Qt event loop of the thread that
// called Listen (the UI thread), so they run only while that thread takes
// messages, nested loops of modal boxes included. Each request runs the
// handler once; the sender waits until it returns. A handler that does not
// serve a request returns no result: the sender is answered "refused" (its
// send fails). A frame of an unknown kind, or with its reserved field set,
// is refused without reaching the handler. A request that arrives while the
// owner's gate is shut waits, and its sender with it; waiting requests run in
// their order of arrival.
class WindowClassServer {
public:
    using Handler = std::function<std::optional<LRESULT>(const ClassRequest&)>;

    WindowClassServer();
    ~WindowClassServer(); // stops listening
    WindowClassServer(const WindowClassServer&) = delete;
    WindowClassServer& operator=(const WindowClassServer&) = delete;

    // Listens as VisibleClassName(className) in the current device folder.
    // FALSE when the name is unusable, the folder is missing, or a running
    // program already listens under it.
    BOOL Listen(LPCTSTR className, Handler handler);
    void Close();
    bool IsListening() const;

    // Requests wait while `ready` says no. Call Resume when it may say yes again:
    // the waiting requests then run from the event loop (never inside the caller).
    void SetGate(std::function<bool()> ready);
    void Resume();
    // Requests that have arrived and wait.
    size_t WaitingRequests() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace platform
