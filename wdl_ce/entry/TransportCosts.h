// Transport costs of a list header: the four costs shown beside their rates and the
// total Dopravne, from the header's stored integers.
//
// Units as stored: M3 0.01 m3; Vzdialenost km; Odvoz 0.01 Sk per m3 and km; Nakladanie,
// Vykladanie 0.01 Sk per m3; Pristavne and Dopravne 0.01 Sk. Every value is a 32-bit
// float and products are formed left to right with the constant (a 32-bit float) last.
// The header screen and the printed transport block both compute through these.
#pragma once

#include <initializer_list>

#include "CString.h"

struct TransportValues {
    long m3 = 0;
    long vzdialenost = 0;
    long odvoz = 0;
    long nakladanie = 0;
    long vykladanie = 0;
    long pristavne = 0;
};

// Float product of the values in this order, times the constant (for the reports, whose
// haulage lines multiply in their own orders).
float TransportProduct(std::initializer_list<long> values, float constant);

// Costs in Sk: M3 x Vzdialenost x Odvoz x 0.0001; Nakladanie x M3 x 0.0001;
// M3 x Vykladanie x 0.0001; Pristavne x 0.01.
float HaulageCost(const TransportValues& v);
float LoadingCost(const TransportValues& v);
float UnloadingCost(const TransportValues& v);
float PositioningCost(const TransportValues& v);

// Dopravne in 0.01 Sk: Odvoz x M3 x Vzdialenost x 0.01 + Nakladanie x M3 x 0.01
// + M3 x Vykladanie x 0.01 + Pristavne, added in floats in that order and truncated
// toward zero (no rounding); held in the 32-bit column range.
long Dopravne(const TransportValues& v);

// A cost as its display shows it: "%9.2f" when greater than 0, else empty.
CString FormatCost(float cost);
