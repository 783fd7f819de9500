// Bytes arriving on the request socket, cut into 32-byte frames: each is decoded and
// put through the program's filter of relay requests. Key events (accepted or not)
// then go through the layer's input queue into a focused edit, so that every key
// sequence, Alt with numeric-pad digits included, is exercised.
#include "Ctrls.h"
#include "FuzzDevice.h"
#include "RelayRequests.h"
#include "WindowClassIpc.h"
#include "Wnd.h"

#include <cstddef>
#include <cstdint>

namespace {
CWnd* g_parent = nullptr;
CEdit* g_edit = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Setup();
    g_parent = new CWnd;
    g_edit = new CEdit;
    if (!g_parent->CreateEx(0, L"", L"fuzz", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr)
        || !g_edit->Create(WS_VISIBLE | WS_CHILD, CRect(0, 0, 200, 20), g_parent, 100))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UINT vellMessage = platform::RegisteredMessageNumber(L"WM_VELL_MESSAGE");
    g_edit->SetFocus();
    for (size_t at = 0; at < size; at += 32) {
        size_t n = size - at < 32 ? size - at : 32;
        auto request = platform::DecodeRequestFrame(data + at, n);
        if (!request)
            continue;
        bool relay = IsRelayRequest(*request, vellMessage);
        if (request->kind == platform::ClassRequest::KeyEvent)
            keybd_event(BYTE(request->wParam), 0, DWORD(request->lParam) & (relay ? ~0u : 0x7u), 0);
    }
    platform::PumpMessages();
    g_edit->SetWindowText(L"");
    return 0;
}
