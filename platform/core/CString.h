/*
 * Wraps a std::wstring in the framework's string interface, with short operations inline and the
 * longer ones defined in CString.cpp. Null wide pointers count as empty text when constructing,
 * assigning, joining and comparing. Formatting packs each argument into a tagged
 * platform::FormatArg, which borrows the caller's characters, and hands the array to
 * platform::FormatArgs. Direct buffer access uses a second storage, so a GetBuffer has to be
 * followed by ReleaseBuffer before the new text shows.
 */
#pragma once
// The framework's string: UTF-16 text on the device, wide characters here.
// Only the operations the system uses.
#include "Format.h"
#include "wintypes.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// m_s is the text that the operations see; m_buf is filled only between GetBuffer and
// ReleaseBuffer. Changes made to m_s in that time are lost, because ReleaseBuffer overwrites it
// from m_buf.
class CString {
public:
    CString() = default;
    CString(const wchar_t* s) : m_s(s ? s : L"") {}
    // Takes exactly n characters, embedded NULs included, so s must hold that many and n must not
    // be negative.
    CString(const wchar_t* s, int n) : m_s(s ? std::wstring(s, size_t(n)) : std::wstring()) {}
    CString(std::wstring s) : m_s(std::move(s)) {}
    CString(std::wstring_view s) : m_s(s) {}
    // A repeat of zero or less gives empty text; CString(L'-', 3) is "---".
    CString(wchar_t ch, int repeat = 1) : m_s(size_t(repeat > 0 ? repeat : 0), ch) {}
    // Narrow text is taken as UTF-8 (source literals, file names).
    explicit CString(const char* utf8) : m_s(FromUtf8(utf8 ? utf8 : "").m_s) {}

    // The one conversion between UTF-8 and text (stored texts, file names): each byte that
    // is no part of valid UTF-8 becomes U+DC80..U+DCFF and ToUtf8 gives that byte back, so
    // bytes read and written again stay as they were (Utf8.h).
    static CString FromUtf8(std::string_view utf8);
    // The text of utf8 appended to out (as FromUtf8 decodes it).
    static void AppendUtf8(std::wstring& out, std::string_view utf8);
    std::string ToUtf8() const;

    // Counts wide characters, not UTF-8 bytes: "á" counts 1 here but takes two bytes in ToUtf8().
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // at() throws std::out_of_range for an index at or past the length, and for a negative one
    // too, since the cast makes it huge. The terminator therefore can't be read this way.
    wchar_t GetAt(int i) const { return m_s.at(size_t(i)); }
    void SetAt(int i, wchar_t ch) { m_s.at(size_t(i)) = ch; }
    wchar_t operator[](int i) const { return m_s.at(size_t(i)); }
    // The pointer belongs to m_s and holds only until the text changes or the object goes. A
    // reader that stops at NUL sees just the part before an embedded one.
    operator const wchar_t*() const { return m_s.c_str(); }
    const wchar_t* c_str() const { return m_s.c_str(); }
    const std::wstring& str() const { return m_s; }
    std::wstring& str() { return m_s; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const wchar_t* set) const;
    CString SpanExcluding(const wchar_t* set) const;

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* set) const;

    CString& TrimLeft();
    CString& TrimRight();
    // Cutting the right end first leaves fewer characters for TrimLeft to shift; the result is the
    // same in either order.
    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& TrimLeft(wchar_t ch);
    CString& TrimRight(wchar_t ch);
    CString& TrimLeft(const wchar_t* set);
    CString& TrimRight(const wchar_t* set);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(wchar_t from, wchar_t to);
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);

    int Compare(const wchar_t* s) const;
    int CompareNoCase(const wchar_t* s) const;

    // Buffer access as the framework gives it: write up to minLength characters,
    // then ReleaseBuffer(-1) takes the text up to the first NUL.
    wchar_t* GetBuffer(int minLength = 0);
    // The string keeps its old length until ReleaseBuffer; only the buffer is terminated at
    // length.
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    template <class... A>
    void Format(const wchar_t* fmt, const A&... args)
    {
        // The extra element keeps the array from having size zero when there are no arguments. The
        // fold below fills it from left to right, so a[0] is the first argument.
        platform::FormatArg a[sizeof...(A) + 1];
        size_t n = 0;
        ((a[n++] = ToArg(args)), ...);
        // m_s is replaced only after formatting has finished, so the string may be its own
        // argument, as in s.Format(L"%s!", s).
        m_s = platform::FormatArgs(fmt, a, n);
    }
    template <class... A>
    void AppendFormat(const wchar_t* fmt, const A&... args)
    {
        // Formatting into a separate string leaves the present text in place, even where it is
        // itself an argument.
        CString t;
        t.Format(fmt, args...);
        m_s += t.m_s;
    }
    template <class... A>
    static CString Formatted(const wchar_t* fmt, const A&... args)
    {
        CString t;
        t.Format(fmt, args...);
        return t;
    }

    CString& operator=(const wchar_t* s) { m_s = s ? s : L""; return *this; }
    CString& operator=(wchar_t ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    // Null is skipped here because std::wstring can't append a null pointer.
    CString& operator+=(const wchar_t* s) { if (s) m_s += s; return *this; }
    CString& operator+=(wchar_t ch) { m_s += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_s + (b ? b : L"")); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.m_s); }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_s + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.m_s); }
    // The mixed overloads with const wchar_t* are needed because the class also converts to that
    // pointer: without them, comparing with a literal would be ambiguous between text and address
    // comparison.
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_s == (b ? b : L""); }
    friend bool operator==(const wchar_t* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
    // Orders by character code, not by dictionary: "Z" comes before "a", and "č" after "z".
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

private:
    template <class T>
    static platform::FormatArg ToArg(const T& v)
    {
        // The result borrows pointers from v, so v must outlive its use; within Format the
        // arguments do.
        platform::FormatArg a;
        using U = std::decay_t<T>;
        // decay_t turns a literal's array type into wchar_t* or char*, which is why the non-const
        // pointers are tested too. The text pointers come before the general pointer case, or they
        // would be passed as addresses. Integers fill both i and u, so either reading is
        // available: -1 gives i = -1 and u with all bits set. A wchar_t counts as an integer and
        // passes its code.
        if constexpr (std::is_same_v<U, CString>) { a.kind = a.WStr; a.ws = v.c_str(); }
        else if constexpr (std::is_same_v<U, std::wstring>) { a.kind = a.WStr; a.ws = v.c_str(); }
        else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) { a.kind = a.WStr; a.ws = v; }
        else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) { a.kind = a.Str; a.s = v; }
        else if constexpr (std::is_same_v<U, std::string>) { a.kind = a.Str; a.s = v.c_str(); }
        else if constexpr (std::is_floating_point_v<U>) { a.kind = a.Double; a.d = double(v); }
        else if constexpr (std::is_enum_v<U>) { a.kind = a.Int; a.i = (long long)v; a.u = (unsigned long long)v; }
        else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) { a.kind = a.Int; a.i = v; a.u = (unsigned long long)v; }
        else if constexpr (std::is_integral_v<U>) { a.kind = a.UInt; a.u = v; a.i = (long long)v; }
        else if constexpr (std::is_pointer_v<U>) { a.kind = a.UInt; a.u = (unsigned long long)(uintptr_t)v; a.i = (long long)a.u; }
        else static_assert(sizeof(U) == 0, "CString::Format: unsupported argument type");
        return a;
    }

    std::wstring m_s;
    std::vector<wchar_t> m_buf; // GetBuffer's storage until ReleaseBuffer
};

