// Key relay: the device shell runs it for the application keys, the system at
// wake-up and on network connection. A one-letter command line types a cursor
// key into the running main program or asks it for a request; anything else
// brings the program's active screen to the front. Always ends with 0.
#include "CString.h"
#include "WindowClassIpc.h"
#include "winuser.h"

namespace {

// Request codes of "WM_VELL_MESSAGE".
constexpr LPARAM VELLMSG_LOAD_INI = 3;
constexpr LPARAM VELLMSG_EXPORT = 4;
constexpr LPARAM VELLMSG_IMPORT = 5;
constexpr LPARAM VELLMSG_FOCUS_LISTS = 6;
constexpr LPARAM VELLMSG_ACTIVATE = 51;
constexpr LPARAM VELLMSG_SCAN = 52;

constexpr DWORD kKeyEventSilent = 0x0004;
const wchar_t* const kMainClass = L"WCE_clsWDL_CE";
const wchar_t* const kVellMessage = L"WM_VELL_MESSAGE";

// The command line as the shell passes it: the arguments joined by blanks.
CString CommandLine(int argc, char** argv)
{
    CString line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L" ";
        line += CString::FromUtf8(argv[i]);
    }
    return line;
}

LPARAM RequestOf(wchar_t letter)
{
    switch (letter) {
    case L'K': case L'k': return VELLMSG_LOAD_INI;
    case L'I': case L'i': return VELLMSG_EXPORT;
    case L'E': case L'e': return VELLMSG_IMPORT;
    case L'X': case L'x': return VELLMSG_FOCUS_LISTS;
    case L'S': case L's': return VELLMSG_SCAN;
    default: return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    CString cmd = CommandLine(argc, argv);

    if (cmd.GetLength() == 1) {
        wchar_t letter = cmd[0];
        if (letter == L'U' || letter == L'u' || letter == L'D' || letter == L'd') {
            // The key goes to whichever control has the focus in the main program.
            if (auto window = platform::FindWindowClass(kMainClass))
                platform::SendKeyToClass(*window, (letter == L'U' || letter == L'u') ? VK_UP : VK_DOWN,
                                         kKeyEventSilent);
            return 0;
        }
        auto window = platform::FindWindowClass(kMainClass);
        UINT message = platform::RegisteredMessageNumber(kVellMessage);
        if (window && RequestOf(letter) != 0) {
            platform::SendMessageToClass(*window, message, 0, RequestOf(letter));
            return 0;
        }
    }

    if (auto window = platform::FindWindowClass(kMainClass))
        platform::SendMessageToClass(*window, platform::RegisteredMessageNumber(kVellMessage), 0, VELLMSG_ACTIVATE);
    return 0;
}
