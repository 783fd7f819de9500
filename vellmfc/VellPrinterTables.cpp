// Printer type names, command tables and page lengths; the printing component's model
// and port names.
#include "VellPrinter.h"

#include <initializer_list>
#include <string_view>

// The order here, in PrinterPageLines and in PrinterCommandTable follows the PRINTER_ values, so a
// new type needs its entry at the same place in all three.
const LPCWSTR PrinterTypeNames[kPrinterTypeCount + 1] = {
    L"NOCODES", L"EPSON LX-300", L"CANON BJC-Serie", L"HP LASERJET", L"CANON LBP-Serie", L"RTF Format", nullptr,
};

const BYTE PrinterPageLines[kPrinterTypeCount] = {68, 72, 68, 67, 68, 68};

namespace {

constexpr int ESC = 27;



// Collects the sequences of one printer type by slot number, in whatever order they are given, and
// lets Build flatten them. Row 0 stays empty so that slot numbers index directly. A slot holds up
// to 40 values.
struct TypeTable {
    PrinterCommands cells{};
    int used = 0;
    std::array<std::array<int, 40>, kPrinterSlotCount + 1> seq{};
    std::array<int, kPrinterSlotCount + 1> len{};

    // Appends to the slot, so repeated calls for one slot join into a single sequence. Zero is an
    // ordinary value here, since the end mark is -1.
    constexpr void Bytes(int slot, std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            seq[slot][len[slot]++] = b;
    }
    constexpr void Text(int slot, std::string_view text, bool esc = true)
    {
        if (esc)
            seq[slot][len[slot]++] = ESC;
        // The cast keeps characters from 128 up positive; as negative numbers they could be taken
        // for the marks -1 and -2.
        for (char c : text)
            seq[slot][len[slot]++] = static_cast<unsigned char>(c);
    }
    // An empty slot still gets its -1, so slot n is found by passing n - 1 end marks. NoCodes
    // starts 10 -1 13 -1 12 -1 9 -1 15 -1 18 -1, then -1 -1 for the empty slots 7 and 8, then 27
    // 'G' -1. The marks take 49 of the 300 places, which leaves 251 for the sequences of a type.
    constexpr PrinterCommands Build() const
    {
        PrinterCommands out{};
        int n = 0;
        for (int slot = 1; slot <= kPrinterSlotCount; ++slot) {
            for (int i = 0; i < len[slot]; ++i)
                out[n++] = seq[slot][i];
            out[n++] = -1;
        }
        out[n++] = -2;
        while (n < 300)
            out[n++] = 0;
        return out;
    }
};

// Line feed, carriage return, form feed and tab of the five byte printers.
constexpr void Basics(TypeTable& t)
{
    t.Bytes(SLOT_LF, {10});
    t.Bytes(SLOT_CR, {13});
    t.Bytes(SLOT_FF, {12});
    t.Bytes(SLOT_TAB, {9});
}

// The dot-matrix and ink-jet types share all but bold, underline and the initialisation.
constexpr TypeTable EpsonLike(bool canon)
{
    TypeTable t;
    Basics(t);
    t.Bytes(SLOT_SMALL_ON, {15});
    t.Bytes(SLOT_SMALL_OFF, {18});
    t.Bytes(SLOT_NLQ_ON, {ESC, 'x', 1});
    t.Bytes(SLOT_NLQ_OFF, {ESC, 'x', 0});
    t.Bytes(SLOT_BOLD_ON, {ESC, canon ? 'E' : 'G'});
    t.Bytes(SLOT_BOLD_OFF, {ESC, canon ? 'F' : 'H'});
    // The Canon form sends the digit characters '1' and '0' (49 and 48), the Epson form the plain
    // values 1 and 0.
    t.Bytes(SLOT_UNDERLINE_ON, {ESC, '-', canon ? '1' : 1});
    t.Bytes(SLOT_UNDERLINE_OFF, {ESC, '-', canon ? '0' : 0});
    t.Bytes(SLOT_DOUBLE_ON, {14});
    t.Bytes(SLOT_DOUBLE_OFF, {20});
    t.Bytes(SLOT_PICA, {ESC, 'P'});
    t.Bytes(SLOT_ELITE, {ESC, 'M'});
    t.Bytes(SLOT_CHARSET_US, {ESC, 'R', 0});
    t.Bytes(SLOT_CHARSET_GERMAN, {ESC, 'R', 2});
    // For the Canon type the slot stays empty, so its table has no reset sequence.
    if (!canon)
        t.Bytes(SLOT_INIT, {ESC, '@'});
    // These two hold only the start of the command. ESC/P expects a parameter byte after each,
    // which the sender has to add.
    t.Bytes(SLOT_PAGE_LENGTH, {ESC, 'C'});
    t.Bytes(SLOT_LEFT_MARGIN, {ESC, 'l'});
    return t;
}

constexpr TypeTable NoCodes()
{
    // Type 0 is not quite without codes: besides the basic controls it has small print and bold.
    // Its other slots are empty.
    TypeTable t;
    Basics(t);
    t.Bytes(SLOT_SMALL_ON, {15});
    t.Bytes(SLOT_SMALL_OFF, {18});
    t.Bytes(SLOT_BOLD_ON, {ESC, 'G'});
    t.Bytes(SLOT_BOLD_OFF, {ESC, 'H'});
    return t;
}

constexpr TypeTable LaserJet()
{
    TypeTable t;
    Basics(t);
    t.Text(SLOT_SMALL_ON, "(s16.7H");
    t.Text(SLOT_SMALL_OFF, "(s10H");
    t.Text(SLOT_BOLD_ON, "(s1B");
    t.Text(SLOT_BOLD_OFF, "(s0B");
    t.Text(SLOT_UNDERLINE_ON, "&d0D");
    t.Text(SLOT_UNDERLINE_OFF, "&d@");
    t.Text(SLOT_DOUBLE_ON, "(s1p14V");
    t.Text(SLOT_DOUBLE_OFF, "(s0p12V");
    // The LaserJet table is the only one that fills this slot.
    t.Text(SLOT_HP_DOUBLE_ON, "(s08H");
    t.Text(SLOT_PICA, "(s10H");
    t.Text(SLOT_ELITE, "(s12H");
    // Five calls build one sequence of 19 values. The PCL reset, ESC E, must stay first, as it
    // would undo the settings that follow it.
    t.Text(SLOT_INIT, "E");
    t.Text(SLOT_INIT, "(11U");
    t.Text(SLOT_INIT, "&k0G");
    t.Text(SLOT_INIT, "(s3T");
    t.Text(SLOT_INIT, "9");
    // The number 78 is part of the sequence, unlike the bare ESC C of the Epson types, so no
    // parameter may follow.
    t.Text(SLOT_PAGE_LENGTH, "&l78F");
    t.Text(SLOT_LEFT_MARGIN, "&a01L");
    return t;
}

constexpr TypeTable CanonLbp()
{
    TypeTable t;
    // Character set, page length and left margin have no sequence for this type.
    Basics(t);
    t.Text(SLOT_SMALL_ON, "[?1670 K");
    t.Text(SLOT_SMALL_OFF, "[0 K");
    t.Text(SLOT_BOLD_ON, "[1m");
    t.Text(SLOT_BOLD_OFF, "[0m");
    t.Text(SLOT_UNDERLINE_ON, "[4m");
    t.Text(SLOT_UNDERLINE_OFF, "[24m");
    t.Text(SLOT_DOUBLE_ON, "[100;200 B");
    t.Text(SLOT_DOUBLE_OFF, "[100;100 B");
    t.Text(SLOT_PICA, "[1y");
    t.Text(SLOT_ELITE, "[2y");
    t.Text(SLOT_INIT, ";");
    return t;
}

constexpr TypeTable Rtf()
{
    // Control words instead of escape codes, hence the false for ESC. The space at the end closes
    // the word and is not printed; without it the next text would run into the word, as in
    // \bTotal. Sizes count half points: \fs16 is 8 points, \fs20 is 10, \fs32 is 16. Line feed and
    // carriage return stay empty.
    TypeTable t;
    t.Text(SLOT_FF, "\\page ", false);
    t.Text(SLOT_TAB, "\\tab ", false);
    t.Text(SLOT_SMALL_ON, "\\fs16 ", false);
    t.Text(SLOT_SMALL_OFF, "\\fs20 ", false);
    t.Text(SLOT_BOLD_ON, "\\b ", false);
    t.Text(SLOT_BOLD_OFF, "\\b0 ", false);
    t.Text(SLOT_UNDERLINE_ON, "\\ul ", false);
    t.Text(SLOT_UNDERLINE_OFF, "\\ul0 ", false);
    t.Text(SLOT_DOUBLE_ON, "\\b \\fs32 ", false);
    // Also ends bold that was switched on before the large print.
    t.Text(SLOT_DOUBLE_OFF, "\\b0 \\fs20 ", false);
    t.Text(SLOT_ELITE, "\\fs20 ", false);
    return t;
}

} // namespace

// Built at compile time, so the tables stand before any static object of the program runs.
constinit const std::array<PrinterCommands, kPrinterTypeCount> PrinterCommandTable = {
    NoCodes().Build(), EpsonLike(false).Build(), EpsonLike(true).Build(),
    LaserJet().Build(), CanonLbp().Build(),       Rtf().Build(),
};

// The position is the number kept in m_nPceModel and handed to SelectPrinter, so entries must not
// move; kPceModelZebra relies on position 20.
const LPCWSTR PrinterCEModelNames[kPceModelCount + 1] = {
    L"Canon BubbleJet (360 dpi)",
    L"Citizen PD-04",
    L"Citizen PN60i",
    L"Epson ESC/P 2",
    L"Epson Stylus",
    L"HP PCL",
    L"Pentax PocketJet 200",
    L"Pentax PocketJet II",
    L"Seiko DPU-3445",
    L"Generic Epson 180DPI",
    L"Generic Epson 360DPI",
    L"Generic Epson 203DPI",
    L"Extech 2\" Thermal",
    L"Extech 3\" Thermal",
    L"O'Neil MicroFlash Thermal",
    L"DymoCoStar label printers",
    L"Seiko LabelWriter printers",
    L"Extech 4\" Thermal",
    L"SiPix A6 printer",
    L"Citizen 203DPI printers",
    L"Zebra QL, Cameo and Encore",
    L"Brother MPrint",
    L"Canon BubbleJet 300 dpi",
    L"Citizen PD-22",
    L"",
    L"IPC PP-50",
    L"Citizen CMP-10",
    L"OMNIPrint 6240 and 6400",
    L"Seiko MPU-L465",
    L"CUSTOM s'print",
    L"Fujitsu FTP-628WSL110",
    L"Epson TM-P60",
    L"Intermec PB/PW/68/78 Thermal",
    L"Able Systems Ap1300",
    L"Axiohm A631",
    nullptr,
};

// The position is the value of m_nPcePort, not a COM number: Com3 stands at 4 and Com7 at 13.
const LPCWSTR PrinterCEPortNames[kPcePortCount + 1] = {
    L"Com1: serial port",
    L"Com2: serial port",
    L"LPT: parallel port",
    L"IR Infrared port",
    L"Com3: serial port",
    L"Com4: serial port",
    L"Com5: serial port",
    L"Com6: serial port",
    L"Print to file",
    L"Network: PC with shared printer",
    L"Network: IP printer",
    L"Bluetooth: Socket PNC",
    L"Bluetooth: Anycom",
    L"Com7: serial port ",
    L"Com8: serial port ",
    L"Bluetooth: HP iPAQ",
    L"Bluetooth: WIDCOMM, Belkin",
    L"Com9: serial port",
    L"Bluetooth: Quick",
    nullptr,
};
