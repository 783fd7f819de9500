/*
 * Converts a column's value between typed text, stored form and display text. A number is held as
 * an integer scaled by its decimals, so 12.5 with two decimals is 1250 and no floating point is
 * involved. Typed text enters through ValueFromText, display text leaves through the formatting
 * functions, and AsColumnType brings a value of another type into the column's own. The setters
 * keep the stored value in the column's type.
 */
#include "VellDBField.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "Format.h"

CVellDBField::CVellDBField(LPCTSTR name, FIELDTYPE type, BYTE length, int flags)
    : m_strName(name), m_nType(type), m_nLen(length), m_bIndex((flags & FF_INDEX) != 0)
{
    m_vValue = VARIANT::FromText(CString());
}

// The length shown includes the point: 4 digits and 2 decimals give 7. The sum has to fit into a
// BYTE.
CVellDBField::CVellDBField(LPCTSTR name, FIELDTYPE type, BYTE digits, BYTE decimals, int flags)
    : m_strName(name),
      m_nType(type),
      m_nLen(BYTE(decimals > 0 ? digits + decimals + 1 : digits)),
      m_nDigits(digits),
      m_nDecimals(decimals),
      m_bZeroPad((flags & FF_ZEROPAD) != 0),
      m_bShowZero((flags & FF_SHOWZERO) != 0),
      m_bNoWidth((flags & FF_NOWIDTH) != 0),
      m_bIndex((flags & FF_INDEX) != 0)
{
    m_vValue = VARIANT::FromLong(0);
}

VARIANT CVellDBField::AsColumnType(const VARIANT& v) const
{
    if (m_nType == FT_LONG) {
        if (v.vt == VT_I4)
            return v;
        // Text is read as the stored integer, not as typed input: with 2 decimals "12" gives 12
        // here, but 1200 through SetBstrValue.
        return VARIANT::FromLong(v.vt == VT_BSTR ? platform::ParseLong(v.bstrVal.str()) : 0);
    }
    if (v.vt == VT_BSTR)
        return v;
    return VARIANT::FromText(v.vt == VT_I4 ? CString::FromUtf8(std::to_string(v.lVal)) : CString());
}

void CVellDBField::SetBstrValue(const CString& text)
{
    m_vValue = m_nType == FT_LONG ? VARIANT::FromLong(ValueFromText(text)) : VARIANT::FromText(text);
}

void CVellDBField::SetLValue(long value)
{
    m_vValue = AsColumnType(VARIANT::FromLong(value));
}

CString CVellDBField::GetBstrValue() const
{
    return m_vValue.vt == VT_BSTR ? m_vValue.bstrVal : AsColumnType(m_vValue).bstrVal;
}

long CVellDBField::GetLValue() const
{
    // A text column gives 0 here, even when its text is a number.
    return m_vValue.vt == VT_I4 ? m_vValue.lVal : 0;
}

namespace {

// Digits of n, written backwards from end; returns the first.
wchar_t* Digits(uint64_t n, wchar_t* end)
{
    // The loop body runs at least once, so that 0 yields "0" and not an empty string.
    do {
        *--end = wchar_t(L'0' + n % 10);
        n /= 10;
    } while (n);
    return end;
}

// Appends the body (with its sign) padded to width: leading zeros after the sign, or
// leading blanks.
void AppendPadded(bool negative, std::wstring_view body, int width, bool zeroPad, std::wstring& out)
{
    // The sign counts towards the width: -5 in width 4 gives "-005" with zeros and "  -5" with
    // blanks. A body longer than the width is not cut.
    int len = int(body.size()) + (negative ? 1 : 0);
    size_t fill = size_t(width > len ? width - len : 0);
    if (zeroPad) {
        if (negative)
            out += L'-';
        out.append(fill, L'0');
    } else {
        out.append(fill, L' ');
        if (negative)
            out += L'-';
    }
    out += body;
}

} // namespace

CString CVellDBField::FormatValue(const VARIANT& value, bool blankRule) const
{
    std::wstring out;
    if (m_nType == FT_BSTR)
        AppendFormatted(value.vt == VT_BSTR ? value.bstrVal.str() : AsColumnType(value).bstrVal.str(), out);
    else if (m_nType == FT_LONG)
        AppendFormatted(value.vt == VT_I4 ? value.lVal : AsColumnType(value).lVal, blankRule, out);
    return CString(std::move(out));
}

void CVellDBField::AppendFormatted(std::wstring_view text, std::wstring& out) const
{
    out += text;
    // Shorter text is filled with blanks up to the column length; longer text is kept whole.
    if (int(text.size()) < m_nLen)
        out.append(size_t(m_nLen) - text.size(), L' ');
}

void CVellDBField::AppendFormattedUtf8(std::string_view text, std::wstring& out) const
{
    const size_t from = out.size();
    CString::AppendUtf8(out, text);
    // The padding is counted in converted characters, since one character may take several UTF-8
    // bytes.
    const size_t chars = out.size() - from;
    if (int(chars) < m_nLen)
        out.append(size_t(m_nLen) - chars, L' ');
}

void CVellDBField::AppendFormatted(LONG v, bool blankRule, std::wstring& out) const
{
    int width = m_nDecimals > 0 ? m_nDigits + m_nDecimals + 1 : m_nDigits;
    if (blankRule && !m_bShowZero && v <= 0) {
        // A blanked number still takes up its width, so that what is appended after it stays
        // aligned.
        if (!m_bNoWidth)
            out.append(size_t(width), L' ');
        return;
    }
    if (m_bNoWidth)
        width = 0;

    wchar_t buf[48];
    wchar_t* const end = buf + 48;
    // The value is widened before it is negated, because the lowest LONG has no positive
    // counterpart in 32 bits.
    if (m_nDecimals > 0) {
        // Exact: integer part and remainder of value / 10^decimals.
        uint64_t mag = v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);
        uint64_t scale = 1;
        for (int k = 0; k < m_nDecimals; ++k)
            scale *= 10;
        // Written from the right: -1205 with 2 decimals has the remainder 5, filled up to "05",
        // then the point, then 12, giving "-12.05".
        wchar_t* p = Digits(mag % scale, end);
        while (end - p < m_nDecimals)
            *--p = L'0';
        *--p = L'.';
        p = Digits(mag / scale, p);
        AppendPadded(v < 0, std::wstring_view(p, size_t(end - p)), width, m_bZeroPad != 0, out);
        return;
    }
    // "%lu": the value as an unsigned 32-bit number.
    wchar_t* p = Digits(uint32_t(v), end);
    // No sign is passed, as the digits are already those of the unsigned number: -1 prints as
    // 4294967295.
    AppendPadded(false, std::wstring_view(p, size_t(end - p)), width, m_bZeroPad != 0, out);
}

CString CVellDBField::GetFormatedValue() const
{
    return FormatValue(m_vValue, true);
}

BOOL CVellDBField::IsEmpty() const
{
    // Judged by what is shown: 0 is empty unless the column shows zeros, and a text of blanks is
    // empty too.
    CString s = GetFormatedValue();
    return s.str().find_first_not_of(L' ') == std::wstring::npos;
}

long CVellDBField::ValueFromText(const CString& text) const
{
    CString t = text;
    t.Remove(L' ');
    // With 2 decimals "12" becomes "12.", then "12.00" and finally 1200. "1.234" keeps its extra
    // digit and becomes 1234.
    if (t.Find(L'.') < 0 && m_nDecimals > 0)
        t += L'.';
    int point = t.Find(L'.');
    if (point >= 0)
        while (t.GetLength() - point - 1 < m_nDecimals)
            t += L'0';
    t.Remove(L'.');
    // "%lu": white space skipped (a tab, a line or page end), an optional sign, then
    // digits up to the first other character.
    const std::wstring& s = t.str();
    size_t i = 0;
    while (i < s.size() && s[i] >= L'\t' && s[i] <= L'\r')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-'))
        negative = s[i++] == L'-';
    uint64_t n = 0;
    // Held at 4294967295 after each digit, so long input cannot wrap round.
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
        n = std::min<uint64_t>(n * 10 + uint64_t(s[i] - L'0'), 0xffffffffu);
    uint32_t u = uint32_t(n);
    // Negation wraps in 32 bits: "-5" becomes 4294967291, which reads as -5 again once converted
    // to LONG.
    if (negative)
        u = uint32_t(0u - u);
    return long(LONG(u));
}
