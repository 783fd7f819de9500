/*
 * Checks the code tables: the exact lookup of species with their log and stack groups, the texts
 * held at chosen positions, and the slots that can be rewritten while the program runs. All tests
 * share the same global tables. The test that rewrites slots therefore ends with ResetCodeTables,
 * or the fixed texts would no longer match for a test run after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "CodeTables.h"

TEST(CodeTables, SpeciesLookupIsExactAndLimitedToSpeciesCount) {
    struct Case {
        const wchar_t* code;
        int index, logGroup, stackGroup;
    } cases[] = {
        {L"SM", 0, 1, 1}, {L"JD", 1, 2, 1}, {L"BB", 7, 4, 2}, {L"SC", 28, 7, 2},
        {L"OS", 26, 8, 4}, {L"TK", 37, 8, 1}, {L"BC", 35, 3, 1}, {L"JN", 20, 5, 5},
        {L"sm", -1, 0, 0},   // case matters
        {L"SM ", -1, 0, 0},  // blanks matter
        {L"  ", -1, 0, 0},   // the blank slots lie beyond SpeciesCount
        {L"", -1, 0, 0},     {nullptr, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : L"(null)");
        EXPECT_EQ(SpeciesIndex(c.code), c.index);
        EXPECT_EQ(LogGroupOf(c.code), c.logGroup);
        EXPECT_EQ(StackGroupOf(c.code), c.stackGroup);
        EXPECT_EQ(IsValidSpecies(c.code), c.index >= 0);
    }
    EXPECT_EQ(SpeciesCount, 38);
    // Valid indexes run from 0 to 37, so slot 38 is the first blank one. Slot 39 has stack group
    // 1, not the 0 that an unknown code must give.
    EXPECT_STREQ(SpeciesCodes[38], L"  ");
    EXPECT_EQ(LogGroups[39], 0);
    EXPECT_EQ(StackGroups[39], 1);
    // A CString passes as it is.
    EXPECT_EQ(LogGroupOf(CString(L"DB")), 6);
}

TEST(CodeTables, FixedTablesHoldTheirCodes) {
    EXPECT_STREQ(QualityCodes[0], L"1  ");
    EXPECT_STREQ(QualityCodes[18], L"A  ");
    EXPECT_STREQ(QualityCodes[23], L"   ");
    EXPECT_STREQ(LogSortCodes[1], L"Vc");
    EXPECT_STREQ(LogSortCodes[7], L"  ");
    EXPECT_STREQ(StackSortCodes[11], L"BV");
    EXPECT_STREQ(PoleSortCodes[2], L"Zk");
    EXPECT_STREQ(QuickSpecies[10], L"BR");
    EXPECT_STREQ(DruhTexts[2], L"Obyčajný");
    EXPECT_STREQ(DruhCodes[2], L" ");
    EXPECT_EQ(DruhTexts[4], nullptr);
    EXPECT_EQ(DruhCodes[4], nullptr);
    EXPECT_STREQ(TypTexts[3], L"Výdaj - čísla");
    EXPECT_STREQ(TypCodes[3], L"C");
    EXPECT_EQ(TypCodes[4], nullptr);
    // The limit 10 reaches past the null in slot 4, so the search for a missing code meets that
    // null and must still give -1.
    EXPECT_EQ(CodeIndex(TypCodes, 10, L"W"), 2);
    EXPECT_EQ(CodeIndex(TypCodes, 10, L"X"), -1);
}

TEST(CodeTables, RunTimeSlotsAreRewrittenInPlace) {
    // The addresses are taken before the writes, so the later checks see both that the slot did
    // not move and that the old pointer reads the new text.
    const wchar_t* quality = QualityCodes[2];
    const wchar_t* quick = QuickSpecies[0];
    SetQualityCode(2, L"XYZW");  // cut to three characters
    SetQuickSpecies(0, L"TK");
    SetQualityCode(24, L"no");   // beyond the table: ignored
    SetQuickSpecies(-1, L"no");
    EXPECT_EQ(QualityCodes[2], quality);  // keyboards keep the pointer
    EXPECT_STREQ(quality, L"XYZ");
    EXPECT_EQ(QuickSpecies[0], quick);
    EXPECT_STREQ(quick, L"TK");
    SetQualityCode(5, nullptr);
    EXPECT_STREQ(QualityCodes[5], L"");
    ResetCodeTables();
    EXPECT_STREQ(QualityCodes[2], L"3A ");
    EXPECT_STREQ(QualityCodes[5], L"5  ");
    EXPECT_STREQ(QuickSpecies[0], L"SM");
}
