#pragma once
// How a decoded label reaches the program: as key strokes or on the clipboard.
#include <string>

namespace wandlink {

// Types 8-bit text (the layer's code page) as key strokes into the focused window:
// printable characters through the key table (with Shift where the key needs it), TAB and
// CR as their keys, bytes 128 to 255 as code-page characters (Alt + 0 and the number on the
// numeric pad); other control bytes are not typed.
void TypeKeys(const std::string& bytes);

// Puts the text on the clipboard as Unicode text; false when the clipboard cannot be had.
bool PutOnClipboard(const std::wstring& text);

} // namespace wandlink
