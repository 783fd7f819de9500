// Application base: screen switching, task bar, runtime install.
#include "VellMFCApp.h"
#include "DeviceFiles.h"
#include "Registry.h"
#include "VellBaseDlg.h"

#include <vector>

// Prepares the device for an application, moves it between its screens and restores the task bar
// at the end. The runtime install runs on the thread m_install or, when that was not started,
// inside FinishInstallingRuntime; m_bRuntimeInstalled is set by the waiting side after the join,
// not by the thread, so it needs no lock. InitInstance lets the install finish before the base
// class initialises. After that SwitchToDialog moves m_pActiveDlg and the m_bActive flags from one
// screen to the next.
IMPLEMENT_DYNAMIC(CVellMFCApp, CWinApp)

const RuntimeInstallEntry RuntimeInstallList[13] = {
    {L"adoce31.dll", L"\\Windows\\adoce31.dll"},
    {L"adocedb31.dll", L"\\Windows\\adocedb31.dll"},
    {L"adoceoledb31.dll", L"\\Windows\\adoceoledb31.dll"},
    {L"CFReader.dll", L"\\Windows\\CFReader.dll"},
    {L"msdadc.dll", L"\\Windows\\msdadc.dll"},
    {L"msdaerde.dll", L"\\Windows\\msdaerde.dll"},
    {L"msdaosp.dll", L"\\Windows\\msdaosp.dll"},
    {L"PrEngineCE.dll", L"\\Windows\\PrEngineCE.dll"},
    {L"exclam.wav", L"\\Windows\\exclam.wav"},
    {L"menupop.wav", L"\\Windows\\menupop.wav"},
    {L"question.wav", L"\\Windows\\question.wav"},
    {L"lucon.ttf", L"\\Windows\\Fonts\\lucon.ttf"},
    {L"lucon.ttf", L"\\Windows\\Schriftarten\\lucon.ttf"},
};

namespace {

// One value to write. A non-null text makes it a REG_SZ and number is then ignored, so the DWORD
// rows must pass nullptr as text.
struct RegValue {
    LPCWSTR key;
    LPCWSTR name; // NULL: the key's default value
    LPCWSTR text; // NULL: the DWORD below
    DWORD number;
};

// Macros rather than constants, because adjacent string literals join at compile time: CONN
// L"\\ProgID" becomes one key path.
#define CONN L"CLSID\\{7727312D-B4AF-437b-9758-869ECE73A574}"
#define RS L"CLSID\\{DC88C62E-7BF6-4cce-A00C-C27D3906D562}"
#define ER L"CLSID\\{C8B522CF-5CF3-11CE-ADE5-00AA0044773D}"
#define DC L"CLSID\\{c8b522d1-5cf3-11ce-ade5-00aa0044773d}"
#define OSP L"CLSID\\{dfc8bdc0-e378-11d0-9b30-0080c7e9fe95}"
#define ERTL L"TypeLib\\{c8b522d5-5cf3-11ce-ade5-00aa0044773d}"

// The COM registration under HKEY_CLASSES_ROOT, in the order it is written.
const RegValue kRegistration[] = {
    {L"ADOCE.Connection.3.1", nullptr, L"Active Data Objects Connection", 0},
    {L"ADOCE.Connection.3.1\\CLSID", nullptr, L"{7727312D-B4AF-437b-9758-869ECE73A574}", 0},
    {L"ADOCE.Recordset.3.1", nullptr, L"Active Data Objects Connection", 0},
    {L"ADOCE.Recordset.3.1\\CLSID", nullptr, L"{DC88C62E-7BF6-4cce-A00C-C27D3906D562}", 0},
    {L"CLSID\\{013E8274-DDB4-4c4d-8A53-7FB93D561BD2}\\InprocServer32", nullptr, L"\\Windows\\adoce31.dll", 0},
    {L"CLSID\\{013E8274-DDB4-4c4d-8A53-7FB93D561BD2}\\Windows CE Control", nullptr, L"", 0},
    {CONN, nullptr, L"Active Data Objects Connection", 0},
    {CONN L"\\InprocServer32", nullptr, L"\\Windows\\adoce31.dll", 0},
    {CONN L"\\InprocServer32", L"ThreadingModel", L"Free", 0},
    {CONN L"\\ProgID", nullptr, L"ADOCE.Connection.3.1", 0},
    {RS, nullptr, L"Active Data Objects Recordset", 0},
    {RS L"\\InprocServer32", nullptr, L"\\Windows\\adoce31.dll", 0},
    {RS L"\\InprocServer32", L"ThreadingModel", L"Free", 0},
    {RS L"\\ProgID", nullptr, L"ADOCE.Recordset.3.1", 0},
    {L"TypeLib\\{013E8274-DDB4-4C4D-8A53-7FB93D561BD2}\\1.0\\0", nullptr, L"\\Windows\\adoce31.dll", 0},
    {ER, nullptr, L"MSDAER", 0},
    {ER L"\\InprocServer32", nullptr, L"\\Windows\\msdaer.dll", 0},
    {ER L"\\InprocServer32", L"ThreadingModel", L"Both", 0},
    {ER L"\\ProgID", nullptr, L"MSDAER.1", 0},
    {ER L"\\TypeLib", nullptr, L"{c8b522d5-5cf3-11ce-ade5-00aa0044773d}", 0},
    {ER L"\\VersionIndependentProgID", nullptr, L"MSDAER", 0},
    {DC, nullptr, L"Microsoft OLE DB Data Conversion Library", 0},
    {DC L"\\InprocServer32", nullptr, L"\\Windows\\msdadc.dll", 0},
    {DC L"\\InprocServer32", L"ThreadingModel", L"Both", 0},
    {DC L"\\ProgID", nullptr, L"MSDADC.1", 0},
    {DC L"\\VersionIndependentProgID", nullptr, L"MSDADC", 0},
    {OSP, nullptr, L"MSDAOSP", 0},
    {OSP, L"OLEDB_SERVICES", nullptr, 0xFFFFFFFFu},
    {OSP L"\\InProcServer32", nullptr, L"\\Windows\\msdaosp.dll", 0},
    {OSP L"\\InProcServer32", L"ThreadingModel", L"Both", 0},
    {OSP L"\\OLE DB Provider", nullptr, L"Microsoft OLE DB Simple Provider", 0},
    {OSP L"\\ProgID", nullptr, L"MSDAOSP.1", 0},
    {OSP L"\\VersionIndependentProgID", nullptr, L"MSDAOSP", 0},
    {L"MSDADC", nullptr, L"Microsoft OLE DB Data Conversion Library", 0},
    {L"MSDADC\\Clsid", nullptr, L"{c8b522d1-5cf3-11ce-ade5-00aa0044773d}", 0},
    {L"MSDADC.1", nullptr, L"Microsoft OLE DB Data Conversion Library", 0},
    {L"MSDADC.1\\Clsid", nullptr, L"{c8b522d1-5cf3-11ce-ade5-00aa0044773d}", 0},
    {L"MSDAER", nullptr, L"Microsoft OLE DB Data Conversion Library", 0},
    {L"MSDAER\\Clsid", nullptr, L"{C8B522CF-5CF3-11CE-ADE5-00AA0044773D}", 0},
    {L"MSDAOSP", nullptr, L"Microsoft OLE DB Provider for OSP", 0},
    {L"MSDAOSP\\Clsid", nullptr, L"{dfc8bdc0-e378-11d0-9b30-0080c7e9fe95}", 0},
    {L"MSDAOSP\\CurVer", nullptr, L"MSDAOSP.1", 0},
    {ERTL, nullptr, L"OLE DB Errors Type Library (Ver 1.0)", 0},
    {ERTL L"\\1.0", nullptr, L"OLE DB Errors Type Library", 0},
    {ERTL L"\\1.0\\0\\win32", nullptr, L"\\Windows\\msdaer.dll", 0},
};

// Writes a value unless it already holds the same data (the registry keeps every write
// durable, so an unchanged value is not rewritten at every start).
void WriteValue(HKEY key, const RegValue& v)
{
    // The exact bytes the registry should hold. A text includes its terminator, so "Both" gives 5
    // * sizeof(wchar_t) bytes; without the + 1 the size would not match a properly stored string.
    std::vector<BYTE> want;
    DWORD type;
    if (v.text) {
        type = REG_SZ;
        const BYTE* p = reinterpret_cast<const BYTE*>(v.text);
        want.assign(p, p + (wcslen(v.text) + 1) * sizeof(wchar_t));
    } else {
        type = REG_DWORD;
        const BYTE* p = reinterpret_cast<const BYTE*>(&v.number);
        want.assign(p, p + sizeof(DWORD));
    }
    // The 16 spare bytes let a slightly longer stored value be read and then rejected by its size.
    // A much longer one makes the query fail, which also leads to the rewrite below.
    std::vector<BYTE> have(want.size() + 16);
    DWORD haveType = 0, cb = DWORD(have.size());
    if (RegQueryValueEx(key, v.name, nullptr, &haveType, have.data(), &cb) == ERROR_SUCCESS && haveType == type &&
        cb == want.size() && std::equal(want.begin(), want.end(), have.begin()))
        return;
    RegSetValueEx(key, v.name, 0, type, want.data(), DWORD(want.size()));
}

} // namespace

CVellMFCApp::CVellMFCApp() = default;

// Destroying a std::thread that is still joinable ends the process, and the install thread uses
// this object, so it is joined first.
CVellMFCApp::~CVellMFCApp() { WaitForRuntimeInstall(); }

void CVellMFCApp::StartBesideWindowSystem()
{
    // A thread stays joinable after its work is done until it is joined. Testing that as well as
    // the flag keeps a second call from assigning over a running thread, which would terminate the
    // process.
    if (!m_bRuntimeInstalled && !m_install.joinable())
        m_install = std::thread([this] { InstallRuntime(); });
}

void CVellMFCApp::FinishInstallingRuntime()
{
    // When a thread was started, the wait sets the flag and the install below is skipped; when
    // none was, the install runs on the caller's thread. A repeated call does neither.
    WaitForRuntimeInstall();
    if (!m_bRuntimeInstalled)
        InstallRuntime();
    m_bRuntimeInstalled = true;
}

void CVellMFCApp::WaitForRuntimeInstall()
{
    if (!m_install.joinable())
        return;
    // The flag may be set only after the join, since a true flag means that the files and
    // registration have been dealt with.
    m_install.join();
    m_bRuntimeInstalled = true;
}

void CVellMFCApp::InstallRuntime()
{
    // Results are ignored: a later use of a missing component fails there.
    for (const RuntimeInstallEntry& e : RuntimeInstallList) {
        // FALSE overwrites an existing destination, so each start refreshes the files. A source
        // may appear twice: lucon.ttf goes to both the Fonts and the Schriftarten folder.
        CString source = CString(L"\\MyDevice\\Tallyroot\\") + e.source;
        CopyFileW(source, e.destination, FALSE);
    }
    // One transaction for the whole registration: one lock for its reads, one durable
    // commit when a value had to be written.
    platform::RegistryBatch batch;
    for (const RegValue& v : kRegistration) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // Opens the key or creates it along with missing parents, so "\\1.0\\0\\win32" needs no
        // row for "\\1.0\\0". A key that fails is skipped and the remaining rows are still
        // written.
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, v.key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition) != ERROR_SUCCESS)
            continue;
        WriteValue(key, v);
        RegCloseKey(key);
    }
}

BOOL CVellMFCApp::InitInstance()
{
    FinishInstallingRuntime();
    HWND taskBar = FindWindowW(L"HHTaskBar", nullptr);
    if (taskBar)
        ::ShowWindow(taskBar, SW_HIDE);
    // The keyboards always take their non-German sequences, whatever the device locale.
    m_nLCID = 1;
    return CWinApp::InitInstance();
}

int CVellMFCApp::ExitInstance()
{
    // Looked up again instead of kept from InitInstance, so a task bar window created meanwhile is
    // found too.
    HWND taskBar = FindWindowW(L"HHTaskBar", nullptr);
    if (taskBar)
        ::ShowWindow(taskBar, SW_SHOW);
    return CWinApp::ExitInstance();
}

BOOL CVellMFCApp::BeforeSwitch(CVellBaseDlg*) { return TRUE; }

BOOL CVellMFCApp::SwitchToDialog(CVellBaseDlg* pNewDlg, BOOL bDestroyOld)
{
    CVellBaseDlg* pOld = m_pActiveDlg;
    // Switching to the active screen would show nothing new and then hide it.
    if (pNewDlg && pNewDlg == pOld)
        return TRUE;
    if (pNewDlg && !BeforeSwitch(pNewDlg))
        return FALSE;
    // BeforeSwitch may itself call SwitchToDialog. If A is active, B is requested and the hook
    // switches to C, then C is the screen to hide now, not A; if the hook already switched to B,
    // nothing is left to do.
    pOld = m_pActiveDlg; // the application may have switched meanwhile
    if (pNewDlg && pNewDlg == pOld)
        return TRUE;
    if (pOld)
        pOld->m_bActive = FALSE;
    if (pNewDlg) {
        pNewDlg->m_bActive = TRUE;
        // The new screen is active before Show runs, so code called from there already gets it
        // from GetActiveDlg. The old one is hidden last because Show still receives it, and
        // bDestroyOld may end it.
        SetActiveDlg(pNewDlg);
        pNewDlg->Show(pOld);
        if (pOld)
            pOld->Hide(bDestroyOld);
    } else {
        // The message is sent, not posted, so the close has been handled when this returns. Ending
        // does not ask BeforeSwitch.
        CWnd* main = AfxGetMainWnd();
        if (main && main->m_hWnd)
            main->SendMessage(WM_CLOSE, 0, 0);
    }
    return TRUE;
}
