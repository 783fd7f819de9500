/*
 * Reads the environment switch for a run that ends after its start, and installs a modal hook that
 * turns the first box raised into one line on stderr and an exit code, so that an unattended run
 * cannot hang.
 */
#include "ExitAfterStart.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Dlg.h"
#include "WdlBoxes.h"

bool ExitAfterStart()
{
    const char* v = std::getenv("WDL_EXIT_AFTER_START");
    // Only the first character counts: "1" and "10" switch it on; "0", an empty value and an unset
    // variable do not.
    return v && v[0] == '1';
}

void EndTheRunAtTheFirstBox()
{
    platform::SetModalHook([](HWND box) {
        auto text = [](HWND h) {
            wchar_t buf[512] = {};
            GetWindowText(h, buf, 511);
            return CString(buf).ToUtf8();
        };
        std::string said = "WDL_CE ends: nobody answers a box in a run that ends after its start "
                           "(WDL_EXIT_AFTER_START): \"" + text(box) + "\"";
        // The text of a message box, or the lines of a warning or question box.
        for (int id : {0xFFFF, int(IDC_BOX_LINE1), int(IDC_BOX_LINE2), int(IDC_BOX_LINE3)})
            if (HWND line = GetDlgItem(box, id))
                said += " \"" + text(line) + "\"";
        std::fprintf(stderr, "%s\n", said.c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        // _Exit runs no destructors or atexit handlers and need not write out stdio buffers, hence
        // the two flushes before it.
        std::_Exit(kBoxRaisedExitCode);
    });
}
