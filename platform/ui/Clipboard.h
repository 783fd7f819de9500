#pragma once
// The clipboard of the handheld's calls over Qt's clipboard, and the movable memory blocks
// that carry its data. Only text formats exist: CF_UNICODETEXT (wide characters) and
// CF_TEXT (bytes in the layer's code page).
#include "Wnd.h"
#include "winbase.h"

#include <cstddef>

using HGLOBAL = HANDLE;
using SIZE_T = size_t;

#ifndef CF_TEXT
#define CF_TEXT 1u
#define CF_UNICODETEXT 13u
#endif
#ifndef GMEM_FIXED
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#endif

// Memory blocks: NULL when the block cannot be had. An unknown handle gives NULL/FALSE.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// NULL on success, the block itself when it cannot be freed (unknown, or the clipboard's).
HGLOBAL GlobalFree(HGLOBAL block);

// One opener at a time: OpenClipboard fails while another window holds it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Needs the clipboard open; the clipboard takes the block (the caller must not free it).
// The text ends at its first terminator or at the block's end.
HANDLE SetClipboardData(UINT format, HANDLE block);
// Needs the clipboard open; a block that the clipboard owns until its content changes.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
