#pragma once
// The application object: one per process, created as a static object; AfxWinMain
// runs InitInstance, the message loop and ExitInstance.
#include "Wnd.h"

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOW;

    // Called by AfxWinMain before the window system comes up: work of the start that needs
    // no window may begin here on a thread of its own; InitInstance waits for it.
    virtual void StartBesideWindowSystem() {}
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop until WM_QUIT; then ExitInstance. Returns the exit code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnIdle(LONG count) { (void)count; return FALSE; }

    // Profile over the registry (HKEY_CURRENT_USER\Software\<key>\<app>\<section>).
    void SetRegistryKey(LPCTSTR company);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

    HCURSOR LoadStandardCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
    HCURSOR LoadCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
    void DoWaitCursor(int code);

    // Raw key presses of the whole process (user input and keybd_event) before any
    // window sees them; TRUE swallows the key. The application keys hook in here.
    virtual BOOL OnRawKey(UINT vk, BOOL down) { (void)vk; (void)down; return FALSE; }

    std::wstring m_cmdLine;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxPostQuitMessage(int code);

// The program's entry: InitInstance; when it succeeds the message loop (Run); then
// ExitInstance (also after a failed InitInstance). Returns the exit code.
// Creates the QApplication when none exists yet.
int AfxWinMain(int argc, char** argv);
