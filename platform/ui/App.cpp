// The application object and the program's entry.
#include "App.h"
#include "AppProfile.h"
#include "FontConfigReadAhead.h"
#include "SessionBus.h"
#include "WndInternal.h"

#include <QApplication>

#include <memory>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

namespace platform::ui {
bool IsMainWindow(HWND h) { return g_app && g_app->m_pMainWnd && g_app->m_pMainWnd->m_hWnd == h; }
void CloseMainWindow()
{
    // The close is only queued here; the window handles it when the message loop reaches it.
    if (g_app && g_app->m_pMainWnd && g_app->m_pMainWnd->m_hWnd)
        PostMessage(g_app->m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}
} // namespace platform::ui

CWinApp::CWinApp(LPCTSTR appName)
{
    if (appName)
        m_strAppName = appName;
    // Points into m_strAppName's own buffer, so a later change of that string can leave this
    // pointer stale.
    m_pszAppName = m_strAppName.IsEmpty() ? nullptr : m_strAppName.c_str();
    g_app = this; // the last constructed application object is the process's
    // The hook reads g_app at each key instead of capturing this, so it stays valid after the
    // object is destroyed and then lets keys through.
    platform::SetRawKeyHook([](UINT vk, BOOL down) { return g_app ? g_app->OnRawKey(vk, down) : FALSE; });
}

CWinApp::~CWinApp()
{
    // With a second application object constructed later, destroying the first must leave g_app
    // pointing at the second.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return platform::QuitCode(); }

int CWinApp::Run()
{
    platform::RunMessageLoop();
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

void CWinApp::SetRegistryKey(LPCTSTR company)
{
    platform::Profile::SetRegistryKey(company ? CString(company) : CString());
    // An application without a name leaves the profile's application name as it was.
    if (!m_strAppName.IsEmpty())
        platform::Profile::SetAppName(m_strAppName);
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    return platform::Profile::GetProfileInt(CString(section), CString(entry), defaultValue);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    return platform::Profile::GetProfileString(CString(section), CString(entry), CString(defaultValue));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    return platform::Profile::WriteProfileInt(CString(section), CString(entry), value);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    return platform::Profile::WriteProfileString(CString(section), entry, value);
}

void CWinApp::DoWaitCursor(int code)
{
    if (code > 0)
        BeginWaitCursor();
    else if (code < 0)
        EndWaitCursor();
    else
        RestoreWaitCursor();
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x10000)); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
void AfxPostQuitMessage(int code) { PostQuitMessage(code); }

int AfxWinMain(int argc, char** argv)
{
    platform::KeepOffAnAbsentSessionBus(); // before the threads below
    // Declared before fontsRead and therefore destroyed after it, on the early returns as well. It
    // stays empty when an application object already exists, which then remains its creator's to
    // destroy.
    std::unique_ptr<QApplication> own;
    // The thread that reads the fonts beside the start ends before the application object.
    struct FontsRead {
        ~FontsRead() { platform::FinishReadingFonts(); }
    } fontsRead;
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    if (!QCoreApplication::instance()) {
        platform::StartReadingFontConfiguration();
        // Called only when the QApplication is created here. With one already present this step is
        // skipped, so InitInstance must cope with work that was never begun.
        app->StartBesideWindowSystem();
        own = std::make_unique<QApplication>(argc, argv);
        platform::ListFontsAhead();
    }
    std::wstring cmd;
    // argv[0] is left out and the rest is joined with single blanks: "prog", "-x", "file" gives
    // "-x file". Without arguments the command line is empty, not null.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmd += L' ';
        cmd += CString::FromUtf8(argv[i]).str();
    }
    app->m_cmdLine = cmd;
    // Points into m_cmdLine, so that string must not be reassigned while m_lpCmdLine is in use.
    app->m_lpCmdLine = app->m_cmdLine.data();
    app->m_hInstance = AfxGetInstanceHandle();
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
