/*
 * Admits a request by its kind, its message and its flags; other kinds are refused.
 */
#include "RelayRequests.h"

#include "Wnd.h"

bool IsRelayRequest(const platform::ClassRequest& request, UINT vellMessageId)
{
    switch (request.kind) {
    case platform::ClassRequest::SentMessage:
        // While the message id is 0, no sent message is admitted.
        return vellMessageId != 0 && request.message == vellMessageId;
    case platform::ClassRequest::KeyEvent: {
        const LPARAM known = LPARAM(KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY | KEYEVENTF_SILENT);
        return request.message == 0 && (request.wParam == VK_UP || request.wParam == VK_DOWN)
            && (request.lParam & ~known) == 0;
    }
    }
    return false;
}
