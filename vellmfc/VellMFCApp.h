#pragma once
// The application base of every application of the system: the one active screen and
// the switching between screens, the task bar, the runtime install at construction,
// and the printer settings that the printer engine uses.
#include "afxwin.h"
#include "winbase.h"

class CVellBaseDlg;

class CVellMFCApp : public CWinApp {
    DECLARE_DYNAMIC(CVellMFCApp)
public:
    CVellMFCApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Shows the new screen (remembering the active one as its previous screen) and then
    // hides the old one; NULL ends the application (WM_CLOSE to the main window).
    // Switching to the screen that is already active changes nothing. Always TRUE.
    BOOL SwitchToDialog(CVellBaseDlg* pNewDlg, BOOL bDestroyOld);
    CVellBaseDlg* GetActiveDlg() const { return m_pActiveDlg; }
    void SetActiveDlg(CVellBaseDlg* pDlg) { m_pActiveDlg = pDlg; }

    // Printer engine hooks (the engine's operations come with the printer engine).
    virtual void Print_FF();
    virtual void Print_LF();
    virtual void MyInfo() {}

    // The runtime files and COM registration written at construction (public so that a
    // test can run it again against another device folder).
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
};

// The runtime files copied at construction: source in "\MyDevice\Tallyroot\", destination.
struct RuntimeInstallEntry {
    LPCTSTR source;
    LPCTSTR destination;
};
extern const RuntimeInstallEntry RuntimeInstallList[13];
