#pragma once
// The printing layer of the reports: theApp's members OpenPrinter, ClosePrinter,
// PrintText, PrintBoldText, SetDoubleWidth, SetBoldMode, SetUnderlineMode and the
// overrides Print_LF / Print_FF (page rule with "Strana: "), declared in WdlApp.h and
// built in PrintLayer.cpp; here the globals and the report helpers.
//
// A job: OpenPrinter(type, PageLinesOf(type), name), lines of text and style calls each
// ended by theApp.Print_LF(), then ClosePrinter(name). A line feed that never breaks the
// page is theApp.CVellMFCApp::Print_LF(). A failed open has been shown to the user by
// the layer (or the printing component) when OpenPrinter returns FALSE, and the job shows
// "Chyba!" after it; a failed close has been shown by ClosePrinter alone.
#include "CString.h"
#include "wintypes.h"

// 1 while a wide (paged) job runs, 0 during a narrow roll job.
extern int WidePrint;
// Page length in lines by own-engine printer type (PRINTER_NOCODES .. PRINTER_RTF).
extern const BYTE PageLinesByType[6];
// The line being collected in line-print mode (ZebraMode).
extern CString LinePrintBuffer;

// PageLinesByType[type], 0 for a type above PRINTER_RTF (which OpenPrinter refuses).
BYTE PageLinesOf(int type);

// TRUE when the text holds a character other than a blank.
BOOL HasText(CString text);
// The text with a lone right-aligned zero blanked: " 0" at the end becomes "  ".
CString BlankZero(CString text);
