// Ports of the printer engine (serial ports, the infrared printer, the RTF print file)
// and the printing component: Init_Printer, Close_Printer, PrintOut, InitPrinterCE.
#include "VellMFCApp.h"
#include "VellPrinterState.h"

#include "CCeSocket.h"
#include "DeviceFiles.h"
#include "PlatformSleep.h"
#include "Registry.h"
#include "VellBaseDlg.h"

#include <string>

using vellprint::Engine;

namespace vellprint {

// Leaves two groups open, the document and the text group that begins with {\f0, so that
// everything printed afterwards falls inside them; kRtfEnd with its two braces closes both.
// Changing the nesting here means changing kRtfEnd too.
const char kRtfHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252 \\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0\\fprq1 Courier New;}}"
    "{\\info{\\title Ausdruck Tallyroot}{\\author VELLA}{\\operator VELLA}{\\*\\company VELLA GmbH}}"
    "\\margl500\\margr400\\margt400\\margb400{\\f0";

} // namespace vellprint

namespace {

constexpr int kIrdaTries = 6;
constexpr int kIrdaPiece = 64;
constexpr DWORD kIrdaConnectMs = 2000;

// The message of an infrared printer that does not answer, by printer type.
LPCWSTR NotFoundText(int type)
{
    // The numbers are the PRINTER_ values; type 0 and the RTF type have no device text of their
    // own and take the default.
    switch (type) {
    case 1: return L"Epson LX-30 Drucker nicht gefunden !";
    case 2: return L"Canon BJC85 Drucker nicht gefunden !";
    case 3: return L"LaserJet Drucker nicht gefunden !";
    case 4: return L"Canon LBP-4 Drucker nicht gefunden !";
    default: return L"No devices found";
    }
}

// "host:port" (an IPv6 host in brackets); false when malformed.
bool SplitAddress(const CString& address, CString& host, UINT& port)
{
    // The last colon is the separator, since an IPv6 host has colons of its own: "[a:b]:9100"
    // gives the host a:b and the port 9100. A missing colon (-1) and an empty host (0) both fail
    // here.
    int colon = address.ReverseFind(L':');
    if (colon <= 0)
        return false;
    host = address.Left(colon);
    if (host.GetLength() >= 2 && host[0] == L'[' && host[host.GetLength() - 1] == L']')
        host = host.Mid(1, host.GetLength() - 2);
    CString digits = address.Mid(colon + 1);
    // This check keeps std::stoul from throwing: it sees one to five digits, at most 99999, and
    // the range test below turns down what lies above 65535.
    if (digits.IsEmpty() || digits.GetLength() > 5 || digits.SpanIncluding(L"0123456789") != digits)
        return false;
    port = UINT(std::stoul(digits.str()));
    return port > 0 && port < 65536 && !host.IsEmpty();
}

DWORD WriteTimeoutMs()
{
    // Set before the read, so that 30 seconds stand when the read stores nothing.
    DWORD ms = 30000;
    platform::RegReadDword(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"WriteTimeoutMs", ms);
    return ms;
}

} // namespace

// ---- job start and end -------------------------------------------------------------------

BOOL CVellMFCApp::Init_Printer(BYTE nType, BYTE nPageLines, CString strDocName, int nBaud)
{
    auto& e = Engine();
    // A job that was never closed gives its port, file or document up first, so that
    // the exclusive port opens again.
    if (e.filePort) {
        e.file.Close(false);
        e.filePort = false;
    }
    if (m_hPort && m_hPort != INVALID_HANDLE_VALUE)
        CloseHandle(m_hPort);
    m_hPort = nullptr;
    e.component.reset();
    e.line = 1;
    e.page = 1;
    m_bBigLine = FALSE;
    m_bInCode = FALSE;
    m_bPrintFailed = FALSE;
    m_strFileName = strDocName;

    // The component path ignores nType, nPageLines and nBaud: model, port and page length come
    // from the m_nPce settings. InitPrinterCE creates a new component here, because the old one
    // was given up above.
    if (m_bPrinterCE) {
        if (!InitPrinterCE())
            return FALSE;
        // Model 20 prints in 7 and 10 points; for this job only.
        bool zebra = m_nPceModel == kPceModelZebra;
        e.pceNormalSize = zebra ? 7 : 10;
        e.pceLargeSize = zebra ? 10 : 16;
        e.component->SelectPrinter(m_nPceModel, m_nPcePort);
        e.component->SetOutputFile(L"\\" + platform::SafeFileName(strDocName, platform::NamePart::Stem) + L".pdf");
        e.component->SetFontName(L"Courier New");
        e.component->SetFontSize(e.pceNormalSize);
        e.pceTabIndex = 0;
        e.pageLength = m_nPceLines;
        return TRUE;
    }

    // A type beyond the tables (a bad profile or settings file) prints nothing.
    if (nType >= kPrinterTypeCount)
        return FALSE;
    m_nPrinterType = nType;
    // Keeps the user's setting, since m_nPort is renumbered for the job. The order of the two
    // steps matters: 8 becomes 9 first, then 3 becomes 8. The other way round a setting of 3 would
    // run on to 9 and open COM7 instead of COM8.
    m_nJobPort = m_nPort;
    if (m_nPort == 8)
        m_nPort = 9;
    if (m_nPort == 3)
        m_nPort = 8;
    if (!OpenEnginePort(nBaud)) {
        m_nPort = m_nJobPort;
        return FALSE;
    }
    Copy_Settings(nType);
    // A page length of 0 keeps the one that stands after Copy_Settings, so this has to follow that
    // call.
    if (nPageLines)
        e.pageLength = nPageLines;
    SendInitialisation();
    // The initialisation is the first output of the job, so a dead port shows here. With
    // m_bPrintFailed set, CloseEnginePort closes a serial port without trying to flush it.
    if (m_bPrintFailed) {
        CloseEnginePort();
        m_nPort = m_nJobPort;
        return FALSE;
    }
    return TRUE;
}

BOOL CVellMFCApp::Init_Printer_FieldSoftware(CString strFontName, int nFontSize)
{
    // A component that already exists is used further, with only its font changed; model, port and
    // output file are not chosen here.
    if (!InitPrinterCE())
        return FALSE;
    Engine().component->SetFontName(strFontName);
    Engine().component->SetFontSize(nFontSize);
    return TRUE;
}

BOOL CVellMFCApp::Close_Printer()
{
    auto& e = Engine();
    if (m_bPrinterCE) {
        BOOL ok = e.component && e.component->EndDoc();
        e.component.reset();
        return ok;
    }
    m_nPort = m_nJobPort;
    // The closing braces must go out while the port or print file is still open, so they come
    // before CloseEnginePort.
    if (m_nPrinterType == PRINTER_RTF)
        WriteCodeText(vellprint::kRtfEnd);
    if (m_nPort == 6) {
        // Port 6 only collects the job in m_strJob; the whole text is sent here in one go. A
        // failed job is dropped unsent, and the buffer is emptied either way.
        BOOL ok = !m_bPrintFailed && PrintOut(m_strJob);
        m_strJob.Empty();
        return ok;
    }
    // Read first, because CloseEnginePort clears the flag. That call can also set m_bPrintFailed
    // when the last bytes do not go out, so the result is judged only after it.
    bool filePort = e.filePort;
    CloseEnginePort();
    if (!filePort)
        return !m_bPrintFailed;
    // The print file goes under the document's name only when the whole job was written,
    // so a failed job leaves an earlier file of that name as it was.
    CString target = L"\\" + platform::SafeFileName(m_strFileName, platform::NamePart::Stem) + L".rtf";
    BOOL ok = !m_bPrintFailed && CopyFileW(vellprint::kTempRtf, target, FALSE);
    DeleteFileW(vellprint::kTempRtf);
    return ok;
}

// ---- the printing component --------------------------------------------------------------

BOOL CVellMFCApp::InitPrinterCE()
{
    auto& e = Engine();
    if (e.component)
        return TRUE;
    e.component = platform::CreatePagePrinter();
    if (!e.component) {
        MessageBoxW(nullptr, L"Failed to init PrinterCE", L"Init Failed...", MB_OK);
        return FALSE;
    }
    if (e.component->Version() < platform::PagePrinter::kVersion) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        MessageBoxW(nullptr,
                    L"Early version of PrinterCE found. Please install the latest version of the printing "
                    L"component from your WDL_CE supplier.",
                    L"Error - Cannot continue", MB_OK);
        // Without this, the next call would find a component and return TRUE for the version just
        // turned down.
        e.component.reset();
        return FALSE;
    }
    e.component->Setup(2);
    return TRUE;
}

// ---- the infrared printer ------------------------------------------------------------------

void CVellMFCApp::InfraredMessage(const CString& text)
{
    CVellBaseDlg* active = GetActiveDlg();
    MessageBoxW(active ? active->m_hWnd : nullptr, text, L"Fehler", MB_OK);
    if (active)
        active->ShowFullScreen();
}

// The infrared printer is the TCP address "host:port" of HKLM\Platform\Ports "IrDA".
BOOL CVellMFCApp::PrintOut(CString& strJob)
{
    // Each character is cut to its low byte, and 127 goes out as a zero byte, so the value 127
    // itself cannot be sent this way.
    std::string bytes;
    bytes.reserve(size_t(strJob.GetLength()));
    for (wchar_t c : strJob.str())
        bytes += char(BYTE(c) == 127 ? 0 : BYTE(c));

    CString address, host;
    UINT port = 0;
    bool configured = platform::RegReadString(HKEY_LOCAL_MACHINE, L"Platform\\Ports", L"IrDA", address) &&
                      SplitAddress(address, host, port);
    CCeSocket socket;
    socket.SetConnectTimeout(kIrdaConnectMs);
    socket.SetSendTimeout(WriteTimeoutMs());
    bool connected = false;
    // A missing or malformed address skips the loop and leads straight to the message, without
    // waiting. Each try takes a fresh socket, as the failed one was closed; a socket that cannot
    // be created ends the job at once.
    for (int i = 0; configured && i < kIrdaTries && !connected; ++i) {
        if (!socket.Create()) {
            InfraredMessage(CString::Formatted(L"socket failed %d", WSAGetLastError()));
            return FALSE;
        }
        connected = socket.Connect(host, port);
        if (!connected) {
            socket.Close();
            platform::Sleep(100);
        }
    }
    if (!connected) {
        InfraredMessage(NotFoundText(m_nPrinterType));
        return FALSE;
    }
    for (size_t at = 0; at < bytes.size(); at += kIrdaPiece) {
        int n = int(std::min<size_t>(kIrdaPiece, bytes.size() - at));
        // A partly sent piece counts as a failure too; nothing is sent again.
        if (socket.Send(bytes.data() + at, n) != n) {
            // Read before Close, which may change the last error.
            int error = WSAGetLastError();
            socket.Close();
            InfraredMessage(CString::Formatted(L"MemPtr send error %d", error));
            return FALSE;
        }
        // Paces the output at 8 ms per byte. A job of 150 bytes goes as 64, 64 and 22 bytes with
        // pauses of 512, 512 and 176 ms; the last pause falls before the socket closes.
        platform::Sleep(DWORD(8 * n));
    }
    socket.Close();
    return TRUE;
}
