// The evaluation and print menu: its keys, option latches and navigation. The print
// jobs are in PrintJobs.cpp.
#include "EvalMenuDlg.h"

#include "EvalViewDlg.h"
#include "Keyboards.h"
#include "ReportData.h"
#include "Schema.h"
#include "WdlApp.h"

// Runs the menu from which the current list is viewed, printed or given texts and transport data.
// Key presses arrive in OnCommand as button clicks and go to one handler each. The report options
// have no members of their own: they are KEYF_INVERT bits in the shared table keysEvalMenu,
// changed by the option handlers and read through IsLatched. InitDialog loads the list's mode and
// title and decides whether cached results still apply.
IMPLEMENT_DYNAMIC(CEvalMenuDlg, CVellKeybDlg)

namespace {

// Apart from the title, the controls are hidden buttons whose ids are the cases of OnCommand. A
// new command needs an entry in both places.
const platform::DialogTemplateRegistration kTemplate({CEvalMenuDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", CEvalMenuDlg::IDC_TITLE, 0, 0, 240, 20),
        HIDDENBUTTON(CEvalMenuDlg::IDC_OVERVIEW),
        HIDDENBUTTON(CEvalMenuDlg::IDC_KOMPL1),
        HIDDENBUTTON(CEvalMenuDlg::IDC_TRIEDENIE),
        HIDDENBUTTON(CEvalMenuDlg::IDC_NARROW_PAGE),
        HIDDENBUTTON(CEvalMenuDlg::IDC_KOMPL2),
        HIDDENBUTTON(CEvalMenuDlg::IDC_NARROW_COMPLETE),
        HIDDENBUTTON(CEvalMenuDlg::IDC_NARROW_COMPLETE_SORTED),
        HIDDENBUTTON(CEvalMenuDlg::IDC_NARROW_SORTED),
        HIDDENBUTTON(CEvalMenuDlg::IDC_PRINT),
        HIDDENBUTTON(CEvalMenuDlg::IDC_PRINT_NO_HEADER),
        HIDDENBUTTON(CEvalMenuDlg::IDC_EXPORT_A),
        HIDDENBUTTON(CEvalMenuDlg::IDC_EXPORT_D),
        HIDDENBUTTON(CEvalMenuDlg::IDC_TEXT),
        HIDDENBUTTON(CEvalMenuDlg::IDC_TRANSPORT),
    }});

// Positions of the header screen in the application's screen table.
constexpr int kHeaderScreen = 4;

// The keys that exclude each other. KEY_TRIEDENIE is left out because sorting combines with any of
// them.
constexpr int kRadioKeys[] = {CEvalMenuDlg::KEY_KOMPL1, CEvalMenuDlg::KEY_KOMPL2, CEvalMenuDlg::KEY_EXPORT_A,
                              CEvalMenuDlg::KEY_EXPORT_D};

} // namespace

CEvalMenuDlg::CEvalMenuDlg() : CVellKeybDlg(IDD) {}

CEvalMenuDlg::~CEvalMenuDlg() = default;

// The key argument is an index into keysEvalMenu, one of the KEY_ values, and not a control id.
BOOL CEvalMenuDlg::IsLatched(int key)
{
    return (keysEvalMenu[key].m_nFlags & KEYF_INVERT) != 0;
}

BOOL CEvalMenuDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfHeight = 120;
    lf.lfWeight = FW_BOLD;
    SetFont(IDC_TITLE, lf);
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    SetKeyboard(&keybEvalMenu);
    return TRUE;
}

void CEvalMenuDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    // Each list's own type: a type this program does not know reads as a receipt, never
    // as the mode of the list evaluated before.
    m_nListMode = 0;
    // The lookup has to succeed before theHlavicka is read, because the fields come from the row
    // it finds. Without a header row the mode stays 0 and the title shows no name.
    if (FindHeaderRow(CurrentFileId))
        m_nListMode = ListModeOf(theHlavicka.LoadFormated(L"Typ"));
    SetDlgItemText(IDC_TITLE, CString::Formatted(L"Zoznam: %s", ListName()));
    m_bHeaderDetails = TRUE;
    // Coming back from any other screen keeps the transport flag and the filled overview.
    if (m_pPrevDlg && m_pPrevDlg == theApp.Screen(2)) {
        // A list just opened: its transport volume and overview are computed afresh.
        m_bTransportValid = FALSE;
        if (theApp.m_pEvalViewDlg)
            theApp.m_pEvalViewDlg->ClearFilled();
    }
}

CString CEvalMenuDlg::ListName()
{
    return FindHeaderRow(CurrentFileId) ? theHlavicka.LoadFormated(L"Riadok28") : CString();
}

HBRUSH CEvalMenuDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellKeybDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CEvalMenuDlg::OnCancel()
{
    // Cancel goes back one level at a time: from the narrow print page to the first key page, and
    // only from there to the list menu.
    if (GetKeyboard() == &keybPrintMenu) {
        SetKeyboard(&keybEvalMenu);
        return;
    }
    if (CVellBaseDlg* listMenu = theApp.Screen(2))
        theApp.SwitchToDialog(listMenu, FALSE);
}

BOOL CEvalMenuDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A real button click carries the window handle in lParam, so a zero there singles out the
    // Enter key.
    if (wParam == IDOK && lParam == 0)
        return TRUE; // Enter does nothing here
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_OVERVIEW: OnOverview(); return TRUE;
        case IDC_KOMPL1: OnOptionKompl1(); return TRUE;
        case IDC_KOMPL2: OnOptionKompl2(); return TRUE;
        case IDC_EXPORT_A: OnOptionExportA(); return TRUE;
        case IDC_EXPORT_D: OnOptionExportD(); return TRUE;
        case IDC_TRIEDENIE: OnOptionTriedenie(); return TRUE;
        case IDC_PRINT: OnPrint(); return TRUE;
        case IDC_PRINT_NO_HEADER: OnPrintNoHeader(); return TRUE;
        case IDC_TEXT: OnText(); return TRUE;
        case IDC_TRANSPORT: OnTransport(); return TRUE;
        case IDC_NARROW_PAGE: OnNarrowPage(); return TRUE;
        case IDC_NARROW_COMPLETE: OnNarrowComplete(); return TRUE;
        case IDC_NARROW_COMPLETE_SORTED: OnNarrowCompleteSorted(); return TRUE;
        case IDC_NARROW_SORTED: OnNarrowSorted(); return TRUE;
        default: break;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}

void CEvalMenuDlg::OnOverview()
{
    if (theApp.m_pEvalViewDlg)
        theApp.SwitchToDialog(theApp.m_pEvalViewDlg, FALSE);
}

void CEvalMenuDlg::RepaintKey(int key)
{
    CRect r = KeyRect(keybEvalMenu, keysEvalMenu[key]);
    InvalidateRect(&r, TRUE);
}

// Moves the latch within the group. With KOMPL1 on, pressing EXPORT_A clears all four and sets
// EXPORT_A; pressing EXPORT_A again clears all four and sets none, so the group can be entirely
// off.
void CEvalMenuDlg::OnRadioOption(int key)
{
    // Must be read before the loop, which clears this key's own bit too.
    const bool wasLatched = IsLatched(key);
    for (int k : kRadioKeys)
        keysEvalMenu[k].m_nFlags &= ~KEYF_INVERT;
    if (!wasLatched)
        keysEvalMenu[key].m_nFlags |= KEYF_INVERT;
    // All four are repainted, since the key that lost its latch changes as well as the pressed
    // one.
    for (int k : kRadioKeys)
        RepaintKey(k);
}

void CEvalMenuDlg::OnOptionKompl1() { OnRadioOption(KEY_KOMPL1); }
void CEvalMenuDlg::OnOptionKompl2() { OnRadioOption(KEY_KOMPL2); }
void CEvalMenuDlg::OnOptionExportA() { OnRadioOption(KEY_EXPORT_A); }
void CEvalMenuDlg::OnOptionExportD() { OnRadioOption(KEY_EXPORT_D); }

void CEvalMenuDlg::OnOptionTriedenie()
{
    keysEvalMenu[KEY_TRIEDENIE].m_nFlags ^= KEYF_INVERT;
    RepaintKey(KEY_TRIEDENIE);
}

void CEvalMenuDlg::OnText()
{
    if (CVellBaseDlg* header = theApp.Screen(kHeaderScreen)) {
        // The mode is set before the switch so that the header screen already has it when it
        // opens; texts use 2 and transport uses 3.
        header->m_nMode = 2;
        theApp.SwitchToDialog(header, FALSE);
    }
}

void CEvalMenuDlg::OnTransport()
{
    // Summing the volumes is skipped while the flag holds; InitDialog drops it when a list is
    // opened from the list menu.
    if (!m_bTransportValid)
        RecalcTransportVolume();
    if (CVellBaseDlg* header = theApp.Screen(kHeaderScreen)) {
        header->m_nMode = 3;
        theApp.SwitchToDialog(header, FALSE);
    }
}

void CEvalMenuDlg::OnNarrowPage()
{
    SetKeyboard(&keybPrintMenu);
}
