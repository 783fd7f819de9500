// UTF-8 without Qt (the key relay uses it too): one code point written, one sequence read,
// and the escape of bytes that are no part of valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 of one code point. The caller decides what a value that is no character (a
// surrogate, beyond U+10FFFF) becomes before it gets here.
inline void AppendUtf8CodePoint(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | ((c >> 18) & 0x07));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at s[i] (i moved past it), or -1 (i unmoved) when
// the bytes there are no valid sequence: a stray continuation byte, a cut-short sequence,
// an overlong form, a surrogate, beyond U+10FFFF.
inline long NextUtf8CodePoint(std::string_view s, size_t& i)
{
    const unsigned c = (unsigned char)s[i];
    if (c < 0x80) {
        ++i;
        return long(c);
    }
    const int extra = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (extra == 0 || i + size_t(extra) >= s.size())
        return -1;
    unsigned long cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned b = (unsigned char)s[i + size_t(k)];
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    i += size_t(extra) + 1;
    return long(cp);
}

// A byte that is no part of valid UTF-8 (0x80 to 0xFF) stands in text as U+DC80..U+DCFF,
// the byte plus 0xDC00, and such a character stands for that byte again: text read from
// bytes and written back gives the very bytes read. These values are surrogates, which
// valid UTF-8 never gives.
inline bool IsByteEscape(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
// What is no character at all: a surrogate (such a byte among them) or beyond U+10FFFF. Written
// out it becomes "?" in text (the code pages, the printers) and "_" in a file name.
inline bool IsNoCharacter(char32_t c) { return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF; }
inline wchar_t EscapeByte(unsigned char b) { return wchar_t(0xDC00 + b); }
inline char EscapedByte(char32_t c) { return char(c - 0xDC00); }

} // namespace platform
