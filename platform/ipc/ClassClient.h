#pragma once
// Sending side of window classes across processes: find a class that another
// program of this user listens under, and send it a message or a key, waiting
// for its answer. Needs nothing but the C++ runtime and the socket (the key
// relay links this alone, without the window layer); WindowClassIpc.h adds
// the receiving side.
#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Number of a registered window message from its name in upper case (UTF-16 code
// units): FNV-1a over each unit's low then high byte, folded into 0xC000..0xFFFF;
// 0 for an empty name. RegisteredMessageNumber (WindowClassIpc.h) upper-cases any
// name first; a name given here must be upper case already.
UINT MessageNumberOfUpperCaseName(std::u16string_view upperName);

// What another process asked for.
struct ClassRequest {
    enum Kind : uint32_t {
        SentMessage = 1, // message/wParam/lParam as sent; the handler's result goes back
        KeyEvent = 2,    // synthesise a key in this process: wParam = virtual key,
                         // lParam = keybd_event flags (KEYEVENTF_KEYUP for a release)
    };
    Kind kind = SentMessage;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A request frame as it comes off the socket: empty unless it has the exact
// size, the magic number, a known kind and a zero reserved field.
std::optional<ClassRequest> DecodeRequestFrame(const void* data, size_t size);

// A class found in another process. Finding it does not keep it alive: a send
// fails when the program has ended meanwhile.
struct ClassWindow {
    std::string folder; // device folder at the time of the lookup
    std::string name;   // socket name (visible class name, UTF-8)
};

// Longest wait for a sent message's result (a scan or a print job may keep
// the receiver busy for a long time).
constexpr int kSendMessageTimeoutMs = 5 * 60 * 1000;

// Finds a class by its visible name ("WCE_clsWDL_CE"); empty when no running
// program of this user listens under it (a program of another user is none).
std::optional<ClassWindow> FindWindowClass(LPCTSTR visibleClassName);

// Sends a message and waits for the handler's result. FALSE when the program
// is gone, refuses, or does not answer within the time-out.
BOOL SendMessageToClass(const ClassWindow& window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result = nullptr, int timeoutMs = kSendMessageTimeoutMs);

// Asks the program to synthesise a key event into its focused control.
BOOL SendKeyToClass(const ClassWindow& window, UINT virtualKey, DWORD flags,
                    int timeoutMs = kSendMessageTimeoutMs);

} // namespace platform
