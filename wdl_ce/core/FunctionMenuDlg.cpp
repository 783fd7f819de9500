// The function menu: its pages, the switches to the settings screens, delete all and
// ActiveSync.
#include "FunctionMenuDlg.h"

#include "Keyboards.h"
#include "Schema.h"
#include "VORecordset.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CFunctionMenuDlg, CVellKeybDlg)

namespace {

const platform::DialogTemplateRegistration kTemplate({CFunctionMenuDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Funkčné menu", CFunctionMenuDlg::IDC_TITLE, 0, 0, 240, 20),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_DELETE_ALL),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_STOCK_PAGE),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_BUILD_STOCK),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_DELETE_DISPATCHED),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_MODEM),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_INTERNET),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_BACKUP_PAGE),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_BACKUP),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_FIRM),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_RESTORE),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_CARD_COPY),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_PRINTER),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_SETTINGS),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_ACTIVESYNC),
        HIDDENBUTTON(CFunctionMenuDlg::IDC_SPECIES),
    }});

// Positions of the target screens in the application's screen table.
constexpr int kPrinterScreen = 9, kFirmScreen = 13, kSettingsScreen = 14, kCommScreen = 15, kSpeciesScreen = 16;

} // namespace

CFunctionMenuDlg::CFunctionMenuDlg() : CVellKeybDlg(IDD) {}

CFunctionMenuDlg::~CFunctionMenuDlg()
{
    // Closing the handle only gives up this program's reference; a running ActiveSync is not ended
    // by it.
    if (m_activeSync.hProcess)
        CloseHandle(m_activeSync.hProcess);
}

BOOL CFunctionMenuDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 120;
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    SetFont(IDC_TITLE, lf);
    SetDlgItemText(IDC_TITLE, L"Funkčné menu");
    SetKeyboard(&keybFunctionMenu);
    return TRUE;
}

HBRUSH CFunctionMenuDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the title gets its own colours; every other control, and a call without a window, goes
    // to the base class.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellKeybDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Goes back one level: from the backup or stock page to the first page, from there to the main
// screen. Without a main screen the menu stays up.
void CFunctionMenuDlg::OnCancel()
{
    if (GetKeyboard() == &keybBackupMenu || GetKeyboard() == &keybStockMenu) {
        SetKeyboard(&keybFunctionMenu);
        return;
    }
    if (theApp.MainScreen())
        theApp.SwitchToDialog(theApp.MainScreen(), FALSE);
}

// A negative mode leaves the screen's m_nMode as it was; otherwise the mode is set before the
// switch, so that the screen already has it when it comes up. The modem key passes 2, the settings
// answer of the FTP question 3.
void CFunctionMenuDlg::SwitchToScreen(int index, int mode)
{
    // A screen that this build lacks does nothing.
    if (CVellBaseDlg* screen = theApp.Screen(index)) {
        if (mode >= 0)
            screen->m_nMode = mode;
        theApp.SwitchToDialog(screen, FALSE);
    }
}

BOOL CFunctionMenuDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Has to stand before the test below: BN_CLICKED is 0, so Enter would pass as a click, match
    // no case and reach the base class, whose usual answer to IDOK is to close the dialog.
    if (wParam == IDOK && lParam == 0)
        return TRUE; // Enter does nothing here
    if (HIWORD(wParam) != BN_CLICKED)
        return CVellKeybDlg::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_STOCK_PAGE: SetKeyboard(&keybStockMenu); return TRUE;
    case IDC_BACKUP_PAGE: SetKeyboard(&keybBackupMenu); return TRUE;
    case IDC_PRINTER: SwitchToScreen(kPrinterScreen); return TRUE;
    case IDC_FIRM: SwitchToScreen(kFirmScreen); return TRUE;
    case IDC_SPECIES: SwitchToScreen(kSpeciesScreen); return TRUE;
    case IDC_SETTINGS: SwitchToScreen(kSettingsScreen); return TRUE;
    case IDC_MODEM: SwitchToScreen(kCommScreen, 2); return TRUE;
    case IDC_ACTIVESYNC: OnActiveSync(); return TRUE;
    case IDC_INTERNET: OnFtpUpload(); return TRUE;
    case IDC_BACKUP: OnBackup(); return TRUE;
    case IDC_RESTORE: OnRestore(); return TRUE;
    case IDC_CARD_COPY: OnCardCopy(); return TRUE;
    case IDC_BUILD_STOCK: OnBuildStock(); return TRUE;
    case IDC_DELETE_DISPATCHED: OnDeleteDispatched(); return TRUE;
    case IDC_DELETE_ALL: OnDeleteAll(); return TRUE;
    default: break;
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}

// Drops the six tables in one transaction, so that a power loss on the way leaves
// either every table or none (no pieces whose list a new list's ID_File would take
// over); then ends the program, whose next start creates the tables empty.
void CFunctionMenuDlg::OnDeleteAll()
{
    // Both questions must be answered with yes; until then nothing has been touched.
    if (theApp.AskYesNo(L"Vymazať údaje?") != IDYES)
        return;
    if (theApp.AskYesNo(L"Všetky údaje budú vymazané!", L"Skutočne všetko vymazať?") != IDYES)
        return;
    bool ok;
    {
        // The inner block ends the transaction object's life before the warning is shown or the
        // program ends. If no transaction could be started, ok is false from the outset and no
        // table is dropped.
        CVellDBTransaction t;
        ok = t.IsActive();
        // The casts give the braced list one element type, which the loop needs to deduce it.
        for (CVellDBDataset* ds : {static_cast<CVellDBDataset*>(&theHlavicka), static_cast<CVellDBDataset*>(&theVyrezy),
                                   static_cast<CVellDBDataset*>(&theRovnacka), static_cast<CVellDBDataset*>(&theTyce),
                                   static_cast<CVellDBDataset*>(&theRezivo), static_cast<CVellDBDataset*>(&theNastavenia)}) {
            // After the first failed drop ok stays false, so the remaining tables are passed over
            // and the rollback restores those already dropped. A table that does not exist is no
            // failure.
            if (ok && ds->m_pRecordset)
                ok = ds->m_pRecordset->Open(L"DROP TABLE IF EXISTS " + ds->m_strTable) != 0;
        }
        // The result of the commit decides as well: if it fails, the warning appears and the
        // program keeps running instead of ending.
        if (ok)
            ok = t.Commit();
        else
            t.Rollback();
    }
    if (!ok) {
        theApp.ShowWarning(L"Chyba!", L"Údaje neboli vymazané.");
        return;
    }
    theApp.SwitchToDialog(nullptr, FALSE);
}

// Starts ActiveSync unless its window is open or the copy started before still runs.
void CFunctionMenuDlg::OnActiveSync()
{
    // This test also finds an ActiveSync started by someone else; the handle test below covers the
    // menu's own copy while its window is not up yet.
    if (::FindWindow(kActiveSyncWindow, kActiveSyncWindow))
        return;
    if (m_activeSync.hProcess) {
        DWORD code = 0;
        // When the exit code cannot be read, the process counts as ended and a new one is started.
        if (GetExitCodeProcess(m_activeSync.hProcess, &code) && code == STILL_ACTIVE)
            return;
        CloseHandle(m_activeSync.hProcess);
        // Cleared at once, so that the destructor does not close the same handle a second time if
        // the new start fails.
        m_activeSync = PROCESS_INFORMATION{};
    }
    PROCESS_INFORMATION pi;
    // Stored only on success, because pi holds nothing usable otherwise. After a failure
    // m_activeSync stays empty and the next key press tries again.
    if (CreateProcessW(kActiveSyncPath, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        m_activeSync = pi;
}
