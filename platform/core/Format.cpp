/*
 * Formats numbers and printf-style text, with digits made by std::to_chars, which ignores the
 * locale, and parses numbers back. FormatArgs walks the format once: it fills a Spec from flags,
 * width and precision, takes the arguments strictly in order and hands both to FormatInteger,
 * FormatFloat or Pad. The f conversions and FormatFixed share FixedDigits, so exact ties round the
 * same way in both. The wide and narrow overloads of each parser forward to one template and so
 * read text alike.
 */
#include "Format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>

namespace platform {
namespace {

// Digits of value in fixed notation with the given decimals, no sign, exact ties
// rounded away from zero.
std::string FixedDigits(double value, int decimals)
{
    // The sign is dropped here and put back by the callers, which also deal with NaN and infinity
    // before they come here.
    value = std::fabs(value);
    char buf[2048];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string out(buf, r.ptr);
    // A tie at these decimals shows as a final '5' one decimal further on.
    char one[2048];
    auto r1 = std::to_chars(one, one + sizeof one, value, std::chars_format::fixed, decimals + 1);
    if (r1.ptr[-1] != '5')
        return out;
    // Look at the exact expansion: a double has at most 1074 binary places.
    static thread_local char exact[1500];
    auto re = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, 1100);
    std::string e(exact, re.ptr);
    size_t point = e.find('.');
    size_t tiePos = point + 1 + size_t(decimals);
    // With two decimals, 0.125 has '5' here and only zeros after it: a tie. The double nearest
    // 0.145 lies slightly below it, has '4' here and keeps the 0.14 that to_chars gave.
    if (e[tiePos] != '5')
        return out;
    for (size_t k = tiePos + 1; k < e.size(); ++k)
        if (e[k] != '0')
            return out; // above the tie: to_chars already rounded up
    // Exact tie: truncate and add one unit of the last place.
    std::string t = e.substr(0, decimals > 0 ? tiePos : point);
    int k = int(t.size()) - 1;
    // Adds one from the last digit leftwards. 0.125 was cut to 0.12 and becomes 0.13; 199.5
    // without decimals was cut to 199, both nines turn to 0 and the 1 becomes 2, giving 200.
    for (; k >= 0; --k) {
        if (t[size_t(k)] == '.')
            continue;
        if (t[size_t(k)] == '9') {
            t[size_t(k)] = '0';
        } else {
            ++t[size_t(k)];
            break;
        }
    }
    // The carry ran off the front because all digits were 9: 9.5 was cut to 9, became 0 and now
    // becomes 10.
    if (k < 0)
        t.insert(t.begin(), '1');
    return t;
}

std::wstring Widen(const std::string& s)
{
    // Copies byte by byte, which is right only for ASCII; the callers pass nothing but number
    // text.
    return std::wstring(s.begin(), s.end());
}

std::wstring FromNarrow(const char* s)
{
    // Narrow arguments are UTF-8.
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p++;
        if (c < 0x80) { out += wchar_t(c); continue; }
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        // Keeps the payload bits of the lead byte: C4 8D gives 4 here, then (4 << 6) | 0x0D, which
        // is U+010D.
        unsigned cp = c & (0x3f >> extra);
        // The terminating zero is no continuation byte, so a sequence cut short by the end of the
        // string stops here and p does not run past it.
        for (int i = 0; i < extra && (*p & 0xc0) == 0x80; ++i)
            cp = (cp << 6) | (*p++ & 0x3f);
        out += wchar_t(cp);
    }
    return out;
}

// The parsed options of one conversion. Precision -1 means none was given, which is not the same
// as 0; a negative precision from '*' counts as none too.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
};

// Widens but never cuts. Left alignment wins over the zero flag, and zeros go behind a sign and a
// 0x: "-5" in width 5 gives "-0005", "0x1f" in width 8 gives "0x00001f".
std::wstring Pad(std::wstring body, const Spec& sp, bool numeric)
{
    if (int(body.size()) >= sp.width)
        return body;
    size_t fill = size_t(sp.width) - body.size();
    if (sp.left)
        return body + std::wstring(fill, L' ');
    if (sp.zero && numeric) {
        size_t at = 0;
        if (!body.empty() && (body[0] == L'-' || body[0] == L'+' || body[0] == L' '))
            at = 1;
        if (body.size() > at + 1 && body[at] == L'0' && (body[at + 1] == L'x' || body[at + 1] == L'X'))
            at += 2;
        body.insert(at, fill, L'0');
        return body;
    }
    return std::wstring(fill, L' ') + body;
}

std::wstring SignPrefix(bool negative, const Spec& sp)
{
    if (negative) return L"-";
    if (sp.plus) return L"+";
    if (sp.space) return L" ";
    return L"";
}

std::wstring FormatInteger(const FormatArg& a, wchar_t conv, const Spec& sp)
{
    bool isSigned = conv == L'd' || conv == L'i';
    unsigned long long mag;
    bool negative = false;
    if (isSigned) {
        long long v = a.kind == FormatArg::Double ? (long long)a.d : a.i;
        negative = v < 0;
        // Negated as unsigned because the smallest long long has no positive counterpart, and
        // signed negation of it would overflow.
        mag = negative ? 0ull - (unsigned long long)v : (unsigned long long)v;
    } else {
        // An Int within the 32-bit range prints as a 32-bit unsigned value: -1 with %x gives
        // ffffffff, not sixteen f's. Outside that range the next test takes all 64 bits.
        mag = a.kind == FormatArg::Int ? (unsigned long long)(unsigned int)a.i : a.u;
        if (a.kind == FormatArg::Int && (a.i < INT32_MIN || a.i > UINT32_MAX))
            mag = (unsigned long long)a.i;
    }
    int base = conv == L'x' || conv == L'X' ? 16 : conv == L'o' ? 8 : 10;
    char buf[80];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, base);
    std::string digits(buf, r.ptr);
    if (conv == L'X')
        for (auto& c : digits) c = char(toupper((unsigned char)c));
    // For integers the precision is the least number of digits: %.3d of 7 gives 007. Zero at
    // precision 0 has no digits at all.
    if (sp.precision >= 0) {
        if (int(digits.size()) < sp.precision)
            digits.insert(0, size_t(sp.precision) - digits.size(), '0');
        if (sp.precision == 0 && mag == 0)
            digits.clear();
    }
    std::wstring body = (isSigned ? SignPrefix(negative, sp) : L"");
    if (sp.alt && mag != 0 && base == 16)
        body += conv == L'X' ? L"0X" : L"0x";
    // Tested once the digits are final: %#o of 8 gives 010, and %#.0o of 0 still gives 0 although
    // its digits were cleared.
    if (sp.alt && base == 8 && (digits.empty() || digits[0] != '0'))
        body += L"0";
    body += Widen(digits);
    Spec s2 = sp;
    // A precision switches the zero flag off, so %05.3d of 7 gives two blanks and 007.
    if (sp.precision >= 0)
        s2.zero = false;
    return Pad(body, s2, true);
}

std::wstring FormatFloat(double v, wchar_t conv, const Spec& sp)
{
    int prec = sp.precision < 0 ? 6 : sp.precision;
    // signbit also catches -0.0, which a test for v < 0 would miss.
    bool negative = std::signbit(v) && !std::isnan(v);
    std::string digits;
    if (std::isnan(v)) {
        digits = "nan";
    } else if (std::isinf(v)) {
        digits = "inf";
    } else if (conv == L'f' || conv == L'F') {
        digits = FixedDigits(v, prec);
        if (sp.alt && prec == 0)
            digits += '.';
        // "-0.00" prints as the runtime did: with the sign only when it was negative.
    } else {
        char buf[512];
        std::chars_format f = (conv == L'e' || conv == L'E') ? std::chars_format::scientific : std::chars_format::general;
        int p = prec;
        if ((conv == L'g' || conv == L'G') && p == 0) p = 1;
        auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), f, p);
        digits.assign(buf, r.ptr);
        // The runtime writes at least two exponent digits ("1.5e+00"); to_chars does too.
        if (conv == L'E' || conv == L'G')
            for (auto& c : digits) c = char(toupper((unsigned char)c));
    }
    std::wstring body = SignPrefix(negative, sp) + Widen(digits);
    // Not numeric for nan and inf, so they are filled with blanks even under the zero flag.
    return Pad(body, sp, std::isfinite(v));
}

} // namespace

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    std::string d = FixedDigits(value, decimals);
    // The sign comes from the value, not from the rounded digits: -0.001 with two decimals gives
    // "-0.00".
    return std::signbit(value) ? "-" + d : d;
}

std::wstring FormatArgs(std::wstring_view fmt, const FormatArg* args, size_t count)
{
    std::wstring out;
    size_t next = 0;
    // An argument beyond count reads as the Int 0, so %d prints 0, %s prints nothing, and args is
    // not read past its end.
    auto take = [&]() -> FormatArg {
        if (next < count)
            return args[next++];
        return FormatArg{};
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        wchar_t c = fmt[i];
        if (c != L'%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size())
            break;
        if (fmt[i] == L'%') {
            out += L'%';
            continue;
        }
        Spec sp;
        for (; i < fmt.size(); ++i) {
            wchar_t f = fmt[i];
            if (f == L'-') sp.left = true;
            else if (f == L'+') sp.plus = true;
            else if (f == L' ') sp.space = true;
            else if (f == L'0') sp.zero = true;
            else if (f == L'#') sp.alt = true;
            else break;
        }
        if (i < fmt.size() && fmt[i] == L'*') {
            FormatArg w = take();
            sp.width = int(w.i);
            // A negative '*' width means left alignment in the positive width. The '*' arguments
            // are taken before the value: width, then precision.
            if (sp.width < 0) { sp.left = true; sp.width = -sp.width; }
            ++i;
        } else {
            while (i < fmt.size() && std::iswdigit(fmt[i]))
                sp.width = sp.width * 10 + (fmt[i++] - L'0');
        }
        if (i < fmt.size() && fmt[i] == L'.') {
            ++i;
            sp.precision = 0;
            if (i < fmt.size() && fmt[i] == L'*') {
                sp.precision = int(take().i);
                ++i;
            } else {
                while (i < fmt.size() && std::iswdigit(fmt[i]))
                    sp.precision = sp.precision * 10 + (fmt[i++] - L'0');
            }
        }
        bool narrowS = false;
        // Length modifiers are only stepped over; the kind stored in each FormatArg tells its
        // type.
        while (i < fmt.size()) {
            wchar_t m = fmt[i];
            if (m == L'h') { narrowS = true; ++i; }
            else if (m == L'l' || m == L'L' || m == L'w' || m == L'q' || m == L'j' || m == L'z' || m == L't') ++i;
            else if (m == L'I' && fmt.substr(i, 3) == L"I64") i += 3;
            else if (m == L'I' && fmt.substr(i, 3) == L"I32") i += 3;
            else break;
        }
        if (i >= fmt.size())
            break;
        wchar_t conv = fmt[i];
        FormatArg a;
        switch (conv) {
        case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
            out += FormatInteger(take(), conv, sp);
            break;
        case L'c': case L'C': {
            a = take();
            out += Pad(std::wstring(1, wchar_t(a.kind == FormatArg::UInt ? a.u : a.i)), sp, false);
            break;
        }
        case L's': case L'S': {
            a = take();
            std::wstring s;
            // The kind of the argument decides, not s or S, so a number is never followed as a
            // pointer: it gives empty text, while a null string gives "(null)".
            if (a.kind == FormatArg::WStr && a.ws) s = a.ws;
            else if (a.kind == FormatArg::Str && a.s) s = FromNarrow(a.s);
            else if (a.kind != FormatArg::WStr && a.kind != FormatArg::Str) s = L"";
            else s = L"(null)";
            (void)narrowS;
            // The cut comes before the padding: %5.2s of "abc" gives three blanks and "ab".
            if (sp.precision >= 0 && int(s.size()) > sp.precision)
                s.resize(size_t(sp.precision));
            out += Pad(s, sp, false);
            break;
        }
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': {
            a = take();
            double v = a.kind == FormatArg::Double ? a.d : a.kind == FormatArg::UInt ? double(a.u) : double(a.i);
            out += FormatFloat(v, conv, sp);
            break;
        }
        default:
            // An unknown conversion is echoed without its flags and width and takes no value from
            // the arguments: %5y prints %y.
            out += L'%';
            out += conv;
            break;
        }
    }
    return out;
}

namespace {
template <class Ch>
double ParseDoubleT(std::basic_string_view<Ch> t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' || t[i] == '\v' || t[i] == '\f'))
        ++i;
    // Gathers only the accepted characters, so from_chars gets plain ASCII whatever Ch is and
    // whatever follows the number.
    std::string s;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        s += char(t[i++]);
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { s += char(t[i++]); digits = true; }
    if (i < t.size() && t[i] == '.') {
        s += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { s += char(t[i++]); digits = true; }
    }
    if (!digits)
        return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // The exponent is kept apart until a digit proves it: "2e+" reads as 2, with the rest left
        // out.
        std::string e = "e";
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            e += char(t[j++]);
        bool ed = false;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') { e += char(t[j++]); ed = true; }
        if (ed)
            s += e;
    }
    const char* b = s.data();
    // from_chars takes a leading '-' but no '+'.
    if (*b == '+')
        ++b;
    double v = 0;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return (s[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
    return v;
}

template <class Ch>
long ParseLongT(std::basic_string_view<Ch> t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' || t[i] == '\v' || t[i] == '\f'))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        neg = t[i++] == '-';
    // The device's long is 32 bits: out-of-range values clamp to its limits.
    const long long lim = 2147483648LL;
    long long v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        v = v * 10 + (t[i++] - '0');
        // Clamping at each digit keeps v * 10 + 9 within long long however long the text is.
        // "3000000000" ends as 2147483647, "-3000000000" as -2147483648.
        if (v > lim)
            v = lim;
    }
    if (neg)
        v = -v;
    if (v > lim - 1)
        v = lim - 1;
    return long(v);
}
} // namespace

double ParseDouble(std::wstring_view text) { return ParseDoubleT(text); }
double ParseDouble(std::string_view text) { return ParseDoubleT(text); }
long ParseLong(std::wstring_view text) { return ParseLongT(text); }
long ParseLong(std::string_view text) { return ParseLongT(text); }

} // namespace platform
