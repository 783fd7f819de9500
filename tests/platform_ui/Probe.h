#pragma once
// A probe window that records every message it receives, sent or taken off a queue.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

enum class Via { Sent, Posted };

struct Rec {
    const void* who; // the probe that got it
    UINT msg;
    Via via;
    WPARAM w;
    LPARAM l;
    bool operator==(const Rec& o) const
    {
        return who == o.who && msg == o.msg && via == o.via && w == o.w && l == o.l;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.who << " msg 0x" << std::hex << r.msg << std::dec
              << (r.via == Via::Sent ? " sent" : " posted") << " w " << r.w << " l " << r.l << "}";
}

// Every probe writes into one shared log, so that tables can interleave windows.
inline std::vector<Rec>& ProbeLog()
{
    static std::vector<Rec> log;
    return log;
}

// Messages that only describe painting or drawing set-up are left out unless asked.
inline bool Interesting(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_GETDLGCODE:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
    case WM_SIZE:
    case WM_CREATE:
        return false;
    default:
        return true;
    }
}

class ProbeWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (Interesting(msg))
            ProbeLog().push_back(Rec{this, msg, InSendMessage() ? Via::Sent : Via::Posted, w, l});
        if (onMessage)
            onMessage(msg, w, l);
        return CWnd::WindowProc(msg, w, l);
    }
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

// A plain top-level window of 240 x 320, hidden unless shown.
inline void CreateProbe(ProbeWnd& p, DWORD style = WS_POPUP)
{
    ASSERT_TRUE(p.CreateEx(0, L"", L"probe", style, 0, 0, 240, 320, nullptr, nullptr));
}
