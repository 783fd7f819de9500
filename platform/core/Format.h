#pragma once
// Locale-independent printf-style formatting and number parsing.
// The device's runtime rounded exact ties away from zero ("%.2f" of 0.125 is "0.13");
// every formatted number of the system goes through here so it does the same,
// whatever locale the process runs in.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct FormatArg {
    enum Kind { Int, UInt, Double, WStr, Str } kind = Int;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    const wchar_t* ws = nullptr;
    const char* s = nullptr;
};

// printf for wide strings: flags "-+ 0#", width and precision (also "*"),
// length modifiers h l ll L I64 (ignored), conversions d i u o x X c C s S f F e E g G %.
std::wstring FormatArgs(std::wstring_view fmt, const FormatArg* args, size_t count);

// "%.<decimals>f" of value with exact ties rounded away from zero; '.' always.
std::string FormatFixed(double value, int decimals);

// Like _wtof/atof: leading blanks, sign, digits, one '.', exponent; stops at the
// first other character; 0 when nothing is read. Never depends on the locale.
double ParseDouble(std::wstring_view text);
double ParseDouble(std::string_view text);
// Like _wtol/atol: leading blanks, sign, digits; 0 when nothing is read;
// clamps to the device's 32-bit long.
long ParseLong(std::wstring_view text);
long ParseLong(std::string_view text);

} // namespace platform
