// The printing layer of the reports over the printer engine: the page rule with its
// "Strana: " footer, the style calls, the line-print mode of the Zebra label printers
// (ZebraMode) and the RTF copies to the storage card.
#include "PrintLayer.h"

#include "CodePage.h"
#include "DeviceFiles.h"
#include "VellPrinterPort.h"
#include "WdlApp.h"

int WidePrint = 1;
const BYTE PageLinesByType[6] = {68, 72, 68, 67, 68, 62};
CString LinePrintBuffer;

namespace {

constexpr wchar_t kCrLf[] = L"\r\n";
constexpr int kLinePrintBaud = 19200;
// A page break comes when this many lines or fewer are left; the footer stands where
// kFooterLinesLeft are left.
constexpr int kBreakLinesLeft = 8;
constexpr int kFooterLinesLeft = 6;

// Text of a report in line-print mode: a control character would end the line or start
// a command of the printer, so it prints as "?".
CString PlainText(const CString& text)
{
    CString out = text;
    for (int i = 0; i < out.GetLength(); ++i) {
        wchar_t c = out[i];
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            out.SetAt(i, L'?');
    }
    return out;
}

// The serial port of an own-engine port setting as the engine opens it; 0 for the
// infrared printer (6), the print file (7) and settings without a port.
int EngineComPort(int setting)
{
    switch (setting) {
    case 1: case 2: case 4: case 5: return setting;
    case 3: return 8;
    case 8: case 9: return 7;
    default: return 0;
    }
}

// The serial port of a printing-component port ("Com1: serial port" is COM1); 0 for the
// ports that are no serial port.
int ComponentComPort(int pcePort)
{
    if (pcePort < 0 || pcePort >= kPcePortCount)
        return 0;
    LPCWSTR name = PrinterCEPortNames[pcePort];
    if (wcsncmp(name, L"Com", 3) == 0 && name[3] >= L'1' && name[3] <= L'9')
        return name[3] - L'0';
    return 0;
}

} // namespace

BYTE PageLinesOf(int type) { return type >= 0 && type < 6 ? PageLinesByType[type] : 0; }

BOOL HasText(CString text)
{
    for (wchar_t c : text.str())
        if (c != L' ')
            return TRUE;
    return FALSE;
}

CString BlankZero(CString text)
{
    int n = text.GetLength();
    if (n >= 2 && text[n - 2] == L' ' && text[n - 1] == L'0')
        text.SetAt(n - 1, L' ');
    return text;
}

// ---- lines and pages ---------------------------------------------------------------------

void CWdlApp::Print_LF()
{
    if (ZebraMode) {
        LinePrintBuffer += kCrLf;
        SendLinePrintBuffer();
        return;
    }
    if (m_nPrinterType != PRINTER_NOCODES && !m_bNoFF && Get_LFToEnd() <= kBreakLinesLeft) {
        Print_FF();
        return;
    }
    CVellMFCApp::Print_LF();
}

void CWdlApp::Print_FF()
{
    if (ZebraMode || m_nPrinterType == PRINTER_NOCODES)
        return;
    if (!WidePrint) {
        CVellMFCApp::Print_LF();
        return;
    }
    // Empty lines until the footer's line; none when the page has run over already.
    while (Get_Line() < Get_PageLength() && Get_LFToEnd() > kFooterLinesLeft)
        CVellMFCApp::Print_LF();
    PrintText(L"Strana: ");
    CVellMFCApp::Print_DWORD(Get_Page());
    CVellMFCApp::Print_FF();
}

// ---- styles and text -----------------------------------------------------------------------

void CWdlApp::SetDoubleWidth(BOOL on)
{
    if (ZebraMode) {
        LinePrintBuffer += on ? L"! U1 SETLP 7 0 30\r\n! U1 SETSP 2\r\n! U1 SETBOLD 2"
                              : L"! U1 SETBOLD 0\r\n! U1 SETSP 0\r\n! U1 SETLP LUCIDA6P.CPF 0 20";
        Print_LF();
        return;
    }
    Set_Double(on);
}

void CWdlApp::SetBoldMode(BOOL on)
{
    if (!ZebraMode)
        Set_Bold(on);
}

void CWdlApp::SetUnderlineMode(BOOL on)
{
    if (!ZebraMode)
        Set_UnderLine(on);
}

void CWdlApp::PrintText(CString text)
{
    if (ZebraMode)
        LinePrintBuffer += PlainText(text);
    else
        Print_String(text);
}

void CWdlApp::PrintBoldText(CString text)
{
    if (ZebraMode)
        LinePrintBuffer += L"! U1 SETBOLD 2\r\n" + PlainText(text) + L"! U1 SETBOLD 0\r\n";
    else if (m_nPrinterType == PRINTER_NOCODES)
        Print_String(text);
    else
        Print_Bold(text);
}

// ---- job -------------------------------------------------------------------------------------

BOOL CWdlApp::OpenPrinter(BYTE type, BYTE lines, CString docName)
{
    if (ZebraMode)
        return OpenLinePrint();
    if (m_bPrinterCE && m_nPceModel == kPceModelZebra)
        SendZebraPreamble();
    BOOL ok = Init_Printer(type, lines, docName, 9600);
    if (!ok && !m_bPrinterCE)
        ShowWarning(L"Chyba!");
    return ok;
}

BOOL CWdlApp::ClosePrinter(CString docName)
{
    if (ZebraMode)
        return CloseLinePrint();
    bool printFile = !m_bPrinterCE && m_nPrinterType == PRINTER_RTF && m_nPort == 7;
    BOOL ok = Close_Printer();
    if (!ok) {
        ShowWarning(L"Chyba!");
        return FALSE;
    }
    if (printFile) {
        // Copies of this job's print file; a card that is missing takes no copy.
        CString name = platform::SafeFileName(docName, platform::NamePart::Stem) + L".rtf";
        CopyFileW(L"\\" + name, L"\\Storage Card\\" + name, FALSE);
        CopyFileW(L"\\" + name, L"\\Speicherkarte\\" + name, FALSE);
    }
    return TRUE;
}

// ---- line-print mode -------------------------------------------------------------------------

BOOL CWdlApp::OpenLinePrint()
{
    // The printer type reads EPSON LX-300 for this job only.
    m_nLinePrintSavedType = m_nPrinterType;
    m_nPrinterType = PRINTER_EPSON_LX300;
    m_bLinePrintFailed = FALSE;
    LinePrintBuffer.Empty();
    int com = EngineComPort(m_nPort);
    HANDLE port = com ? vellprint::OpenSerialPrinter(com, kLinePrintBaud, false) : INVALID_HANDLE_VALUE;
    if (port == INVALID_HANDLE_VALUE) {
        m_nPrinterType = m_nLinePrintSavedType;
        ShowWarning(L"Chyba!");
        return FALSE;
    }
    m_hPort = port;
    LinePrintBuffer = L"! U1 setvar \"device.languages\" \"zpl\"";
    Print_LF();
    SendLinePrintFile(L"\\WDL_CE\\TREVAN01.PCX");
    SendLinePrintFile(L"\\WDL_CE\\lucida6p.cpf");
    for (LPCWSTR line : {L"! U1 setvar \"device.languages\" \"line_print\"", L"! U1 PAGE-WIDTH 960",
                         L"! U1 BEGIN-PAGE", L"! U1 LMARGIN 30", L"! U1 SETLP LUCIDA6P.CPF 0 20"}) {
        LinePrintBuffer = line;
        Print_LF();
    }
    LinePrintBuffer.Empty();
    m_bNoFF = FALSE;
    if (m_bLinePrintFailed) {
        CloseHandle(m_hPort);
        m_hPort = nullptr;
        m_nPrinterType = m_nLinePrintSavedType;
        ShowWarning(L"Chyba!");
        return FALSE;
    }
    return TRUE;
}

BOOL CWdlApp::CloseLinePrint()
{
    LinePrintBuffer += L"! U1 END-PAGE";
    for (int i = 0; i < 5; ++i)
        Print_LF();
    BOOL ok = !m_bLinePrintFailed;
    if (ok)
        ok = vellprint::ClosePrinterPort(m_hPort);
    else
        CloseHandle(m_hPort);
    m_hPort = nullptr;
    m_nPrinterType = m_nLinePrintSavedType;
    if (!ok)
        ShowWarning(L"Chyba!");
    return ok;
}

// Sends the collected line as 8-bit text in the code page of the printers; after a
// failed write the job sends nothing more.
void CWdlApp::SendLinePrintBuffer()
{
    if (!m_bLinePrintFailed) {
        std::string bytes = platform::ToCodePage(LinePrintBuffer);
        if (!vellprint::WritePrinterBytes(m_hPort, bytes.data(), DWORD(bytes.size())))
            m_bLinePrintFailed = TRUE;
    }
    LinePrintBuffer.Empty();
}

// Sends a file of the device unchanged; a file that cannot be read is not sent.
void CWdlApp::SendLinePrintFile(LPCWSTR devicePath)
{
    if (m_bLinePrintFailed || platform::FileSize(devicePath) < 0)
        return;
    platform::DeviceFile file(devicePath, "rb");
    if (!file.IsOpen())
        return;
    std::string bytes;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, n);
    if (std::ferror(file.get()))
        return;
    if (!vellprint::WritePrinterBytes(m_hPort, bytes.data(), DWORD(bytes.size())))
        m_bLinePrintFailed = TRUE;
}

// Puts a Zebra printer of the printing component into line_print mode before the
// component opens it: one line on the component's serial port.
void CWdlApp::SendZebraPreamble()
{
    int com = ComponentComPort(m_nPcePort);
    if (!com)
        return;
    HANDLE port = vellprint::OpenSerialPrinter(com, kLinePrintBaud, false);
    if (port == INVALID_HANDLE_VALUE)
        return;
    static const char preamble[] = "! U1 setvar \"device.languages\" \"line_print\"\r\n";
    if (vellprint::WritePrinterBytes(port, preamble, DWORD(sizeof preamble - 1)))
        vellprint::ClosePrinterPort(port);
    else
        CloseHandle(port);
}
