#pragma once
// The symbologies the scan engine decodes, in id order, with the engine's code-type byte.
#include "wintypes.h"

#include <cstddef>
#include <cstdint>

namespace wandlink {

struct Symbology {
    const wchar_t* name;
    wchar_t codeId;
    DWORD id;
    uint8_t engineCode;
};

constexpr size_t kSymbologyCount = 47;
extern const Symbology SymbologyTable[kSymbologyCount];

// The row of an engine code, or none.
const Symbology* SymbologyOfEngineCode(uint8_t code);
const Symbology* SymbologyOfId(DWORD id);

} // namespace wandlink
