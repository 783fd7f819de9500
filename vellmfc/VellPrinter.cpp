// The printer engine: command tables, character translation, line and page counting and
// the printing operations of CVellMFCApp, for the own engine and the printing component.
#include "VellMFCApp.h"
#include "VellPrinterState.h"

#include "CodePage.h"
#include "PlatformSleep.h"
#include "Utf8.h"

#include <cstdarg>

namespace vellprint {

// Turns print calls into the bytes a printer type expects, or into calls on the page component
// while m_bPrinterCE is set. Text runs from Print_String through Print_Chars, which translates it
// with TextBytes unless m_bInCode marks it as raw codes, to WriteEngineByte, which adds it to the
// infrared job or writes it to the port. Commands are cut from the current table by Output_Code
// and take the same way. The first failed write sets m_bPrintFailed, which stops further bytes.
// The table, tabs and counters live in this one process-wide state, so Copy_Settings must have
// chosen a table before commands are sent.
EngineState& Engine()
{
    static EngineState state;
    return state;
}

} // namespace vellprint

using vellprint::Engine;

namespace {

// Sets m_bInCode for a scope and puts back what it was.
class InCode {
public:
    // Scopes nest: SetTabs holds one while each Output opens another. Restoring the old value
    // instead of FALSE keeps the outer one in force.
    explicit InCode(BOOL& flag) : m_flag(flag), m_old(flag) { m_flag = TRUE; }
    ~InCode() { m_flag = m_old; }

private:
    BOOL& m_flag;
    BOOL m_old;
};

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0); }

// The German letters that the byte printers receive in their national sets: type 3 in
// code page 437, the others in the German 7-bit set.
int NationalLetter(wchar_t c, int type)
{
    // The three arrays run in parallel, so a letter added to one needs an entry at the same index
    // in the others. "ß" at index 3 gives 225 for the LaserJet and '~' otherwise.
    static const wchar_t letters[] = L"ÄÖÜßäöü";
    static const int pc437[] = {142, 153, 154, 225, 132, 148, 129};
    static const int german[] = {'[', '\\', ']', '~', '{', '|', '}'};
    for (int i = 0; letters[i]; ++i)
        if (letters[i] == c)
            return type == PRINTER_HP_LASERJET ? pc437[i] : german[i];
    return -1;
}

// One character of text as the bytes the printer type receives.
std::string TextBytes(wchar_t c, int type, UINT codePage)
{
    // CR, LF, FF or ESC in a text would be commands to the printer; what is no character
    // (each byte of a text stored as no valid UTF-8) prints as "?", as the code page writes it.
    if (IsControl(c) || platform::IsNoCharacter(c))
        return "?";
    if (type == PRINTER_RTF) {
        if (c == L'\\' || c == L'{' || c == L'}')
            return std::string("\\") + char(c);
        if (c < 0x80)
            return std::string(1, char(c));
        std::string out;
        auto unit = [&out](unsigned u) { out += "\\u" + std::to_string(int(int16_t(uint16_t(u)))) + "?"; };
        unsigned v = unsigned(c);
        // Characters above 0xFFFF need a surrogate pair. For 0x1F600 the rest is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        if (v > 0xFFFF) {
            v -= 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(v);
        }
        return out;
    }
    int national = NationalLetter(c, type);
    if (national >= 0)
        return std::string(1, char(national));
    if (c < 0x80)
        return std::string(1, char(c));
    return platform::ToCodePage(CString(c), codePage);
}

// Read once per job by SendInitialisation, so a changed code page takes effect with the next job.
UINT g_codePage = platform::kDefaultCodePage;

} // namespace

// ---- tables and raw output -----------------------------------------------------------

void CVellMFCApp::Copy_Settings(int nType)
{
    if (nType < 0 || nType >= kPrinterTypeCount)
        return;
    Engine().table = PrinterCommandTable[size_t(nType)];
    Engine().pageLength = PrinterPageLines[nType];
}

void CVellMFCApp::Output_Code(int nSlot)
{
    // A table is a run of codes in which -1 closes a slot and -2 ends the table. With 27, 69, -1,
    // 27, 70, -1, -2, slot 2 skips to index 3 and sends 27, 70. An empty or absent slot sends
    // nothing.
    const PrinterCommands& t = Engine().table;
    size_t i = 0;
    for (int slot = 1; slot < nSlot && i < t.size() && t[i] != -2; ++i)
        if (t[i] == -1)
            ++slot;
    wchar_t codes[100];
    unsigned long n = 0;
    for (; i < t.size() && t[i] >= 0 && n < 100; ++i)
        codes[n++] = wchar_t(t[i]);
    // Without the code flag TextBytes would turn ESC and other control codes into "?".
    InCode code(m_bInCode);
    if (n)
        Print_Chars(codes, n);
}

void CVellMFCApp::Output(BYTE b)
{
    wchar_t c = b;
    InCode code(m_bInCode);
    Print_Chars(&c, 1);
}

void CVellMFCApp::Print_Chars(const wchar_t* chars, unsigned long count)
{
    for (unsigned long i = 0; i < count && !m_bPrintFailed; ++i) {
        wchar_t c = chars[i];
        if (m_bInCode) {
            WriteEngineByte(BYTE(c & 0xFF));
            continue;
        }
        // "@", "[" and "]" print as themselves in the US set; the translated letters
        // keep their German meaning.
        if (m_nPrinterType == PRINTER_EPSON_LX300 && (c == L'@' || c == L'[' || c == L']')) {
            // Set_Mode sends its codes with m_bInCode set, so the nested Print_Chars does not come
            // back to this branch. The German set must return afterwards, or the next "Ä", sent as
            // '[', would print as a bracket.
            Set_Mode(0);
            WriteEngineByte(BYTE(c));
            Set_Mode(2);
            continue;
        }
        for (char b : TextBytes(c, m_nPrinterType, g_codePage))
            WriteEngineByte(BYTE(b));
    }
}

// Writes one byte to the job: collected for the infrared port, else to the port or file.
void CVellMFCApp::WriteEngineByte(BYTE b)
{
    if (m_bPrintFailed || m_bPrinterCE)
        return;
    // Nothing is transmitted here; the bytes gather as characters in m_strJob until PrintOut gets
    // them.
    if (m_nPort == 6) {
        m_strJob += wchar_t(b);
        return;
    }
    if (b == 127)
        b = 0;
    if (m_nPort == 1 || m_nPort == 2 || m_nPort == 4 || m_nPort == 5)
        platform::Sleep(1);
    if (!WritePrinterPort(b))
        m_bPrintFailed = TRUE;
}

// Writes RTF structure (braces, control words) as commands, never escaped as text.
void CVellMFCApp::WriteCodeText(const char* text)
{
    InCode code(m_bInCode);
    for (; *text && !m_bPrintFailed; ++text)
        WriteEngineByte(BYTE(*text));
}

// ---- text ------------------------------------------------------------------------------

void CVellMFCApp::Print_String(CString text)
{
    if (m_bPrinterCE) {
        PceText(text);
        return;
    }
    Print_Chars(text.c_str(), (unsigned long)text.GetLength());
}

void CVellMFCApp::Print_Bold(CString text)
{
    // Bold is off afterwards even if the caller had switched it on before.
    Set_Bold(TRUE);
    Print_String(text);
    Set_Bold(FALSE);
}

void CVellMFCApp::Print_DWORD(unsigned long value) { Print_String(CString::Formatted(L"%lu", value)); }

void CVellMFCApp::PceText(const CString& text)
{
    platform::PagePrinter* pce = Engine().component.get();
    if (!pce)
        return;
    // What is no character prints as "?" in the PDF too.
    CString printable = text;
    for (int i = 0; i < printable.GetLength(); ++i)
        if (platform::IsNoCharacter(printable[i]))
            printable.SetAt(i, L'?');
    // Each character advances X by 115 units whatever its real width, the same grid Print_Tab
    // uses: 10 characters from 0 end at 1150. Y is put back so that the next text continues on
    // this line.
    float x = pce->X(), y = pce->Y();
    pce->PrintText(printable);
    pce->SetX(x + float(text.GetLength()) * 115.0f);
    pce->SetY(y);
    m_bBigLine = pce->FontSize() == Engine().pceLargeSize;
}

// ---- lines, pages, tabs ------------------------------------------------------------------

void CVellMFCApp::Print_LF()
{
    auto& e = Engine();
    if (m_bPrinterCE) {
        if (platform::PagePrinter* pce = e.component.get()) {
            pce->PrintText(CString());
            pce->SetX(0);
            if (m_bBigLine)
                pce->SetY(pce->Y() + 100);
        }
        e.pceTabIndex = 0;
    } else {
        Output_Code(SLOT_LF);
        Output_Code(SLOT_CR);
        e.hpTabIndex = 0;
        if (m_nPrinterType == PRINTER_RTF) {
            // Formatting ends with its RTF group, so the pitch is selected again in the new group
            // and once more after the paragraph break.
            WriteCodeText("}{");
            Set_Elite();
            WriteCodeText("\\par ");
            Set_Elite();
        }
    }
    ++e.line;
}

void CVellMFCApp::Print_FF()
{
    auto& e = Engine();
    if (m_bPrinterCE) {
        if (platform::PagePrinter* pce = e.component.get())
            pce->NewPage();
        e.pceTabIndex = 0;
        if (m_bPceInfoAfterFF == 1 && !m_bNoFF)
            MyInfo();
    } else {
        if (!(m_nPrinterType == PRINTER_RTF && m_bNoFF)) {
            Output_Code(SLOT_FF);
            Output_Code(SLOT_CR);
        }
        e.hpTabIndex = 0;
        if (m_bInfoAfterFF == 1 && !m_bNoFF) {
            // The finished page leaves as one infrared job before MyInfo prints, so its text
            // begins the next job.
            if (m_nPort == 6 && !m_bPrintFailed) {
                if (!PrintOut(m_strJob))
                    m_bPrintFailed = TRUE;
                m_strJob.Empty();
            }
            MyInfo();
        }
    }
    // m_bNoFF holds for one form feed. The counters change after MyInfo, so during it Get_Page
    // still gives the page just ended, and its line feeds are not counted.
    m_bNoFF = FALSE;
    ++e.page;
    e.line = 1;
}

void CVellMFCApp::Print_Tab()
{
    auto& e = Engine();
    if (m_bPrinterCE) {
        // A tab past the stored columns moves nowhere.
        if (e.pceTabIndex < e.pceTabCount && e.component)
            e.component->SetX(float(e.pceTabs[e.pceTabIndex++]) * 115.0f);
        return;
    }
    if (m_nPrinterType == PRINTER_HP_LASERJET) {
        if (e.hpTabIndex >= e.hpTabCount)
            return;
        // The column is padded to three places: 20 gives ESC "&a 20C". Each call uses up one stop;
        // the index returns to the first at a line or form feed.
        CString move = CString::Formatted(L"%c&a%3dC", 27, e.hpTabs[e.hpTabIndex++]);
        InCode code(m_bInCode);
        Print_Chars(move.c_str(), (unsigned long)move.GetLength());
        return;
    }
    Output_Code(SLOT_TAB);
}

void CVellMFCApp::SetTabs(BYTE count, ...)
{
    if (count == 0)
        return;
    int values[256];
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i)
        values[i] = va_arg(args, int);
    va_end(args);

    auto& e = Engine();
    InCode code(m_bInCode);
    // The closing 0 is no column: SetTabs(4, 10, 20, 30, 0) stores three stops. The byte printers
    // below receive all four values, since the 0 ends their ESC D list.
    int columns = count - 1 < vellprint::kMaxTabs ? count - 1 : vellprint::kMaxTabs;
    if (m_bPrinterCE || m_nPrinterType == PRINTER_HP_LASERJET) {
        int* tabs = m_bPrinterCE ? e.pceTabs : e.hpTabs;
        for (int i = 0; i < columns; ++i)
            tabs[i] = values[i];
        (m_bPrinterCE ? e.pceTabCount : e.hpTabCount) = columns;
    } else if (m_nPrinterType == PRINTER_RTF) {
        // The group is closed so that the tab stops apply to the paragraph, where \pard clears the
        // earlier ones. Stops are in twips, 120 to a column, so column 10 becomes \tx1200.
        CString text = L"}\\pard ";
        for (int i = 0; i < count - 1; ++i)
            text = CString::Formatted(L"%s\\tx%d", text.c_str(), values[i] * 120);
        text += L"{";
        WriteCodeText(text.ToUtf8().c_str());
        Set_Elite();
    } else {
        Output(27);
        Output('D');
        for (int i = 0; i < count; ++i)
            Output(BYTE(values[i]));
    }
}

// ---- styles ------------------------------------------------------------------------------

void CVellMFCApp::Set_Bold(BOOL on)
{
    if (m_bPrinterCE) {
        if (Engine().component)
            Engine().component->SetBold(on);
        return;
    }
    Output_Code(on ? SLOT_BOLD_ON : SLOT_BOLD_OFF);
}

void CVellMFCApp::Set_UnderLine(BOOL on)
{
    if (m_bPrinterCE) {
        if (Engine().component)
            Engine().component->SetUnderline(on);
        return;
    }
    Output_Code(on ? SLOT_UNDERLINE_ON : SLOT_UNDERLINE_OFF);
}

void CVellMFCApp::Set_Double(BOOL on)
{
    auto& e = Engine();
    if (m_bPrinterCE) {
        if (e.component) {
            e.component->SetBold(on);
            e.component->SetFontSize(on ? e.pceLargeSize : e.pceNormalSize);
        }
        return;
    }
    if (m_nPrinterType == PRINTER_HP_LASERJET) {
        // Turning double off on this type means selecting the pitch remembered in m_bElite again.
        if (on)
            Output_Code(SLOT_HP_DOUBLE_ON);
        else if (m_bElite)
            Set_Elite();
        else
            Set_Pica();
        return;
    }
    Output_Code(on ? SLOT_DOUBLE_ON : SLOT_DOUBLE_OFF);
}

void CVellMFCApp::Set_Small(BOOL on) { Output_Code(on ? SLOT_SMALL_ON : SLOT_SMALL_OFF); }
void CVellMFCApp::Set_NLQ(BOOL on) { Output_Code(on ? SLOT_NLQ_ON : SLOT_NLQ_OFF); }

void CVellMFCApp::Set_Elite()
{
    // Recorded for the component too, although WriteEngineByte then drops the command bytes.
    m_bElite = TRUE;
    Output_Code(SLOT_ELITE);
}

void CVellMFCApp::Set_Pica()
{
    m_bElite = FALSE;
    if (!m_bPrinterCE)
        Output_Code(SLOT_PICA);
}

void CVellMFCApp::Set_LeftSide(int margin)
{
    // The slot holds just the start of the command; the margin byte must follow directly.
    Output_Code(SLOT_LEFT_MARGIN);
    Output(BYTE(margin));
}

void CVellMFCApp::Set_Mode(int mode)
{
    if (mode == 0)
        Output_Code(SLOT_CHARSET_US);
    else if (mode == 2)
        Output_Code(SLOT_CHARSET_GERMAN);
}

BYTE CVellMFCApp::Get_Line() const { return Engine().line; }
WORD CVellMFCApp::Get_Page() const { return Engine().page; }
BYTE CVellMFCApp::Get_PageLength() const { return Engine().pageLength; }
BYTE CVellMFCApp::Get_LFToEnd() const { return BYTE(Engine().pageLength - Engine().line); }

// ---- job start -----------------------------------------------------------------------------

void CVellMFCApp::SendInitialisation()
{
    int type = m_nPrinterType;
    // Set before the early return, because a printer without codes still gets its text translated.
    g_codePage = platform::CodePage();
    if (type == PRINTER_NOCODES)
        return;
    Output_Code(SLOT_INIT);
    if (type == PRINTER_RTF)
        WriteCodeText(vellprint::kRtfHeader);
    if (type == PRINTER_EPSON_LX300 || type == PRINTER_CANON_BJC) {
        Output_Code(SLOT_PAGE_LENGTH);
        Output(Engine().pageLength);
    }
    // NationalLetter relies on the German set being selected before the first text.
    Set_Mode(2);
    Set_Elite();
    if (type == PRINTER_EPSON_LX300 || type == PRINTER_CANON_BJC)
        Set_LeftSide(1);
    if (type == PRINTER_HP_LASERJET)
        Engine().hpTabIndex = 0;
}
