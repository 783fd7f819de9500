#pragma once
// The application object of WDL_CE: start-up and shut-down, the hidden request
// window, the message boxes and the status window, and the members that the
// screens, transfers and lookups reach through theApp.
//
// Screens: the 17 screen pointers are constructed in table order by InitInstance
// (ConstructScreens). A screen that is not built yet keeps a NULL slot, which
// creation, requests and shut-down skip.
#include <functional>
#include <memory>
#include <optional>

#include "BarcodeWedge.h"
#include "BusyWait.h"
#include "Coll.h"
#include "DatFile.h"
#include "LookupClient.h"
#include "Processes.h"
#include "VellADOCEApp.h"
#include "WdlBoxes.h"
#include "WindowClassIpc.h"
#include "WorkAhead.h"

class CMainDlg;
class CNewListDlg;
class CListMenuDlg;
class CListSelectDlg;
class CHeaderDlg;
class CVyrezyDlg;
class CFunctionMenuDlg;
class CEvalMenuDlg;
class CEvalViewDlg;
class CPrinterDlg;
class CRovnackaDlg;
class CTyceDlg;
class CRezivoDlg;
class CFirmDlg;
class CSettingsDlg;
class CCommSettingsDlg;
class CSpeciesDlg;

// "WM_VELL_MESSAGE" request codes (lParam).
constexpr LPARAM VELLMSG_LOAD_INI = 3;
constexpr LPARAM VELLMSG_EXPORT = 4;
constexpr LPARAM VELLMSG_IMPORT = 5;
constexpr LPARAM VELLMSG_FOCUS_LISTS = 6;
constexpr LPARAM VELLMSG_ACTIVATE = 51;
constexpr LPARAM VELLMSG_SCAN = 52;

// The hidden window's class; other processes see it as "WCE_clsWDL_CE".
inline constexpr wchar_t kHiddenWndClass[] = L"clsWDL_CE";
// How long start-up waits for the display to show the main screen before it builds the
// other screens all the same (a display that never shows the program's window).
inline constexpr DWORD kScreensLatestMs = 2000;
inline constexpr wchar_t kVellMessageName[] = L"WM_VELL_MESSAGE";
// The application keys' registry (HKEY_LOCAL_MACHINE) and the relay's device path.
inline constexpr wchar_t kShellKeys[] = L"Software\\Microsoft\\Shell\\Keys";
inline constexpr wchar_t kSlavePath[] = L"\\WDL_CE\\Slave.exe";

// Number of "WM_VELL_MESSAGE" (0 until start-up registered it).
extern UINT VellMessageId;
// "Flags" of 40C1..40C6 as found at start-up (variant with 40C6).
extern DWORD SavedKeyFlags[6];
// The background companion program.
extern PROCESS_INFORMATION BackgroundProcess;
// 1 when "\Windows\ACCAPI.dll", respectively the folder "\iNand", exists.
extern int DeviceHasAccApi;
extern int DeviceHasINand;
// The line-print mode of the printing layer ("Printer"/"Canon").
extern int ZebraMode;
// ID_File of the list being worked on; -1 while a new list is made.
extern long CurrentFileId;

LRESULT HiddenWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CWdlApp : public CVellADOCEApp {
    DECLARE_DYNAMIC(CWdlApp)
public:
    static constexpr int kScreenCount = 17;
    static constexpr int kFunctionMenuScreen = 6; // table position of the function menu

    CWdlApp();
    ~CWdlApp() override;

    // Before the window system comes up: the single-instance check, then (in the one
    // instance that runs) the runtime install begins.
    void StartBesideWindowSystem() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    // ---- boxes (WdlBoxes.cpp) ---------------------------------------------------------
    // "Pozor!" with up to three lines (NULL: empty line) and OK; returns 1.
    int ShowWarning(LPCTSTR line1, LPCTSTR line2 = nullptr, LPCTSTR line3 = nullptr);
    // "Otázka" with "Áno"/"Nie"; returns IDYES (6) or IDNO (7).
    int AskYesNo(LPCTSTR line1, LPCTSTR line2 = nullptr, LPCTSTR line3 = nullptr);
    // The status window with one line (nCmdShow: SW_SHOW); hide it with HideStatus.
    void ShowStatus(int nCmdShow, LPCTSTR text);
    void HideStatus();

    // ---- settings, transfers ----------------------------------------------------------
    void ImportSettingsFile();
    // DAT export of the marked lists / marking them transferred / DAT import; each keeps
    // CurrentFileId at the last list handled.
    DatFile::ExportResult ExportDatFiles();
    void MarkTransferred();
    // Both in one, the marks made while the files are written (the export request).
    void ExportAndMarkTransferred();
    // Only these lists (those whose files a transfer handed over whole).
    void MarkTransferred(const std::vector<long>& lists);
    void ImportDatFiles();
    // Sends the marked lists through the modem on "COM1:" (ModemTransfer.cpp); always 1.
    int ModemTransfer();
    // The header table's checks of start-up: older layouts extended, old list names
    // moved (also after a restore). `found` is what a look made before said: false when
    // no row has a name left in the old column, which then is not searched again.
    void OpenHeaderTable();
    void MoveOldListNames(std::optional<bool> found = std::nullopt);

    // ---- lookup client and barcode wedge ----------------------------------------------
    int NetCreate() { return m_lookup.NetCreate(); }
    int NetConnect() { return m_lookup.NetConnect(); }
    BOOL NetSend(const CString& text) { return m_lookup.NetSend(text); }
    BOOL NetReceive(CString& text) { return m_lookup.NetReceive(text); }
    void NetClose() { m_lookup.NetClose(); }
    int WmsOpen() { return m_wedge.WmsOpen(); }
    void WmsClose() { m_wedge.WmsClose(); }
    CLookupClient& Lookup() { return m_lookup; }
    CBarcodeWedge& Wedge() { return m_wedge; }

    // ---- printing layer (reports/PrintLayer.cpp, PrintLayer.h) -------------------------
    // End of a printed line with the page rule (a page break with "Strana: " when 8 or
    // fewer lines are left); end of a page with its footer.
    void Print_LF() override;
    void Print_FF() override;
    void SetDoubleWidth(BOOL on);
    void SetBoldMode(BOOL on);
    void SetUnderlineMode(BOOL on);
    void PrintText(CString text);
    void PrintBoldText(CString text);
    // FALSE when the printer did not open: after "Chyba!", or with the printing component
    // after the component's own box; the job then shows its own "Chyba!" as well.
    BOOL OpenPrinter(BYTE type, BYTE lines, CString docName);
    // FALSE (after "Chyba!") when the job failed; an RTF job is then not copied. The job
    // shows nothing more for it.
    BOOL ClosePrinter(CString docName);

    // ---- screens ----------------------------------------------------------------------
    // The main screen.
    CVellBaseDlg* MainScreen() const;
    // The screen of table position i (0..16) as its base class; NULL when not built.
    CVellBaseDlg* Screen(int i) const { return i >= 0 && i < kScreenCount ? m_screens[i] : nullptr; }
    // Leaves a settings screen for the function menu (or, without it, the screen before).
    void ReturnToFunctionMenu(CVellBaseDlg* from);
    // Refills the list selection (nothing without the screen).
    void FillListSelection();
    // Builds the screens that are not built yet. Start-up builds only the main screen and
    // leaves the rest until the main screen is on the display (the user sees it sooner); a
    // request, or a test, that comes first gets them built at once, and a switch to a screen
    // not built yet builds that one.
    void FinishStart();

    // The shell's application keys: F1..F6 run the command of 40C1..40C6.
    BOOL OnRawKey(UINT vk, BOOL down) override;

    // What a start could not read while another program held the registry or the
    // database is read again once the store can be read: before a screen is shown (a
    // screen that shows such values stays closed, after a box, while they cannot be
    // read), before a print job and before an outside request. The registry's part: the
    // application keys, the run-at-event registrations, a pending settings file and the
    // quality codes, the printer settings. The database's: the header table's checks, the
    // piece tables, the import leftovers, the list selection. True when nothing of that
    // store is missing.
    bool ReadWhatTheStartMissed(platform::Store store);
    // The registry's part; false after the box "Nastavenia sa nedajú prečítať!".
    bool SettingsRead();
    BOOL BeforeSwitch(CVellBaseDlg* pNewDlg) override;

    // Runs a request code as "WM_VELL_MESSAGE" does (HiddenWndProc). The requests work
    // on datasets of their own: the screens' datasets keep their values, filter and
    // position.
    void HandleRequest(LPARAM code);
    // TRUE while a screen that works on the current list is active (also under a box).
    bool ListScreenActive() const;
    // Outside requests that have arrived and wait (for an open transaction to end, or
    // for the running request).
    size_t WaitingRequests() const { return m_server.WaitingRequests(); }

    CMainDlg* m_pMainDlg = nullptr;
    CNewListDlg* m_pNewListDlg = nullptr;
    CListMenuDlg* m_pListMenuDlg = nullptr;
    CListSelectDlg* m_pListSelectDlg = nullptr;
    CHeaderDlg* m_pHeaderDlg = nullptr;
    CVyrezyDlg* m_pVyrezyDlg = nullptr;
    CFunctionMenuDlg* m_pFunctionMenuDlg = nullptr;
    CEvalMenuDlg* m_pEvalMenuDlg = nullptr;
    CEvalViewDlg* m_pEvalViewDlg = nullptr;
    CPrinterDlg* m_pPrinterDlg = nullptr;
    CRovnackaDlg* m_pRovnackaDlg = nullptr;
    CTyceDlg* m_pTyceDlg = nullptr;
    CRezivoDlg* m_pRezivoDlg = nullptr;
    CFirmDlg* m_pFirmDlg = nullptr;
    CSettingsDlg* m_pSettingsDlg = nullptr;
    CCommSettingsDlg* m_pCommDlg = nullptr;
    CSpeciesDlg* m_pSpeciesDlg = nullptr;
    CInfoDlg* m_pInfoDlg = nullptr;
    CStringList m_IniKeys;

    // Base pointers of the screens in table order, and the Scan hooks of the
    // piece-entry screens (set where they are constructed).
    CVellBaseDlg* m_screens[kScreenCount] = {};
    std::function<void()> m_screenScan[kScreenCount];
    // The list selection's show hook and refill (set where it is constructed).
    std::function<void()> m_fillList;

    // The scan engine (Wandlink): HH_Decode_Init(1) with keystroke results at start, which
    // also binds the entry screens' scan trigger; HH_Decode_DeInit at exit.
    std::function<void()> m_scanEngineInit;
    std::function<void()> m_scanEngineDeInit;

private:
    void DeviceFamilyStart();
    void DeviceFamilyEnd();
    void ApplicationKeysStart();
    void ApplicationKeysEnd();
    void ConstructScreens();
    void DestroyScreens();
    // The single-instance mutex, taken once per start (m_bSecondInstance says the result).
    void TakeSingleInstance();
    // The relay runs at wake-up and on network connection (one durable registry commit).
    static void RegisterRunAtEvents();
    std::optional<LRESULT> OnOutsideRequest(const platform::ClassRequest& request);
    // Line-print mode (PrintLayer.cpp).
    BOOL OpenLinePrint();
    BOOL CloseLinePrint();
    void SendLinePrintBuffer();
    void SendLinePrintFile(LPCWSTR devicePath);
    void SendZebraPreamble();

    CLookupClient m_lookup;
    CBarcodeWedge m_wedge;
    platform::WindowClassServer m_server;
    int m_nRunningRequests = 0;
    HANDLE m_hMutex = nullptr;
    bool m_bInstanceTaken = false;
    // The run-at-event registrations of the start, on a thread of their own.
    std::unique_ptr<platform::WorkAhead> m_registrations;
    // Whether a list name still stands in the old column, looked at beside the start on a
    // thread of its own (a search of every list), and its answer.
    void LookForOldListNames();
    std::unique_ptr<platform::WorkAhead> m_oldNamesLook;
    std::optional<bool> m_oldNamesFound;
    // A database or registry held by another program is waited for once through the start;
    // what could not be read is then said once.
    void ReportHeldStores();
    std::optional<platform::WaitOnceForHeldStores> m_startWaits;
    // What the start could not read, by store, until it is read again.
    bool m_missedRegistry = false;
    bool m_missedDatabase = false;
    // The start's reads of the printer settings ("Printer"), with the current values as
    // defaults.
    void LoadPrinterSettings();
    // What start-up did, so that shut-down undoes only that.
    bool m_bSecondInstance = false;
    bool m_bDeviceFamily = false;
    bool m_bClassRegistered = false;
    bool m_bKeysSet = false;
    bool m_bCompanions = false;
    bool m_bStarted = false;
    bool m_bScreensBuilt = false;
    bool m_bEventsSet = false;
    // The running line-print job: its printer type to restore, and whether a write failed.
    BYTE m_nLinePrintSavedType = 0;
    BOOL m_bLinePrintFailed = FALSE;
};

extern CWdlApp theApp;
