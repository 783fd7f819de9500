/*
 * Carries out the conversions, cuts, searches and edits on m_s, the wide text behind the class.
 * Cutting and inserting clamp their positions into the text, while the searches answer -1 for a
 * start outside it or for no match. Cuts return new strings; trims and case changes work in place
 * and return the same object, so calls can be chained. GetBuffer hands out a copy in m_buf, and
 * what is written there reaches m_s only through ReleaseBuffer.
 */
#include "CString.h"
#include "Utf8.h"

#include <algorithm>
#include <cwctype>

CString CString::FromUtf8(std::string_view utf8)
{
    std::wstring out;
    AppendUtf8(out, utf8);
    return CString(std::move(out));
}

void CString::AppendUtf8(std::wstring& out, std::string_view utf8)
{
    out.reserve(out.size() + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // The loop itself steps i only after a failure, so a successful decode has to move i past
        // its sequence, and a negative answer has to leave i on the bad byte.
        const long cp = platform::NextUtf8CodePoint(utf8, i);
        if (cp >= 0) {
            out += wchar_t(cp);
        } else {
            out += platform::EscapeByte((unsigned char)utf8[i]);
            ++i;
        }
    }
}

std::string CString::ToUtf8() const
{
    std::string out;
    out.reserve(m_s.size());
    for (wchar_t wc : m_s) {
        // Escapes are tested before the general encoding, or a kept byte would come out as a
        // multi-byte sequence: 0xFF is read as U+DCFF and must be written as the single byte 0xFF.
        const char32_t cp = char32_t(wc);
        if (cp < 0x80)
            out += char(cp);
        else if (platform::IsByteEscape(cp))
            out += platform::EscapedByte(cp);
        else
            platform::AppendUtf8CodePoint(out, cp);
    }
    return out;
}

CString CString::Left(int n) const
{
    // Out-of-range counts are cut, not refused: Left(10) of "abc" is "abc" and Left(-1) is empty.
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(0, size_t(n)));
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(n)));
}

CString CString::Mid(int first) const
{
    // The full length is more than can remain after first; the other overload cuts it down.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first is clamped before count because the room left depends on it: Mid(4, 5) of "abcdef"
    // gives count 2 and "ef", and Mid(9, 5) gives an empty string.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::SpanIncluding(const wchar_t* set) const
{
    // When the whole text belongs to the set this is npos, and substr(0, npos) returns all of it.
    size_t n = m_s.find_first_not_of(set);
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* set) const
{
    // With no character of the set present, npos again keeps the whole text.
    size_t n = m_s.find_first_of(set);
    return CString(m_s.substr(0, n));
}

int CString::Find(wchar_t ch, int start) const
{
    // A start equal to the length is accepted and simply finds nothing.
    if (start < 0 || start > GetLength()) return -1;
    size_t p = m_s.find(ch, size_t(start));
    return p == std::wstring::npos ? -1 : int(p);
}

int CString::Find(const wchar_t* sub, int start) const
{
    // At a start equal to the length only an empty sub matches, and the result is then the length.
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::wstring::npos ? -1 : int(p);
}

int CString::ReverseFind(wchar_t ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::wstring::npos ? -1 : int(p);
}

int CString::FindOneOf(const wchar_t* set) const
{
    size_t p = m_s.find_first_of(set);
    return p == std::wstring::npos ? -1 : int(p);
}

CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_s.size() && std::iswspace(m_s[n])) ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && std::iswspace(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch)
{
    size_t n = m_s.find_first_not_of(ch);
    // npos means the text holds nothing but ch, so all of it goes.
    m_s.erase(0, n == std::wstring::npos ? m_s.size() : n);
    return *this;
}

CString& CString::TrimRight(wchar_t ch)
{
    size_t n = m_s.find_last_not_of(ch);
    // n is the last character to keep, hence the size n + 1: "7.500" trimmed of '0' has n = 2 and
    // becomes "7.5".
    m_s.resize(n == std::wstring::npos ? 0 : n + 1);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* set)
{
    size_t n = m_s.find_first_not_of(set);
    m_s.erase(0, n == std::wstring::npos ? m_s.size() : n);
    return *this;
}

CString& CString::TrimRight(const wchar_t* set)
{
    size_t n = m_s.find_last_not_of(set);
    m_s.resize(n == std::wstring::npos ? 0 : n + 1);
    return *this;
}

CString& CString::MakeUpper()
{
    // One character maps to one character by the rules of the current C locale, so the length
    // cannot change.
    for (auto& c : m_s) c = wchar_t(std::towupper(c));
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : m_s) c = wchar_t(std::towlower(c));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int n = 0;
    for (auto& c : m_s)
        if (c == from) { c = to; ++n; }
    return n;
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (!from || !*from) return 0;
    // Both texts are copied first, so from and to may point into this very string.
    std::wstring f(from), t(to ? to : L"");
    int n = 0;
    // The search goes on behind the inserted text, so a replacement containing the pattern cannot
    // loop: "a" to "aa" turns "aba" into "aabaa" with n = 2.
    for (size_t p = m_s.find(f); p != std::wstring::npos; p = m_s.find(f, p + t.size())) {
        m_s.replace(p, f.size(), t);
        ++n;
    }
    return n;
}

int CString::Remove(wchar_t ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, wchar_t ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* s)
{
    index = std::clamp(index, 0, GetLength());
    // A null s inserts nothing, and the unchanged length is returned.
    if (s) m_s.insert(size_t(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index outside the text or a count below 1 changes nothing; a count past the end is cut by
    // erase, so Delete(1, 10) on "abc" leaves "a".
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

int CString::Compare(const wchar_t* s) const
{
    int r = m_s.compare(s ? s : L"");
    // Reduced to exactly -1, 0 or 1, with null compared as empty text.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(const wchar_t* s) const
{
    std::wstring a = m_s, b = s ? s : L"";
    for (auto& c : a) c = wchar_t(std::towlower(c));
    for (auto& c : b) c = wchar_t(std::towlower(c));
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

wchar_t* CString::GetBuffer(int minLength)
{
    // The buffer is never smaller than the present text: GetBuffer(2) on "hello" gives n = 5 and
    // six characters with the terminator.
    size_t n = std::max(size_t(std::max(minLength, 0)), m_s.size());
    m_buf.assign(n + 1, L'\0');
    std::copy(m_s.begin(), m_s.end(), m_buf.begin());
    return m_buf.data();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    wchar_t* p = GetBuffer(length);
    // GetBuffer made room for at least length + 1 characters, so this index exists. On "hello" a
    // length of 2 leaves "he" for a following ReleaseBuffer().
    m_buf[size_t(std::max(length, 0))] = L'\0';
    return p;
}

void CString::ReleaseBuffer(int newLength)
{
    // Without a pending GetBuffer the text stays as it is; otherwise a stray call would empty it.
    if (m_buf.empty())
        return;
    // A negative length takes the text up to the first NUL; a given one may include NULs but is
    // capped below the final terminator.
    size_t n = newLength < 0 ? std::wstring(m_buf.data()).size() : std::min(size_t(newLength), m_buf.size() - 1);
    m_s.assign(m_buf.data(), n);
    m_buf.clear();
}
