// Volume, bark deduction and diameter class of a log.
//
// Pure computation over the code tables and the loaded bark and volume tables; the log
// screen's Calc hook reads its columns into LogInput, calls CalcLog and writes the
// result back (Kubatura and HrSt through their edits, Zrazka directly).
// Units: lengths and diameters in cm, volumes in 0.01 m3, bark values in ten-thousandths.
#pragma once

#include "CString.h"
#include "LogTables.h"

struct LogInput {
    const wchar_t* species = L"";    // Drevina
    const wchar_t* sortiment = L"";  // Sortiment
    const wchar_t* odkor = L"";      // Odkor: "KO" deducts no bark
    const wchar_t* druh = L"";       // Druh: "e", "p", " ", "n"
    long length = 0;                 // Dlzka as stored: cm
    long diameter = 0;               // Priemer: cm over bark
    long count = 1;                  // Pocet
    bool druhEntered = false;        // the column just entered is "Druh"
};

struct LogResult {
    int group = 0;            // log group the volume rules used (0 after "KO")
    long volume = 0;          // Kubatura: all pieces, 0.01 m3
    long zrazka = 0;          // Zrazka: bark value x 10000
    double deduction = 0;     // bark deduction s in cm (0 unless computed)
    double exportDiameter = 0;  // x = d - s
    bool classSet = false;    // false: HrSt keeps its value
    CString hrSt;             // new diameter class when classSet
};

LogResult CalcLog(const LogInput& in, const LogTables& tables = TheLogTables());

// The single rules, one piece each.
// Bark value (x 10000) of log group g at diameter d: table by group, entry clamp(d-11, 0, 89).
long BarkValue(const LogTables& tables, int group, long diameter);
// "Vc" formula; ko: no bark deducted from the diameter.
long VcVolume(long diameter, long length, bool ko);
// Cylinder over bark.
long CylinderVolume(long diameter, long length);
// Bark-table rule: length x z x 0.1.
long BarkVolume(long length, long zrazka);
// Fixed volume of (group, length, diameter) when the triple is one of the corrections.
bool FixedVolume(int group, long length, long diameter, long& volume);
// Exact-match lookup, 0 when the table has no such length row or diameter column.
long LookupVolumeTable(const VolumeTable& table, long length, long diameter);
// Diameter class by kind; false when HrSt keeps its value.
bool DiameterClass(const wchar_t* druh, bool vc, long diameter, double exportDiameter,
                   bool druhEntered, CString& hrSt);
// Grouping key: Sortiment left-aligned in two places, CisSort right-aligned in three
// (blank when zero or negative, as the column shows it).
CString MakeSortMerg(const wchar_t* sortiment, long cisSort);
// Rounded one-piece volume times count, in 64 bits, clamped to the 32-bit column range.
long TimesCount(long perPiece, long count);
