#pragma once
// Small text pieces that the report builders share.
#include "CString.h"
#include "WdlApp.h"

// A line end with the page rule of the printing layer.
inline void LineEnd() { theApp.Print_LF(); }
// A line end that never breaks the page.
inline void PlainLineEnd() { theApp.CVellMFCApp::Print_LF(); }

inline CString Blanks(int n) { return CString(L' ', n); }
inline CString Dashes(int n) { return CString(L'-', n); }
// The last three characters of a text (the diameter column prints three of its four).
inline CString LastThree(const CString& s) { return s.GetLength() > 3 ? s.Right(3) : s; }
// Volumes as stored (0.01 or 0.001 m3) in their printed forms.
inline CString Hundredths(const wchar_t* format, long v) { return CString::Formatted(format, double(v) * 0.01); }
inline CString Thousandths(const wchar_t* format, long v) { return CString::Formatted(format, double(v) * 0.001); }
