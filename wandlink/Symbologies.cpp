/*
 * Holds the fixed table of the bar code types the engine can report and the two lookups into it.
 * One lookup takes the engine's code-type byte and searches the rows; the other takes a library id
 * and uses it directly as the row index. Both hand out pointers into the constant table, so
 * callers own nothing and a result stays valid while the program runs.
 */
#include "Symbologies.h"

namespace wandlink {

// Row order is part of the contract: the third column must equal the row's index, because
// SymbologyOfId doesn't compare it. The code-ID letter is no key, as several rows share one: X
// stands for ISSN EAN and for PDF417.
const Symbology SymbologyTable[kSymbologyCount] = {
    {L"UPC-A", L'A', 0, 0x08},
    {L"UPC-E", L'A', 1, 0x09},
    {L"UPC-E1", L'A', 2, 0x10},
    {L"EAN-8", L'A', 3, 0x0A},
    {L"EAN-13", L'A', 4, 0x0B},
    {L"Code 39", L'B', 5, 0x01},
    {L"Code 32", L'B', 6, 0x20},
    {L"Codabar", L'C', 7, 0x02},
    {L"Code 128", L'D', 8, 0x03},
    {L"ISBT 128", L'D', 9, 0x19},
    {L"ISBT 128 Concatenated", L'D', 10, 0x21},
    {L"Code 93", L'E', 11, 0x07},
    {L"Interleaved 2 of 5", L'F', 12, 0x06},
    {L"Discrete 2 of 5", L'G', 13, 0x04},
    {L"Discrete 2 of 5 IATA", L'G', 14, 0x05},
    {L"Code 11", L'H', 15, 0x0C},
    {L"MSI", L'J', 16, 0x0E},
    {L"GS1-128", L'K', 17, 0x0F},
    {L"Bookland EAN", L'L', 18, 0x16},
    {L"Trioptic Code 39", L'M', 19, 0x15},
    {L"Coupon Code", L'N', 20, 0x17},
    {L"GS1 DataBar", L'R', 21, 0x30},
    {L"GS1 DataBar Limited", L'R', 22, 0x31},
    {L"GS1 DataBar Expanded", L'R', 23, 0x32},
    {L"Matrix 2 of 5", L'S', 24, 0x39},
    {L"UCC Composite", L'T', 25, 0x61},
    {L"TLC 39", L'T', 26, 0x5A},
    {L"Chinese 2 of 5", L'U', 27, 0x72},
    {L"Korean 3 of 5", L'V', 28, 0x73},
    {L"ISSN EAN", L'X', 29, 0x36},
    {L"PDF417", L'X', 30, 0x11},
    {L"Macro PDF417", L'X', 31, 0x28},
    {L"Micro PDF417", L'X', 32, 0x1A},
    {L"Aztec", L'z', 33, 0x2D},
    {L"Aztec Rune", L'z', 34, 0x2E},
    {L"Data Matrix", L'P', 35, 0x1B},
    {L"QR Code", L'P', 36, 0x1C},
    {L"MicroQR", L'P', 37, 0x2C},
    {L"Maxicode", L'P', 38, 0x25},
    {L"US Postnet", L'P', 39, 0x1E},
    {L"US Planet", L'P', 40, 0x1F},
    {L"Japan Postal", L'P', 41, 0x22},
    {L"UK Postal", L'P', 42, 0x27},
    {L"Netherlands KIX Code", L'P', 43, 0x24},
    {L"Australia Post", L'P', 44, 0x23},
    {L"USPS 4CB/One Code/Intelligent Mail", L'P', 45, 0x34},
    {L"UPU FICS Postal", L'P', 46, 0x35},
};

const Symbology* SymbologyOfEngineCode(uint8_t code)
{
    // Engine codes follow no order, hence the linear search: 0x0B ends at row 4, EAN-13.
    for (const Symbology& s : SymbologyTable)
        if (s.engineCode == code)
            return &s;
    return nullptr;
}

// Id 46 gives the last row, 47 and above null.
const Symbology* SymbologyOfId(DWORD id) { return id < kSymbologyCount ? &SymbologyTable[id] : nullptr; }

} // namespace wandlink
