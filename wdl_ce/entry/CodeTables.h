// Timber vocabulary: species, groups, qualities, assortments, log kinds, list types.
// Every code table is an array of pointers to separately stored buffers of three
// characters plus terminator; codes are compared as whole texts, blanks included.
// The pointers never change; the slots that change at run time (QuickSpecies,
// QualityCodes) are rewritten in place through the setters below, so keyboards that
// hold the pointers show the new text.
#pragma once

#include <cstddef>

constexpr int kSpeciesSlots = 40;
constexpr int kQuickSpeciesSlots = 11;
constexpr int kQualitySlots = 24;
constexpr int kSortSlots = 12;
constexpr int kCodeChars = 3;  // room of every code buffer (plus terminator)

extern const wchar_t* SpeciesCodes[kSpeciesSlots];  // 38 codes, then two "  "
extern int SpeciesCount;                             // 38: lookups walk only these
extern const int StackGroups[kSpeciesSlots];         // stacked-wood group 1..5
extern const int LogGroups[kSpeciesSlots];           // log group 1..8 (0 for the blank slots)

extern const wchar_t* QuickSpecies[kQuickSpeciesSlots];
extern const wchar_t* QualityCodes[kQualitySlots];  // three characters each

extern const wchar_t* LogSortCodes[kSortSlots];
extern const wchar_t* StackSortCodes[kSortSlots];
extern const wchar_t* PoleSortCodes[kSortSlots];

// Parallel lists (display text, stored code), each ended by a null entry.
extern const wchar_t* DruhTexts[5];
extern const wchar_t* DruhCodes[5];
extern const wchar_t* TypTexts[5];
extern const wchar_t* TypCodes[5];

// Rewrites one slot in place with at most three characters (longer text is cut).
// Out-of-range slots are ignored; null is the empty text.
void SetQuickSpecies(int slot, const wchar_t* code);
void SetQualityCode(int slot, const wchar_t* code);
// Puts every run-time slot back to its initial value.
void ResetCodeTables();

// Codes are passed as C strings (a CString converts); null is the empty text.
// Position of code among the first SpeciesCount species codes, or -1 (empty or not found).
int SpeciesIndex(const wchar_t* code);
// Species test of the entry screens.
inline bool IsValidSpecies(const wchar_t* code) { return SpeciesIndex(code) >= 0; }
// Log group 0..8 and stacked-wood group 0..5 of a species code (0 when it has no index).
int LogGroupOf(const wchar_t* code);
int StackGroupOf(const wchar_t* code);

// Index of text in a null-ended or fixed-size code table, -1 when absent.
int CodeIndex(const wchar_t* const* table, std::size_t slots, const wchar_t* code);
