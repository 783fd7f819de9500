#pragma once
// One column of a table: its definition and its value for the record being worked on.
#include "CString.h"
#include "OleVariant.h"
#include "wintypes.h"

class CVellDBEdit;

// Column flags.
constexpr int FF_INDEX = 1;    // sort key; one index per such column
constexpr int FF_ZEROPAD = 2;  // leading zeros instead of blanks
constexpr int FF_SHOWZERO = 4; // zero and negative numbers are shown, not blanked
constexpr int FF_NOWIDTH = 8;  // no field width; a blank number is ""

class CVellDBField {
public:
    enum FIELDTYPE { FT_BSTR = 0, FT_LONG = 1 };

    // Text column of `length` characters; of the flags only FF_INDEX counts.
    CVellDBField(LPCTSTR name, FIELDTYPE type, BYTE length, int flags);
    // Number column stored as value * 10^decimals.
    CVellDBField(LPCTSTR name, FIELDTYPE type, BYTE digits, BYTE decimals, int flags);

    void SetBstrValue(const CString& text);
    void SetLValue(long value);
    CString GetBstrValue() const;
    long GetLValue() const;
    CString GetFormatedValue() const;
    BOOL IsEmpty() const;

    // The value formatted by this column's rules; blankRule: zero and negative
    // numbers are blanked unless FF_SHOWZERO (GetFormatedValue), else printed.
    CString FormatValue(const VARIANT& value, bool blankRule) const;
    // The same appended to out, for a number column's number or a text column's text.
    void AppendFormatted(LONG value, bool blankRule, std::wstring& out) const;
    void AppendFormatted(std::wstring_view text, std::wstring& out) const;
    // A text column's text given as UTF-8.
    void AppendFormattedUtf8(std::string_view text, std::wstring& out) const;
    // Typed text to this column's scaled number: blanks removed, the fraction padded
    // to the decimals (never cut), the point removed, read as unsigned decimal.
    long ValueFromText(const CString& text) const;
    // A value of another type converted to this column's type ("" or 0 for empty).
    VARIANT AsColumnType(const VARIANT& value) const;

    CString m_strName;
    FIELDTYPE m_nType;
    BYTE m_nLen;
    BYTE m_nDigits = 0;
    BYTE m_nDecimals = 0;
    BOOL m_bZeroPad = FALSE;
    BOOL m_bShowZero = FALSE;
    BOOL m_bNoWidth = FALSE;
    BOOL m_bIndex = FALSE;
    VARIANT m_vValue;
    VARIANT m_vPrevValue;
    CVellDBEdit* m_pEdit = nullptr; // bound edit, not owned
};
