#pragma once
// The running WDL_CE's request window, as the key relay finds it: waited for after a start.
#include "ClassClient.h"

#include <chrono>
#include <optional>
#include <thread>

namespace bench {

// The program's window once it listens, or nothing after a minute.
inline std::optional<platform::ClassWindow> WaitForProgramWindow()
{
    std::optional<platform::ClassWindow> win;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !win && std::chrono::steady_clock::now() < until;) {
        win = platform::FindWindowClass(L"WCE_clsWDL_CE");
        if (!win)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return win;
}

} // namespace bench
