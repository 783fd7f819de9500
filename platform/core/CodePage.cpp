/*
 * Converts text between wide characters and the byte code page named by one registry setting.
 * CodePage() reads that setting and keeps it, guarded by a mutex, until the device root or the
 * registry generation changes; the conversions without a code page argument ask it first.
 * AppendCodePage encodes and FromCodePage decodes: both handle UTF-8 apart, use a table for 1250
 * and 1252, and treat any other number as Latin-1. What cannot be converted becomes '?', so a
 * conversion reports no error.
 */
#include "CodePage.h"
#include "BusyWait.h"
#include "DeviceFiles.h"
#include "Registry.h"
#include "Utf8.h"

#include <mutex>

namespace {

// Bytes 0x80..0xFF; 0 where the code page defines no character.
const char16_t kCp1250[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Same layout as kCp1250. From 0xA0 up each entry equals its byte, so only the first 32 entries
// differ from Latin-1.
const char16_t kCp1252[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Null is an answer, not an error: AppendCodePage and FromCodePage read it as Latin-1, for 28591
// and for an unsupported number alike. Both branch off UTF-8 before they ask.
const char16_t* TableOf(UINT cp)
{
    return cp == 1250 ? kCp1250 : cp == 1252 ? kCp1252 : nullptr;
}

// The byte is 0x80 plus the index found: U+010D is entry 104 of kCp1250 and becomes 0xE8. kCp1252
// has no such entry, so there it becomes '?'.
char EncodeTable(const char16_t* table, wchar_t c)
{
    if (c < 0x80)
        return char(c);
    for (int i = 0; i < 128; ++i)
        if (table[i] && table[i] == char32_t(c))
            return char(0x80 + i);
    return '?';
}

void AppendUtf8(std::string& out, char32_t c)
{
    // AppendUtf8CodePoint does not check its input, so surrogates must be caught here. A byte
    // escape (U+DC80..U+DCFF) is one of them and also ends as '?', not as its byte.
    if (platform::IsNoCharacter(c))
        out += '?';
    else
        platform::AppendUtf8CodePoint(out, c);
}

std::wstring DecodeUtf8(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const long cp = platform::NextUtf8CodePoint(s, i);
        if (cp >= 0) {
            out += wchar_t(cp);
        } else {
            out += L'?';
            ++i;
        }
    }
    return out;
}

std::mutex g_mutex;
std::string g_cachedRoot;
uint64_t g_cachedGeneration = ~uint64_t(0);
UINT g_cached = platform::kDefaultCodePage;

} // namespace

namespace platform {

bool IsSupportedCodePage(UINT cp) { return cp == 1250 || cp == 1252 || cp == 28591 || cp == CP_UTF8; }

UINT CodePage()
{
    std::string root = DeviceRoot();
    std::lock_guard lock(g_mutex);
    uint64_t gen = RegistryGeneration();
    if (root == g_cachedRoot && gen == g_cachedGeneration)
        return g_cached;
    DWORD v = 0;
    // Must stand before the read: it notes this thread's count of abandoned waits, and Held()
    // compares the count with that note.
    WatchForHeldStore watch(Store::Registry);
    UINT cp = RegReadDword(HKEY_LOCAL_MACHINE, kLayerKey, L"CodePage", v) && IsSupportedCodePage(v) ? UINT(v) : kDefaultCodePage;
    // A registry held by another program gave no answer: the default serves this call only.
    if (watch.Held())
        return cp;
    g_cachedRoot = root;
    g_cachedGeneration = RegistryGeneration();
    g_cached = cp;
    return cp;
}

bool SetCodePage(UINT codePage)
{
    return IsSupportedCodePage(codePage) && RegWriteDword(HKEY_LOCAL_MACHINE, kLayerKey, L"CodePage", codePage);
}

// Each call goes through CodePage() and its lock. Passing a code page read once avoids that and
// keeps one output in one encoding if the setting changes meanwhile.
std::string ToCodePage(const CString& text) { return ToCodePage(text, CodePage()); }
CString FromCodePage(std::string_view bytes) { return FromCodePage(bytes, CodePage()); }

std::string ToCodePage(const CString& text, UINT codePage)
{
    std::string out;
    out.reserve(size_t(text.GetLength()));
    AppendCodePage(out, text.str(), codePage);
    return out;
}

void AppendCodePage(std::string& out, std::wstring_view text, UINT codePage)
{
    if (codePage == CP_UTF8) {
        for (wchar_t c : text)
            AppendUtf8(out, char32_t(c));
        return;
    }
    // One byte for each character: written in place (the DAT export converts every value).
    const char16_t* table = TableOf(codePage);
    const size_t at = out.size();
    out.resize(at + text.size());
    // Taken after the resize, which may move the buffer. What out held before ends at this point
    // and stays.
    char* p = out.data() + at;
    for (wchar_t c : text) {
        if (table)
            *p++ = EncodeTable(table, c);
        else
            *p++ = (c >= 0 && c < 0x100) ? char(c) : '?'; // Latin-1
    }
}

CString FromCodePage(std::string_view bytes, UINT codePage)
{
    if (codePage == CP_UTF8)
        return CString(DecodeUtf8(bytes));
    const char16_t* table = TableOf(codePage);
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Unsigned first: where char is signed, 0xE8 would be negative and pass for a value below
        // 0x80.
        auto b = uint8_t(ch);
        if (b < 0x80 || !table)
            out += wchar_t(b);
        else
            out += table[b - 0x80] ? wchar_t(table[b - 0x80]) : L'?';
    }
    return CString(out);
}

} // namespace platform
