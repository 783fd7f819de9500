// The application object: start-up, shut-down, the application keys and the
// hidden request window.
#include "WdlApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "AppProfile.h"
#include "CodeTables.h"
#include "DatFile.h"
#include "DeviceFiles.h"
#include "ExitAfterStart.h"
#include "LogTables.h"
#include "NamedMutex.h"
#include "PlatformSleep.h"
#include "RelayRequests.h"
#include "Registry.h"
#include "Schema.h"
#include "Settings.h"
#include "SqlRecordset.h"
#include "VellDBDialog.h"
#include "VellKeyboard.h"

#include "CommSettingsDlg.h"
#include "EvalMenuDlg.h"
#include "EvalViewDlg.h"
#include "FirmDlg.h"
#include "FunctionMenuDlg.h"
#include "HeaderDlg.h"
#include "ListMenuDlg.h"
#include "ListSelectDlg.h"
#include "MainDlg.h"
#include "NewListDlg.h"
#include "PrinterDlg.h"
#include "SettingsDlg.h"
#include "SpeciesDlg.h"
#include "RezivoDlg.h"
#include "RovnackaDlg.h"
#include "TyceDlg.h"
#include "VyrezyDlg.h"
#include "Wandlink.h"

IMPLEMENT_DYNAMIC(CWdlApp, CVellADOCEApp)

UINT VellMessageId = 0;
DWORD SavedKeyFlags[6] = {};
PROCESS_INFORMATION BackgroundProcess;
int DeviceHasAccApi = 0;
int DeviceHasINand = 0;
int ZebraMode = 0;
long CurrentFileId = -1;

CWdlApp theApp;

namespace {

constexpr int kMainScreen = 0, kListSelectScreen = 3, kVyrezyScreen = 5, kRovnackaScreen = 10,
              kTyceScreen = 11, kRezivoScreen = 12;
// The screens that work on the current list (CurrentFileId): new list, list menu, list
// header, the four entry screens and the evaluation.
constexpr int kListScreens[] = {1, 2, 4, 5, 7, 8, 10, 11, 12};

// The export changes only the transfer marks of the lists it wrote. A screen whose
// header dataset stands on such a row takes the new mark over, so that its next save
// does not mark the list for transfer again; what is typed there stays.
void TakeOverTransferMark()
{
    CVellDBDataset& h = theHlavicka;
    if (!h.m_pRecordset || h.m_pRecordset->IsBOF() || h.m_pRecordset->IsEOF())
        return;
    const int id = h.FindField(L"ID_File"), prenos = h.FindField(L"Prenos");
    if (h.m_pFields[id].GetLValue() == long(h.Load(id).lVal))
        h.m_pFields[prenos].m_vValue = h.Load(prenos);
}

// ---- small helpers ----------------------------------------------------------------------

bool Exists(LPCWSTR path, bool folder)
{
    DWORD a = GetFileAttributesW(path);
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    return folder == ((a & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

void WriteDword(HKEY root, LPCWSTR key, LPCWSTR name, DWORD value)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
        return;
    RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(h);
}

CString KeyPath(int n) { return CString(kShellKeys) + CString::Formatted(L"\\40C%d", n); }

// A string value of up to 100 bytes, as its bytes (terminator included when stored).
bool ReadSmallString(HKEY h, LPCWSTR name, std::vector<BYTE>& bytes)
{
    bytes.assign(100, 0);
    DWORD type = 0, cb = DWORD(bytes.size());
    if (RegQueryValueExW(h, name, nullptr, &type, bytes.data(), &cb) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    bytes.resize(cb);
    return true;
}

CString BytesToString(const std::vector<BYTE>& bytes)
{
    std::wstring s(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    while (!s.empty() && s.back() == L'\0')
        s.pop_back();
    return CString(s.c_str());
}

void SetString(HKEY h, LPCWSTR name, const CString& value)
{
    RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.GetLength() + 1) * sizeof(wchar_t)));
}

bool ReadDword(HKEY h, LPCWSTR name, DWORD& value)
{
    DWORD type = 0, cb = sizeof(value);
    return RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

void SetDword(HKEY h, LPCWSTR name, DWORD value)
{
    RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

bool KeyExists(int n)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(n), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

const wchar_t* const kRelayWith40C6[6] = {
    L"\\WDL_CE\\Slave.exe",   L"\\WDL_CE\\Slave.exe",   L"\\WDL_CE\\Slave.exe U",
    L"\\WDL_CE\\Slave.exe D", L"\\WDL_CE\\Slave.exe S", L"\\WDL_CE\\Slave.exe",
};
const wchar_t* const kRelayWithout40C6[5] = {
    L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe S",
    L"\\WDL_CE\\Slave.exe", L"\\WDL_CE\\Slave.exe",
};

// WDL_HOLD_SCREENS=<file> (tests): the other screens are built only once that file is
// gone; the program says so by making "<file>.held" and waits on its one thread, as if
// their building took that long.
void HoldTheScreens()
{
    const char* file = std::getenv("WDL_HOLD_SCREENS");
    if (!file || !*file)
        return;
    const std::string hold = file;
    if (FILE* f = std::fopen((hold + ".held").c_str(), "w"))
        std::fclose(f);
    while (std::filesystem::exists(hold))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

DatFile::DatFileUi DatUi()
{
    DatFile::DatFileUi ui;
    ui.messageBox = [](const CString& text) { AfxMessageBox(text, MB_OK); };
    ui.warning = [](const CString& a, const CString& b, const CString& c) {
        theApp.ShowWarning(a.IsEmpty() ? nullptr : a.c_str(), b.IsEmpty() ? nullptr : b.c_str(),
                           c.IsEmpty() ? nullptr : c.c_str());
    };
    ui.status = [](const CString& text) {
        if (text.IsEmpty())
            theApp.HideStatus();
        else
            theApp.ShowStatus(SW_SHOW, text);
    };
    ui.waitCursor = [](bool on) { SetCursor(on ? LoadCursorW(nullptr, IDC_WAIT) : nullptr); };
    return ui;
}

} // namespace

// ---- construction -------------------------------------------------------------------------

CWdlApp::CWdlApp() : CVellADOCEApp(L"\\WDL_CE\\WDL_CE.cdb")
{
    m_strAppName = L"WDL_CE";
    m_pszAppName = m_strAppName.c_str();
    m_lookup.SetUi(LookupUi{
        [](const CString& text) { AfxMessageBox(text, MB_OK); },
        [](const CString& text) { theApp.ShowWarning(text); },
        [](bool wait) { SetCursor(wait ? LoadCursorW(nullptr, IDC_WAIT) : nullptr); },
    });
    // A record that cannot be written is reported in the program's own warning box.
    SetDBWarningHandler([](const CString& line1, const CString& line2) { theApp.ShowWarning(line1, line2); });
    // The scan engine delivers its labels as key strokes into the focused edit; the entry
    // screens' scan hook triggers it. Its results are not looked at.
    m_scanEngineInit = [] {
        HH_Decode_Init(1);
        HH_Decode_SetResultType(HH_RESULT_KEYSTROKES);
        CPieceEntryDlg::ScanTrigger = HH_Decode_Trigger;
    };
    m_scanEngineDeInit = [] { HH_Decode_DeInit(); };
}

CWdlApp::~CWdlApp() = default;

CVellBaseDlg* CWdlApp::MainScreen() const { return m_screens[kMainScreen]; }

void CWdlApp::ReturnToFunctionMenu(CVellBaseDlg* from)
{
    CVellBaseDlg* menu = Screen(kFunctionMenuScreen);
    if (!menu)
        menu = from->GetPrevDlg();
    if (menu)
        SwitchToDialog(menu, FALSE);
}

// ---- start-up -----------------------------------------------------------------------------

void CWdlApp::DeviceFamilyStart()
{
    if (!Exists(L"\\Windows\\externapi.dll", false) || Exists(L"\\Built-in Storage", true))
        return;
    platform::RegistryBatch batch;
    WriteDword(HKEY_CURRENT_USER, L"Security\\Software\\Getac\\CamFunc", L"CameraEnabled", 0);
    WriteDword(HKEY_LOCAL_MACHINE, L"Security\\Policies\\Policies", L"0000101a", 1);
    WriteDword(HKEY_CURRENT_USER, L"ControlPanel\\Sip", L"SuggWords", 0);
    m_bDeviceFamily = true;
}

void CWdlApp::DeviceFamilyEnd()
{
    if (!m_bDeviceFamily)
        return;
    platform::RegistryBatch batch;
    WriteDword(HKEY_CURRENT_USER, L"Security\\Software\\Getac\\CamFunc", L"CameraEnabled", 1);
    WriteDword(HKEY_LOCAL_MACHINE, L"Security\\Policies\\Policies", L"0000101a", 0);
    WriteDword(HKEY_CURRENT_USER, L"ControlPanel\\Sip", L"SuggWords", 4);
    m_bDeviceFamily = false;
}

// Points the application keys at the relay. The previous command and flags are kept
// in the key ("Old", "OldFlags") so that they survive an end without shut-down.
void CWdlApp::ApplicationKeysStart()
{
    // A registry held by another program: nothing is read, nothing is put back at the end.
    platform::WatchForHeldStore watch(platform::Store::Registry);
    platform::RegistryBatch batch; // the keys' changes together, in one durable commit
    if (KeyExists(6)) {
        for (int i = 0; i < 6; ++i) {
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(i + 1), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
                continue;
            CString relay = kRelayWith40C6[i];
            std::vector<BYTE> old;
            DWORD flags = 0;
            bool hasFlags = ReadDword(h, L"Flags", flags);
            SavedKeyFlags[i] = hasFlags ? flags : 0;
            if (ReadSmallString(h, nullptr, old) && BytesToString(old) != relay) {
                RegSetValueExW(h, L"Old", 0, REG_SZ, old.data(), DWORD(old.size()));
                SetDword(h, L"OldFlags", SavedKeyFlags[i]);
            }
            SetString(h, nullptr, relay);
            SetString(h, L"WndCls", CString());
            SetDword(h, L"Flags", 0);
            RegCloseKey(h);
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(i + 1), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
                continue;
            SetString(h, nullptr, kRelayWithout40C6[i]);
            SetString(h, L"WndCls", CString());
            if (i == 2)
                SetDword(h, L"Flags", 0);
            RegCloseKey(h);
        }
    }
    m_bKeysSet = batch.Commit() && !watch.Held();
}

void CWdlApp::ApplicationKeysEnd()
{
    if (!m_bKeysSet)
        return;
    m_bKeysSet = false;
    platform::RegistryBatch batch;
    if (KeyExists(6)) {
        for (int i = 0; i < 6; ++i) {
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(i + 1), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
                continue;
            std::vector<BYTE> old;
            if (ReadSmallString(h, L"Old", old))
                RegSetValueExW(h, nullptr, 0, REG_SZ, old.data(), DWORD(old.size()));
            DWORD flags = SavedKeyFlags[i];
            ReadDword(h, L"OldFlags", flags); // kept beside "Old": also right after a crash
            SetDword(h, L"Flags", flags);
            RegCloseKey(h);
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(i + 1), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
                continue;
            std::vector<BYTE> cmd;
            if (ReadSmallString(h, L"ResetCmd", cmd))
                RegSetValueExW(h, nullptr, 0, REG_SZ, cmd.data(), DWORD(cmd.size()));
            if (i == 2) {
                DWORD flags = 0;
                ReadDword(h, L"ResetFlags", flags);
                SetDword(h, L"Flags", flags);
            }
            RegCloseKey(h);
        }
    }
}

// Opens the header table; an older table of 45 columns gets the three newest header
// lines in place, in one transaction, so that no list is lost on the way.
void CWdlApp::OpenHeaderTable()
{
    theHlavicka.Reset(CString());
    CVORecordset* rs = theHlavicka.m_pRecordset;
    if (!rs || !rs->IsOpen())
        return;
    long have = rs->GetFieldCount();
    const int want = int(std::size(HlavickaFields));
    if (have < 0 || have >= want)
        return;
    // Only the known older layout (every column up to Typ) is extended.
    for (long i = 0; i < have; ++i)
        if (rs->GetFieldName(int(i)).CompareNoCase(HlavickaFields[i].m_strName) != 0)
            return;
    CVellDBTransaction t;
    bool ok = true;
    for (int i = int(have); i < want && ok; ++i) {
        const CVellDBField& f = HlavickaFields[i];
        CString sql = L"ALTER TABLE " + theHlavicka.m_strTable + L" ADD COLUMN " + f.m_strName;
        if (f.m_nType == CVellDBField::FT_LONG)
            sql += L" INTEGER DEFAULT 0";
        else
            sql.AppendFormat(L" VARCHAR(%d) DEFAULT ''", int(f.m_nLen));
        ok = rs->Open(sql) != 0;
    }
    if (ok)
        ok = t.Commit();
    else
        t.Rollback();
    theHlavicka.Reset(CString());
}

namespace {
// The rows whose name may still stand in the old column (the walk's own test decides).
constexpr wchar_t kOldNameRows[] = L"Nazov <> '' AND substr(Nazov, 1, 1) <> ' '";
// The same rows as ranges of the column's index (indexNazov): a name that is not empty and
// does not begin with a blank sorts between '' and ' ', or from '!' on (text compares by
// its bytes; a blob sorts after every text). So the search reads a few keys of the index,
// not every list; without the index (a database file from before it) it reads the table.
constexpr wchar_t kOldNameRanges[] = L"(Nazov > '' AND Nazov < ' ') OR Nazov >= '!'";
} // namespace

void CWdlApp::MoveOldListNames(std::optional<bool> found)
{
    // Only the rows whose name may still stand in the old column are walked, so that a
    // start does not read every list; a table whose column there has another name is
    // walked whole.
    theHlavicka.Reset(CString());
    const CVORecordset* rs = theHlavicka.m_pRecordset;
    const int column = theHlavicka.FindField(L"Nazov");
    if (rs && rs->IsOpen() && column >= 0 && column < rs->GetFieldCount() &&
        rs->GetFieldName(column).CompareNoCase(L"Nazov") == 0) {
        if (found == false) {
            // Nothing to walk: no cursor is left open over every list (the next write would
            // read all its keys first).
            theHlavicka.Close();
            return;
        }
        theHlavicka.Reset(kOldNameRows);
    }
    while (!theHlavicka.Eof()) {
        CString name = theHlavicka.LoadFormated(L"Nazov");
        if (!name.IsEmpty() && name[0] != L' ') {
            theHlavicka.Read();
            theHlavicka.Field(L"Riadok28")->SetBstrValue(name);
            theHlavicka.Field(L"Nazov")->SetBstrValue(CString());
            theHlavicka.SaveDS();
        }
        theHlavicka.MoveNextDS();
    }
}

void CWdlApp::ConstructScreens()
{
    m_screens[0] = m_pMainDlg = new CMainDlg;
    m_screens[1] = m_pNewListDlg = new CNewListDlg;
    m_screens[2] = m_pListMenuDlg = new CListMenuDlg;
    m_screens[3] = m_pListSelectDlg = new CListSelectDlg;
    m_fillList = [this] { m_pListSelectDlg->FillList(); };
    m_screens[4] = m_pHeaderDlg = new CHeaderDlg;
    m_screens[5] = m_pVyrezyDlg = new CVyrezyDlg;
    m_screenScan[5] = [this] { m_pVyrezyDlg->Scan(); };
    m_screens[6] = m_pFunctionMenuDlg = new CFunctionMenuDlg;
    m_screens[7] = m_pEvalMenuDlg = new CEvalMenuDlg;
    m_screens[8] = m_pEvalViewDlg = new CEvalViewDlg;
    m_screens[9] = m_pPrinterDlg = new CPrinterDlg;
    m_screens[10] = m_pRovnackaDlg = new CRovnackaDlg;
    m_screenScan[10] = [this] { m_pRovnackaDlg->Scan(); };
    m_screens[11] = m_pTyceDlg = new CTyceDlg;
    m_screenScan[11] = [this] { m_pTyceDlg->Scan(); };
    m_screens[12] = m_pRezivoDlg = new CRezivoDlg;
    m_screenScan[12] = [this] { m_pRezivoDlg->Scan(); };
    m_screens[13] = m_pFirmDlg = new CFirmDlg;
    m_screens[14] = m_pSettingsDlg = new CSettingsDlg;
    m_screens[15] = m_pCommDlg = new CCommSettingsDlg;
    m_screens[16] = m_pSpeciesDlg = new CSpeciesDlg;
}

void CWdlApp::FinishStart()
{
    if (m_bScreensBuilt || !m_bStarted)
        return;
    m_bScreensBuilt = true;
    HoldTheScreens();
    // Building a screen gives its first control the focus, as the dialog manager does;
    // the control that had it gets it back. The list selection fills itself when built.
    HWND focus = ::GetFocus();
    for (CVellBaseDlg* dlg : m_screens)
        if (dlg)
            dlg->Create();
    if (focus && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
    // The start ends here: what it could not read is said once, over the main screen.
    ReportHeldStores();
    // A whole run for tests: end once the start is over.
    if (ExitAfterStart() && m_pMainWnd)
        m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
}

void CWdlApp::DestroyScreens()
{
    m_bScreensBuilt = false;
    if (m_pInfoDlg) {
        if (m_pInfoDlg->m_hWnd && ::IsWindow(m_pInfoDlg->m_hWnd))
            m_pInfoDlg->DestroyWindow();
        delete m_pInfoDlg;
        m_pInfoDlg = nullptr;
    }
    for (int i = kScreenCount - 1; i >= 0; --i) {
        CVellBaseDlg* dlg = m_screens[i];
        if (!dlg)
            continue;
        if (dlg->m_hWnd && ::IsWindow(dlg->m_hWnd))
            dlg->DestroyWindow();
        delete dlg;
        m_screens[i] = nullptr;
        m_screenScan[i] = nullptr;
    }
    m_fillList = nullptr;
    m_pMainDlg = nullptr;
    m_pNewListDlg = nullptr;
    m_pListMenuDlg = nullptr;
    m_pListSelectDlg = nullptr;
    m_pHeaderDlg = nullptr;
    m_pVyrezyDlg = nullptr;
    m_pFunctionMenuDlg = nullptr;
    m_pEvalMenuDlg = nullptr;
    m_pEvalViewDlg = nullptr;
    m_pPrinterDlg = nullptr;
    m_pRovnackaDlg = nullptr;
    m_pTyceDlg = nullptr;
    m_pRezivoDlg = nullptr;
    m_pFirmDlg = nullptr;
    m_pSettingsDlg = nullptr;
    m_pCommDlg = nullptr;
    m_pSpeciesDlg = nullptr;
    SetActiveDlg(nullptr);
}

void CWdlApp::TakeSingleInstance()
{
    if (m_bInstanceTaken)
        return;
    m_bInstanceTaken = true;
    m_hMutex = CreateMutexW(nullptr, TRUE, L"WDL_CE");
    m_bSecondInstance = m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

void CWdlApp::RegisterRunAtEvents()
{
    platform::RegistryBatch batch; // both registrations in one durable commit
    CeRunAppAtEvent(kSlavePath, NOTIFICATION_EVENT_WAKEUP);
    CeRunAppAtEvent(kSlavePath, NOTIFICATION_EVENT_NET_CONNECT);
}

void CWdlApp::LookForOldListNames()
{
    m_oldNamesFound = platform::db::SqlRecordset::QueryHasRow(
        g_DBPath, (L"SELECT 1 FROM " + theHlavicka.m_strTable + L" WHERE " + kOldNameRanges + L" LIMIT 1").ToUtf8());
}

void CWdlApp::StartBesideWindowSystem()
{
    // Single instance, before anything of the device is touched (the runtime install too).
    TakeSingleInstance();
    if (m_bSecondInstance)
        return;
    m_startWaits.emplace();
    CVellADOCEApp::StartBesideWindowSystem();
    // The search for old list names (a few keys of the name column's index; every list of a
    // database file from before the index) is done beside the window system coming up,
    // through a connection of its own, before the start opens the database.
    m_oldNamesLook = std::make_unique<platform::WorkAhead>([this] { LookForOldListNames(); });
    m_oldNamesLook->Start();
}

BOOL CWdlApp::InitInstance()
{
    platform::Profile::SetAppName(L"WDL_CE");
    if (ExitAfterStart())
        EndTheRunAtTheFirstBox();

    // Single instance, before anything of the device is touched.
    TakeSingleInstance();
    if (m_bSecondInstance) {
        MessageBoxW(nullptr, L"The application runs already!", L"Info", MB_OK);
        return FALSE;
    }
    // Another program may hold the database or the registry (a shell left in a
    // transaction): the start, with the other screens built once the main screen is up,
    // waits for each once, goes on past what it cannot read and says so at its end.
    if (!m_startWaits)
        m_startWaits.emplace();

    // The key bitmaps are read beside the start, for the main screen's keyboard.
    VellReadBitmapsAhead();

    // The volume and bark tables: without them no volume can be computed.
    TableError tableError;
    if (!LoadTheLogTables(tableError)) {
        MessageBoxW(nullptr, tableError.Text(), L"WDL_CE", MB_OK);
        return FALSE;
    }
    // The runtime install, begun beside the window system as the tables were.
    FinishInstallingRuntime();

    DeviceFamilyStart();
    DeviceHasAccApi = Exists(L"\\Windows\\ACCAPI.dll", false) ? 1 : 0;
    DeviceHasINand = Exists(L"\\iNand", true) ? 1 : 0;

    WNDCLASS wc;
    wc.style = 0x0001 | 0x0002 | 0x0008; // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS
    wc.lpfnWndProc = HiddenWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kHiddenWndClass;
    if (!RegisterClassW(&wc))
        return FALSE;
    m_bClassRegistered = true;

    CWnd* hidden = new CWnd;
    m_pMainWnd = hidden;
    hidden->CreateEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, kHiddenWndClass, L"WDL_CE", WS_POPUP, 0, 0, 0, 0, nullptr,
                     nullptr);
    VellMessageId = RegisterWindowMessageW(kVellMessageName);

    ApplicationKeysStart();

    PROCESS_INFORMATION keyb;
    CreateProcessW(L"\\WDL_CE\\WdlBackground.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                   &BackgroundProcess);
    if (m_scanEngineInit)
        m_scanEngineInit();
    // The pause lets the keyboard companion come up; without it there is nothing to wait for.
    if (CreateProcessW(L"\\WDL_CE\\keyb.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &keyb)) {
        CloseHandle(keyb.hProcess);
        platform::Sleep(200);
    }
    m_bCompanions = true;

    SetRegistryKey(L"VELLA");
    SetActiveDlg(nullptr);

    // The run-at-event registrations (one durable registry commit) are made on a thread of
    // their own while the status window shows, the database tables open and the screens are
    // built, which read nothing of the registry; the start waits for them before the code
    // tables, which do.
    m_registrations = std::make_unique<platform::WorkAhead>(RegisterRunAtEvents);
    m_registrations->Start();
    m_pInfoDlg = new CInfoDlg;
    m_pInfoDlg->Create();
    ShowStatus(SW_SHOW, L"Inicializácia...");
    m_pInfoDlg->UpdateWindow();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    // The look for old list names ends before the start's own connection opens the file.
    if (!m_oldNamesLook)
        m_oldNamesLook = std::make_unique<platform::WorkAhead>([this] { LookForOldListNames(); });
    m_oldNamesLook->Finish();
    OpenHeaderTable();
    MoveOldListNames(m_oldNamesFound);
    m_oldNamesLook.reset();
    m_oldNamesFound.reset();
    if (CVellDBField* name = theHlavicka.Field(L"Riadok28"))
        name->m_nLen = 10;
    EnsureIndexes();
    theVyrezy.Reset(CString());
    theRovnacka.Reset(CString());
    theTyce.Reset(CString());
    theRezivo.Reset(CString());
    // The main screen is built now; the others once it is up (FinishStart).
    ConstructScreens();
    if (MainScreen())
        MainScreen()->Create();
    m_registrations->Finish();
    m_bEventsSet = true;

    // The quick species and qualities start from their initial codes at every start.
    ResetCodeTables();
    ImportSettingsFile();

    CreateDirectoryW(L"\\WDL_CE\\Import", nullptr);
    CreateDirectoryW(L"\\WDL_CE\\Export", nullptr);
    // An import killed on its way is finished or undone before any list can be added.
    DatFile::FinishImports();
    CFunctionMenuDlg::RemoveCopyLeftovers();

    LoadPrinterSettings();

    FillListSelection();

    SetCursor(nullptr);
    HideStatus();
    SwitchToDialog(MainScreen(), FALSE);
    if (MainScreen())
        MainScreen()->SendMessage(WM_KEYB_SHIFT_LOCK, 0, 0);

    m_wedge.Bind();
    m_bStarted = true;
    // The other screens are built once the main screen is on the display, so that they do
    // not hold back the first frame the user sees.
    if (MainScreen())
        platform::AfterShownOnDisplay(MainScreen()->m_hWnd, [this] { FinishStart(); }, kScreensLatestMs);

    // Requests from other processes run only from here on, one at a time (a request
    // that arrives in a box of the running one waits for its end), and never inside an
    // open transaction: one that arrives then waits for its end. Its sender waits too.
    m_server.SetGate([this] { return m_nRunningRequests == 0 && !g_Connection.InTransaction(); });
    g_Connection.SetTransactionsEndedHook([this] { m_server.Resume(); });
    m_server.Listen(kHiddenWndClass, [this](const platform::ClassRequest& r) {
        ++m_nRunningRequests;
        std::optional<LRESULT> result = OnOutsideRequest(r);
        --m_nRunningRequests;
        m_server.Resume();
        return result;
    });

    return CVellMFCApp::InitInstance();
}

void CWdlApp::LoadPrinterSettings()
{
    settings::PrinterSettings printer;
    printer.type = m_nPrinterType;
    printer.port = m_nPort;
    printer.fieldSoftware = m_bPrinterCE;
    printer.pceModel = m_nPceModel;
    printer.pcePort = m_nPcePort;
    printer.canon = 0;
    settings::LoadPrinterSettings(printer);
    m_nPrinterType = BYTE(printer.type);
    m_nPort = BYTE(printer.port);
    m_bPrinterCE = printer.fieldSoftware;
    m_nPceModel = BYTE(printer.pceModel);
    m_nPcePort = BYTE(printer.pcePort);
    ZebraMode = printer.canon;
}

void CWdlApp::ReportHeldStores()
{
    if (!m_startWaits)
        return;
    const bool database = m_startWaits->Held(platform::Store::Database);
    const bool registry = m_startWaits->Held(platform::Store::Registry);
    m_startWaits.reset(); // from here on every statement waits its full time again
    m_missedDatabase = database;
    m_missedRegistry = registry;
    if (database && registry)
        ShowWarning(L"Databáza a nastavenia", L"sa nedajú prečítať!");
    else if (database)
        ShowWarning(L"Databáza sa nedá prečítať!");
    else if (registry)
        ShowWarning(L"Nastavenia sa nedajú prečítať!");
}

bool CWdlApp::ReadWhatTheStartMissed(platform::Store store)
{
    // The start says first what it could not read (a request or a tap may come before).
    FinishStart();
    if (m_startWaits)
        return false; // still starting
    if (!(store == platform::Store::Registry ? m_missedRegistry : m_missedDatabase))
        return true;
    // A store still held is waited for once here, not once for each of the reads.
    platform::WaitOnceForHeldStores once;
    platform::WatchForHeldStore watch(store);
    if (store == platform::Store::Registry) {
        if (!m_bKeysSet)
            ApplicationKeysStart();
        RegisterRunAtEvents();
        const HCURSOR cursor = GetCursor();
        ImportSettingsFile(); // a pending settings file, the quality codes
        SetCursor(cursor);
        LoadPrinterSettings();
        m_missedRegistry = watch.Held();
        return !m_missedRegistry;
    }
    OpenHeaderTable();
    MoveOldListNames();
    EnsureIndexes();
    theVyrezy.Reset(CString());
    theRovnacka.Reset(CString());
    theTyce.Reset(CString());
    theRezivo.Reset(CString());
    DatFile::FinishImports();
    FillListSelection();
    m_missedDatabase = watch.Held();
    return !m_missedDatabase;
}

bool CWdlApp::SettingsRead()
{
    if (ReadWhatTheStartMissed(platform::Store::Registry))
        return true;
    ShowWarning(L"Nastavenia sa nedajú prečítať!");
    return false;
}

BOOL CWdlApp::BeforeSwitch(CVellBaseDlg* pNewDlg)
{
    if (!m_bStarted)
        return TRUE; // the start's own switch to the main screen
    // The settings screens show and write back what was read of the profile; the list
    // selection shows the lists: neither opens over values that could not be read.
    const bool settings = ReadWhatTheStartMissed(platform::Store::Registry);
    const bool database = ReadWhatTheStartMissed(platform::Store::Database);
    if (!settings && (pNewDlg == m_pPrinterDlg || pNewDlg == m_pFirmDlg || pNewDlg == m_pCommDlg)) {
        ShowWarning(L"Nastavenia sa nedajú prečítať!");
        return FALSE;
    }
    if (!database && pNewDlg == m_pListSelectDlg) {
        ShowWarning(L"Databáza sa nedá prečítať!");
        return FALSE;
    }
    return TRUE;
}

// ---- shut-down ----------------------------------------------------------------------------

int CWdlApp::ExitInstance()
{
    WaitForRuntimeInstall(); // a start that ended early
    LeaveTheLogTablesReadAhead(); // the same
    if (m_registrations && m_registrations->Cancel())
        m_bEventsSet = true; // cleared below
    m_registrations.reset();
    if (m_oldNamesLook)
        m_oldNamesLook->Cancel();
    m_oldNamesLook.reset();
    m_oldNamesFound.reset();
    m_startWaits.reset();
    m_bInstanceTaken = false;
    if (m_bSecondInstance) {
        // The running instance's keys, events and task bar stay as they are.
        m_bSecondInstance = false;
        if (m_hMutex)
            CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return CWinApp::ExitInstance();
    }
    m_server.Close();
    platform::AfterShownOnDisplay(nullptr, nullptr, 0); // the other screens are not built now
    g_Connection.SetTransactionsEndedHook(nullptr);
    if (m_bStarted)
        m_wedge.Release();
    if (m_bEventsSet) {
        CeRunAppAtEvent(kSlavePath, NOTIFICATION_EVENT_NONE);
        m_bEventsSet = false;
    }
    DestroyScreens();
    if (CVellDBField* name = theHlavicka.Field(L"Riadok28"); name && m_bStarted)
        name->m_nLen = 20;
    if (m_pMainWnd) {
        if (m_pMainWnd->m_hWnd && ::IsWindow(m_pMainWnd->m_hWnd))
            m_pMainWnd->DestroyWindow();
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
    }
    ApplicationKeysEnd();
    DeviceFamilyEnd();
    if (m_bCompanions) {
        if (BackgroundProcess.hProcess) {
            TerminateProcess(BackgroundProcess.hProcess, 0);
            CloseHandle(BackgroundProcess.hProcess);
        }
        BackgroundProcess = PROCESS_INFORMATION{};
        if (m_scanEngineDeInit)
            m_scanEngineDeInit();
        m_bCompanions = false;
    }
    if (m_bClassRegistered) {
        UnregisterClass(kHiddenWndClass, AfxGetInstanceHandle());
        m_bClassRegistered = false;
    }
    if (m_hMutex) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    bool started = m_bStarted;
    m_bStarted = false;
    return started ? CVellMFCApp::ExitInstance() : CWinApp::ExitInstance();
}

// ---- settings and transfers ---------------------------------------------------------------

void CWdlApp::ImportSettingsFile() { settings::ImportSettingsFile(m_IniKeys); }

DatFile::ExportResult CWdlApp::ExportDatFiles()
{
    DatFile::ExportResult r = DatFile::ExportDatFiles(CurrentFileId, DatUi());
    CurrentFileId = r.currentFileId;
    return r;
}

void CWdlApp::ExportAndMarkTransferred()
{
    DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(CurrentFileId, DatUi());
    CurrentFileId = r.currentFileId;
}

void CWdlApp::MarkTransferred() { DatFile::MarkTransferred(DatUi()); }

void CWdlApp::MarkTransferred(const std::vector<long>& lists) { DatFile::MarkTransferred(lists, DatUi()); }

void CWdlApp::ImportDatFiles()
{
    DatFile::ImportResult r = DatFile::ImportDatFiles(CurrentFileId, DatUi());
    CurrentFileId = r.currentFileId;
}

void CWdlApp::FillListSelection()
{
    if (m_fillList)
        m_fillList();
}

// ---- application keys of the shell --------------------------------------------------------

BOOL CWdlApp::OnRawKey(UINT vk, BOOL down)
{
    if (vk < VK_F1 || vk > VK_F6 || !m_bStarted)
        return FALSE;
    if (down)
        ReadWhatTheStartMissed(platform::Store::Registry); // the keys' commands too
    CString command;
    if (!platform::RegReadString(HKEY_LOCAL_MACHINE, KeyPath(int(vk - VK_F1) + 1), L"", command))
        return FALSE;
    command.Trim();
    if (command.IsEmpty())
        return FALSE;
    if (down) {
        // The shell runs the key's command: the program, then its arguments.
        CString image = command, args;
        int blank = command.Find(L' ');
        if (blank > 0) {
            image = command.Left(blank);
            args = command.Mid(blank + 1);
        }
        PROCESS_INFORMATION pi;
        if (CreateProcessW(image, args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi) && pi.hProcess)
            CloseHandle(pi.hProcess);
    }
    return TRUE;
}

// ---- outside requests ---------------------------------------------------------------------

// Only the relay's own requests run; any other frame (a window message such as
// WM_CLOSE or WM_SETTEXT with an address from another process) is refused.
std::optional<LRESULT> CWdlApp::OnOutsideRequest(const platform::ClassRequest& request)
{
    if (!IsRelayRequest(request, VellMessageId))
        return std::nullopt;
    if (request.kind == platform::ClassRequest::KeyEvent) {
        keybd_event(BYTE(request.wParam), 0, DWORD(request.lParam), 0);
        return 0;
    }
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return 0;
    return ::SendMessage(m_pMainWnd->m_hWnd, request.message, 0, request.lParam);
}

bool CWdlApp::ListScreenActive() const
{
    CVellBaseDlg* active = GetActiveDlg();
    for (int i : kListScreens)
        if (active && active == m_screens[i])
            return true;
    return false;
}

void CWdlApp::HandleRequest(LPARAM code)
{
    // A request that comes before the other screens are built has them built first: it
    // works on the list selection or on the active entry screen.
    FinishStart();
    ReadWhatTheStartMissed(platform::Store::Registry);
    // The header dataset of a screen that works on a list keeps what it holds: that
    // screen's next switch reads the database's part.
    if (!ListScreenActive())
        ReadWhatTheStartMissed(platform::Store::Database);
    // The export and the import leave CurrentFileId at the last list they handled, for
    // the list selection to select; a screen that works on a list keeps its list.
    const long current = CurrentFileId;
    const bool keepList = ListScreenActive();
    switch (code) {
    case VELLMSG_LOAD_INI:
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        ImportSettingsFile();
        SetCursor(nullptr);
        break;
    case VELLMSG_EXPORT:
        ExportAndMarkTransferred();
        TakeOverTransferMark();
        if (keepList)
            CurrentFileId = current;
        FillListSelection();
        SetCursor(nullptr);
        break;
    case VELLMSG_IMPORT:
        ImportDatFiles();
        if (keepList)
            CurrentFileId = current;
        FillListSelection();
        SetCursor(nullptr);
        break;
    case VELLMSG_FOCUS_LISTS:
        if (m_screens[kListSelectScreen])
            m_screens[kListSelectScreen]->InitDialog();
        SetCursor(nullptr);
        break;
    case VELLMSG_ACTIVATE:
        if (CVellBaseDlg* active = GetActiveDlg()) {
            active->ShowFullScreen();
            ::SetForegroundWindow(active->m_hWnd);
        }
        break;
    case VELLMSG_SCAN: {
        CVellBaseDlg* active = GetActiveDlg();
        for (int i : {kVyrezyScreen, kRovnackaScreen, kTyceScreen, kRezivoScreen}) {
            if (active && active == m_screens[i]) {
                if (m_screenScan[i])
                    m_screenScan[i]();
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

LRESULT HiddenWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (VellMessageId == 0 || message != VellMessageId)
        return DefWindowProcW(hWnd, message, wParam, lParam);
    theApp.HandleRequest(lParam);
    return 0;
}
