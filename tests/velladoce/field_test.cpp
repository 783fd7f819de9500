/*
 * Checks how a single field turns its value into fixed-width text and typed text back into a
 * value, with no database involved. Numbers are whole longs with an implied decimal point: 345
 * with two decimals stands for 3.45. The digits, decimals and flags given to the constructor
 * decide width, padding and how zero appears, and the tables of cases below run through their
 * combinations.
 */
#include <gtest/gtest.h>

#include "VellDBField.h"

namespace {

using FT = CVellDBField;

struct NumberCase {
    int digits, decimals, flags;
    long value;
    const wchar_t* formatted; // GetFormatedValue
    const wchar_t* stored;    // the same value as LoadFormated prints it
};

} // namespace

TEST(VellDBField, FormatsNumbersByTheirColumnRules)
{
    // The width is digits plus decimals plus one for the point, so 5 and 2 make eight characters
    // and 345 becomes "    3.45".
    const NumberCase cases[] = {
        {5, 2, 0, 345, L"    3.45", L"    3.45"},
        {5, 2, FF_ZEROPAD, 345, L"00003.45", L"00003.45"},
        {5, 2, FF_NOWIDTH, 345, L"3.45", L"3.45"},
        {6, 0, 0, 42, L"    42", L"    42"},
        {6, 0, FF_ZEROPAD, 42, L"000042", L"000042"},
        {3, 2, 0, 0, L"      ", L"  0.00"},
        {3, 2, FF_SHOWZERO, 0, L"  0.00", L"  0.00"},
        {3, 2, FF_NOWIDTH, 0, L"", L"0.00"},
        {5, 2, 0, -5, L"        ", L"   -0.05"},
        {5, 2, FF_SHOWZERO | FF_ZEROPAD, -5, L"-0000.05", L"-0000.05"},
        {1, 1, 0, 15, L"1.5", L"1.5"},
        {1, 1, 0, 150, L"15.0", L"15.0"},  // wider than the column: printed in full
        {2, 4, 0, 12345, L" 1.2345", L" 1.2345"},
        {3, 3, 0, 7, L"  0.007", L"  0.007"},
        // Exact from here on, where single precision printed a wrong last digit.
        {5, 2, 0, 5242894, L"52428.94", L"52428.94"},
        {6, 2, 0, 99999999, L"999999.99", L"999999.99"},
        {3, 0, FF_SHOWZERO, -1, L"4294967295", L"4294967295"}, // unsigned, as "%lu"
    };
    for (const auto& c : cases) {
        CVellDBField f(L"X", FT::FT_LONG, BYTE(c.digits), BYTE(c.decimals), c.flags);
        f.SetLValue(c.value);
        SCOPED_TRACE(testing::Message() << c.digits << "," << c.decimals << " flags " << c.flags << " value " << c.value);
        EXPECT_EQ(f.GetFormatedValue().str(), c.formatted);
        // With false as the second argument zero is printed: for 3 digits and 2 decimals it gives
        // "  0.00" where GetFormatedValue gives six blanks.
        EXPECT_EQ(f.FormatValue(f.m_vValue, false).str(), c.stored);
        // IsEmpty must agree with the display: a field is empty exactly when its formatted text
        // has nothing but blanks.
        EXPECT_EQ(f.IsEmpty(), std::wstring(c.formatted).find_first_not_of(L' ') == std::wstring::npos);
    }
}

TEST(VellDBField, FormatsTextLeftAlignedAndUncut)
{
    // The flags belong to number columns, so a text field has to ignore them.
    CVellDBField f(L"Name", FT::FT_BSTR, 8, FF_ZEROPAD | FF_SHOWZERO | FF_NOWIDTH);
    EXPECT_FALSE(f.m_bZeroPad || f.m_bShowZero || f.m_bNoWidth);
    EXPECT_EQ(f.m_vValue.vt, VT_BSTR);
    EXPECT_TRUE(f.IsEmpty());
    f.SetBstrValue(L"AB");
    EXPECT_EQ(f.GetFormatedValue().str(), L"AB      ");
    EXPECT_FALSE(f.IsEmpty());
    f.SetBstrValue(L"ABCDEFGHIJ");
    EXPECT_EQ(f.GetFormatedValue().str(), L"ABCDEFGHIJ");
    f.SetBstrValue(L"   ");
    EXPECT_TRUE(f.IsEmpty());
}

TEST(VellDBField, NumberConstructorDerivesWidthAndFlags)
{
    CVellDBField a(L"A", FT::FT_LONG, 6, 0, FF_INDEX);
    CVellDBField b(L"B", FT::FT_LONG, 2, 4, FF_ZEROPAD | FF_SHOWZERO | FF_NOWIDTH);
    EXPECT_EQ(a.m_nLen, 6);
    EXPECT_TRUE(a.m_bIndex);
    EXPECT_EQ(a.m_vValue.vt, VT_I4);
    // 2 digits, the point and 4 decimals make 7. With no decimals there is no point, so the first
    // field stays at 6.
    EXPECT_EQ(b.m_nLen, 7);
    EXPECT_TRUE(b.m_bZeroPad && b.m_bShowZero && b.m_bNoWidth);
    EXPECT_FALSE(b.m_bIndex);
    EXPECT_EQ(a.m_pEdit, nullptr);
}

TEST(VellDBField, TextToValuePadsTheFractionAndNeverCutsIt)
{
    struct Case { int decimals; const wchar_t* text; long value; };
    // With two decimals "12.5" gains one zero and becomes 1250, and "7" becomes 700. Extra
    // decimals are kept, so "1.234" gives 1234, and blanks are dropped, so "1 2" counts as 12 and
    // gives 1200.
    const Case cases[] = {
        {2, L"12.5", 1250}, {2, L"7", 700}, {2, L" 3.14 ", 314}, {2, L"", 0}, {2, L"1.234", 1234},
        {1, L"2.75", 275},  {1, L".", 0},   {0, L"42", 42},      {2, L"1 2", 1200}, {2, L"4x", 4},
    };
    for (const auto& c : cases) {
        CVellDBField f(L"X", FT::FT_LONG, 5, BYTE(c.decimals), 0);
        EXPECT_EQ(f.ValueFromText(c.text), c.value) << "text '" << CString(c.text).ToUtf8() << "' decimals " << c.decimals;
    }
}
