// Volumes of stacked wood, poles and sawn timber.
//
// Pure rules over scaled integers as the columns store them (see the units by kind
// below). Every product of the scaled integers is formed exactly and divided by the
// power of ten that its decimal constant stands for (0.01 is 100), rounded half up (0.5
// added, truncated). A negative operand (a lookup reply or an import can carry a sign)
// gives no volume, so such a piece is refused by the screen's test.
#pragma once

#include <initializer_list>

// Exact product of the values over divisor, rounded half up and held in the 32-bit
// column range.
long RoundedProduct(std::initializer_list<long> values, long divisor);

// ---- stacked wood: Faktor percent, Pm 0.01 stacked m3, dimensions cm, Kubatura 0.01 m3

// Conversion factor of stack group g (0..5) for an assortment; debarked when Odkor is
// exactly "RO". 0 for an assortment outside the rule table.
long StackFactor(int group, const wchar_t* sortiment, const wchar_t* odkor);
// Vyska x Sirka x Dlzka x 0.0001.
long StackedPm(long vyska, long sirka, long dlzka);
// Faktor x Pm x 0.01.
long StackedVolume(long faktor, long pm);

// ---- poles: Faktor per pole (0.0001 m3 for "Zk"/"Zd", 0.01 m3 for "Tm"), Kubatura 0.01 m3

// The class of an Akost text: trailing blanks removed, the leading decimal digits; 0 when
// it does not begin with a digit ("3A " is 3, "A  " is 0).
int PoleClass(const wchar_t* akost);

struct PoleResult {
    long faktor = 0;
    bool volumeSet = false;  // false: Kubatura keeps its value (assortment outside the rule)
    long volume = 0;
};
// The pole rule for log group g (0..8), assortment, class and count.
PoleResult CalcPole(int group, const wchar_t* sortiment, int poleClass, long count);

// ---- sawn timber: Dlzka dm, Hrubka and Sirka mm, Faktor hundredths, Kubatura 0.001 m3

// Pocet x Hrubka x Faktor x Dlzka x Sirka x 0.000001.
long SawnVolume(long pocet, long hrubka, long faktor, long dlzka, long sirka);
