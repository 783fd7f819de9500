#pragma once
// Which requests from other processes the program serves: only what the key relay
// sends. Anything else that reaches the request socket is refused unseen.
#include "WindowClassIpc.h"

// The relay's requests: the registered request message (every code; an unknown code
// does nothing), and a press or release of the up or down cursor key (flags: key-up,
// extended key and silent only).
bool IsRelayRequest(const platform::ClassRequest& request, UINT vellMessageId);
