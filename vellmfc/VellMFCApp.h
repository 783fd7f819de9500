#pragma once
// The application base of every application of the system: the one active screen and
// the switching between screens, the task bar, the runtime install at construction,
// and the printer settings that the printer engine uses.
#include "VellPrinter.h"
#include "afxwin.h"
#include "winbase.h"

#include <memory>
#include <thread>

class CVellBaseDlg;
namespace platform {
class PagePrinter;
}

class CVellMFCApp : public CWinApp {
    DECLARE_DYNAMIC(CVellMFCApp)
public:
    CVellMFCApp();
    ~CVellMFCApp() override;

    // The runtime install (InstallRuntime) begins on a thread of its own.
    void StartBesideWindowSystem() override;
    // Waits for the runtime install, or runs it here when it has not begun; then it is done
    // (once per application object). InitInstance calls it.
    void FinishInstallingRuntime();
    // Waits for a runtime install that has begun (a start that ends early).
    void WaitForRuntimeInstall();
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Shows the new screen (remembering the active one as its previous screen) and then
    // hides the old one; NULL ends the application (WM_CLOSE to the main window).
    // Switching to the screen that is already active changes nothing. FALSE when the
    // application refused the new screen (BeforeSwitch); the active one stays.
    BOOL SwitchToDialog(CVellBaseDlg* pNewDlg, BOOL bDestroyOld);
    // Asked before another screen is shown; FALSE keeps the active screen. The base
    // accepts every screen.
    virtual BOOL BeforeSwitch(CVellBaseDlg* pNewDlg);
    CVellBaseDlg* GetActiveDlg() const { return m_pActiveDlg; }
    void SetActiveDlg(CVellBaseDlg* pDlg) { m_pActiveDlg = pDlg; }

    // ---- printer engine (VellPrinter.cpp; ports and component: VellPrinterPorts.cpp) ----
    // A job is Init_Printer, the operations below, Close_Printer. The first write that
    // fails fails the job: nothing more is written and Close_Printer returns FALSE.
    // Type 0..5 (a higher type is refused), page length (0: the type's), document name
    // (the file port's "\<name>.rtf", the component's "\<name>.pdf"), baud rate.
    BOOL Init_Printer(BYTE nType, BYTE nPageLines, CString strDocName, int nBaud);
    BOOL Init_Printer_FieldSoftware(CString strFontName, int nFontSize);
    BOOL InitPrinterCE();
    BOOL Close_Printer();
    // Sends a job collected for the infrared port (6).
    BOOL PrintOut(CString& strJob);

    void Print_Chars(const wchar_t* chars, unsigned long count);
    void Print_String(CString text);
    void Print_Bold(CString text);
    void Print_DWORD(unsigned long value);
    virtual void Print_FF();
    virtual void Print_LF();
    virtual void MyInfo() {}
    void Print_Tab();
    // count values follow, the last of them 0.
    void SetTabs(BYTE count, ...);
    void Set_Bold(BOOL on);
    void Set_UnderLine(BOOL on);
    void Set_Double(BOOL on);
    void Set_Small(BOOL on);
    void Set_NLQ(BOOL on);
    void Set_NLQ_Font(int) {}
    void Align_Right() {}
    void Align_Left() {}
    void Align_Center() {}
    void Set_Elite();
    void Set_Pica();
    void Set_LeftSide(int margin);
    void Set_Mode(int mode);
    BYTE Get_Line() const;
    WORD Get_Page() const;
    BYTE Get_LFToEnd() const;
    BYTE Get_PageLength() const;
    // TRUE once a write of the running job failed (the job prints nothing more).
    BOOL PrintFailed() const { return m_bPrintFailed; }

    // The runtime files and COM registration, written at the start (public so that a test
    // can run it again against another device folder).
    void InstallRuntime();

    DWORD m_nLCID = 0;
    HANDLE m_hPort = nullptr;
    BYTE m_nPrinterType = 1;
    BYTE m_nPort = 1;
    CString m_strFileName;
    BYTE m_bInfoAfterFF = 0;
    BOOL m_bPrinterCE = FALSE;
    BYTE m_nPceModel = 22;
    BYTE m_nPcePort = 3;
    BYTE m_bPceInfoAfterFF = 0;
    BYTE m_nPceLines = 72;
    BOOL m_bBigLine = FALSE;
    CString m_strJob;
    BOOL m_bNoFF = FALSE;
    BOOL m_bElite = FALSE;
    BOOL m_bInCode = FALSE;
    CVellBaseDlg* m_pActiveDlg = nullptr;

protected:
    void Copy_Settings(int nType);
    void Output_Code(int nSlot);
    void Output(BYTE b);

private:
    BOOL OpenEnginePort(int nBaud);
    void CloseEnginePort();
    BOOL WritePrinterPort(BYTE b);
    void WriteEngineByte(BYTE b);
    void WriteCodeText(const char* text);
    void SendInitialisation();
    void PceText(const CString& text);
    void InfraredMessage(const CString& text);
    BOOL m_bPrintFailed = FALSE;
    BYTE m_nJobPort = 0; // the port setting as the job found it
    std::thread m_install;
    bool m_bRuntimeInstalled = false;
};

// The runtime files copied at the start: source in "\MyDevice\Tallyroot\", destination.
struct RuntimeInstallEntry {
    LPCTSTR source;
    LPCTSTR destination;
};
extern const RuntimeInstallEntry RuntimeInstallList[13];
