#pragma once
// Printer types, names and command tables of the printer engine of CVellMFCApp, and the
// model and port names of the printing component; shared with the printer settings screen.
#include "wintypes.h"

#include <array>

// Printer types of the own engine (CVellMFCApp::m_nPrinterType).
enum : BYTE {
    PRINTER_NOCODES = 0,
    PRINTER_EPSON_LX300 = 1,
    PRINTER_CANON_BJC = 2,
    PRINTER_HP_LASERJET = 3,
    PRINTER_CANON_LBP = 4,
    PRINTER_RTF = 5,
};
constexpr int kPrinterTypeCount = 6;

// Names by type, ended by NULL.
extern const LPCWSTR PrinterTypeNames[kPrinterTypeCount + 1];
// Per type 48 command sequences, slot 1 first, each a run of byte values ended by -1
// (an empty slot is a bare -1); -2 after slot 48.
using PrinterCommands = std::array<int, 300>;
extern const std::array<PrinterCommands, kPrinterTypeCount> PrinterCommandTable;
// Lines per page by type.
extern const BYTE PrinterPageLines[kPrinterTypeCount];

// Printing component: printer models (CVellMFCApp::m_nPceModel) and ports (m_nPcePort),
// each ended by NULL.
constexpr int kPceModelCount = 35;
constexpr int kPcePortCount = 19;
extern const LPCWSTR PrinterCEModelNames[kPceModelCount + 1];
extern const LPCWSTR PrinterCEPortNames[kPcePortCount + 1];
// The model that sends line-print text ("Zebra QL, Cameo and Encore").
constexpr BYTE kPceModelZebra = 20;

// Command slots that the engine's operations send.
enum PrinterSlot : int {
    SLOT_LF = 1,
    SLOT_CR = 2,
    SLOT_FF = 3,
    SLOT_TAB = 4,
    SLOT_SMALL_ON = 5,
    SLOT_SMALL_OFF = 6,
    SLOT_NLQ_ON = 7,
    SLOT_NLQ_OFF = 8,
    SLOT_BOLD_ON = 9,
    SLOT_BOLD_OFF = 10,
    SLOT_UNDERLINE_ON = 15,
    SLOT_UNDERLINE_OFF = 16,
    SLOT_DOUBLE_ON = 17,
    SLOT_DOUBLE_OFF = 18,
    SLOT_HP_DOUBLE_ON = 27,
    SLOT_PICA = 33,
    SLOT_ELITE = 34,
    SLOT_CHARSET_US = 42,
    SLOT_CHARSET_GERMAN = 43,
    SLOT_INIT = 44,
    SLOT_PAGE_LENGTH = 45,
    SLOT_LEFT_MARGIN = 47,
};
constexpr int kPrinterSlotCount = 48;
