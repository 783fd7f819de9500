// Key relay: the device shell runs it for the application keys, the system at
// wake-up and on network connection. A one-letter command line types a cursor
// key into the running main program or asks it for a request; anything else
// brings the program's active screen to the front. Always ends with 0.
//
// It links only the sending side of window classes (ClassClient.h): no window
// layer, no Qt, so that a key press costs little more than starting a program.
#include "ClassClient.h"
#include "winuser.h"

#include <string>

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
// "WM_VELL_MESSAGE", upper case already: registered names are compared without case.
constexpr std::u16string_view kVellMessage = u"WM_VELL_MESSAGE";

// The command line as the shell passes it: the arguments joined by blanks (UTF-8).
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

LPARAM RequestOf(char letter)
{
    switch (letter) {
    case 'K': case 'k': return VELLMSG_LOAD_INI;
    case 'I': case 'i': return VELLMSG_EXPORT;
    case 'E': case 'e': return VELLMSG_IMPORT;
    case 'X': case 'x': return VELLMSG_FOCUS_LISTS;
    case 'S': case 's': return VELLMSG_SCAN;
    default: return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string cmd = CommandLine(argc, argv);
    const UINT message = platform::MessageNumberOfUpperCaseName(kVellMessage);

    // Every letter that means something is one byte; any other one-character command
    // line (a digit, "č") is a command line like any other.
    if (cmd.size() == 1) {
        const char letter = cmd[0];
        if (letter == 'U' || letter == 'u' || letter == 'D' || letter == 'd') {
            // The key goes to whichever control has the focus in the main program.
            if (auto window = platform::FindWindowClass(kMainClass))
                platform::SendKeyToClass(*window, (letter == 'U' || letter == 'u') ? VK_UP : VK_DOWN,
                                         kKeyEventSilent);
            return 0;
        }
        auto window = platform::FindWindowClass(kMainClass);
        if (window && RequestOf(letter) != 0) {
            platform::SendMessageToClass(*window, message, 0, RequestOf(letter));
            return 0;
        }
    }

    if (auto window = platform::FindWindowClass(kMainClass))
        platform::SendMessageToClass(*window, message, 0, VELLMSG_ACTIVATE);
    return 0;
}
