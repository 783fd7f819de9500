// The clipboard over QClipboard; memory blocks as the layer's own records.
#include "Clipboard.h"

#include "CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Block {
    std::vector<char> bytes;
    bool clipboards = false; // handed to the clipboard: only it frees the block
};

// Each block is keyed by its own address, which is also its handle. The unique_ptr keeps that
// address fixed while the map grows or shrinks.
std::map<HGLOBAL, std::unique_ptr<Block>>& Blocks()
{
    static std::map<HGLOBAL, std::unique_ptr<Block>> blocks;
    return blocks;
}

// Compares the handle by value without following it, so a freed or foreign handle gives nullptr.
Block* Find(HGLOBAL h)
{
    auto it = Blocks().find(h);
    return it == Blocks().end() ? nullptr : it->second.get();
}

bool g_open = false;
HWND g_opener = nullptr;
std::map<UINT, HGLOBAL> g_handedOut; // blocks of GetClipboardData, valid until the content changes

// Gives nullptr before the application object exists, or when it has no GUI. OpenClipboard refuses
// in that case, so the functions that require g_open use Board() without a check of their own.
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

void FreeHandedOut()
{
    for (auto& [format, h] : g_handedOut)
        Blocks().erase(h);
    g_handedOut.clear();
}

HGLOBAL NewBlock(const void* data, size_t size, bool clipboards)
{
    auto block = std::make_unique<Block>();
    block->bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    block->clipboards = clipboards;
    HGLOBAL h = block.get();
    Blocks()[h] = std::move(block);
    return h;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    try {
        auto block = std::make_unique<Block>();
        block->bytes.assign(bytes, 0);
        HGLOBAL h = block.get();
        Blocks()[h] = std::move(block);
        return h;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// No lock count is kept: the pointer stays good until the block is erased, whether or not
// GlobalUnlock is called.
LPVOID GlobalLock(HGLOBAL h)
{
    Block* b = Find(h);
    return b ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL h) { return Find(h) ? TRUE : FALSE; }

SIZE_T GlobalSize(HGLOBAL h)
{
    Block* b = Find(h);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    Block* b = Find(h);
    // As the return value, null means freed and the handle itself means refused. Blocks from
    // GetClipboardData are refused because the clipboard frees them.
    if (!b || b->clipboards) {
        SetLastError(ERROR_INVALID_HANDLE);
        return h;
    }
    Blocks().erase(h);
    return nullptr;
}

BOOL OpenClipboard(HWND owner)
{
    // The same owner may open again, but the opens are not counted: one CloseClipboard ends them
    // all.
    if (!Board() || (g_open && g_opener != owner))
        return FALSE;
    g_open = true;
    g_opener = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!g_open)
        return FALSE;
    g_open = false;
    g_opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_open)
        return FALSE;
    FreeHandedOut();
    Board()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE h)
{
    Block* b = Find(h);
    // On these failures the block is not taken over, and the caller still has to free it.
    if (!g_open || !b || b->clipboards || (format != CF_UNICODETEXT && format != CF_TEXT))
        return nullptr;
    QString text;
    if (format == CF_UNICODETEXT) {
        const auto* w = reinterpret_cast<const wchar_t*>(b->bytes.data());
        const size_t room = b->bytes.size() / sizeof(wchar_t);
        size_t n = 0;
        // Bounded by the block, so text without a terminator ends at the block's end. With 4-byte
        // wchar_t, a 12-byte block holding "ab" has room 3 and n stops at 2.
        while (n < room && w[n])
            ++n;
        text = QString::fromWCharArray(w, qsizetype(n));
    } else {
        const size_t n = strnlen(b->bytes.data(), b->bytes.size());
        text = QString::fromStdWString(platform::FromCodePage(std::string_view(b->bytes.data(), n)).str());
    }
    // New content ends the life of every block handed out for the old one; pointers from an
    // earlier GetClipboardData are invalid from here on.
    FreeHandedOut();
    Board()->setText(text);
    // The clipboard owns the block now; it holds the text in Qt's form, so the block goes.
    Blocks().erase(h);
    return h;
}

HANDLE GetClipboardData(UINT format)
{
    if (!g_open || !IsClipboardFormatAvailable(format))
        return nullptr;
    auto old = g_handedOut.find(format);
    // A second call for the same format frees the block of the first, so its pointer must not be
    // kept. The block of the other format stays.
    if (old != g_handedOut.end()) {
        Blocks().erase(old->second);
        g_handedOut.erase(old);
    }
    const QString text = Board()->text();
    HGLOBAL h;
    if (format == CF_UNICODETEXT) {
        std::wstring w = text.toStdWString();
        // The extra element is the terminator, so "ab" takes 3 * sizeof(wchar_t) bytes.
        h = NewBlock(w.c_str(), (w.size() + 1) * sizeof(wchar_t), true);
    } else {
        std::string s = platform::ToCodePage(CString(text.toStdWString()));
        h = NewBlock(s.c_str(), s.size() + 1, true);
    }
    g_handedOut[format] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* board = Board();
    if (!board || (format != CF_UNICODETEXT && format != CF_TEXT))
        return FALSE;
    // Both formats are made from the same text, so they are available together or not at all. The
    // clipboard need not be open for this question.
    const QMimeData* data = board->mimeData();
    return data && data->hasText() ? TRUE : FALSE;
}
