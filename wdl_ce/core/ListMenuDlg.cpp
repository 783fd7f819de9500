// The list menu.
#include "ListMenuDlg.h"

#include "Keyboards.h"
#include "ListSelectDlg.h"
#include "Schema.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CListMenuDlg, CVellKeybDlg)

namespace {

const platform::DialogTemplateRegistration kTemplate({CListMenuDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", CListMenuDlg::IDC_TITLE, 0, 0, 240, 20),
        HIDDENBUTTON(CListMenuDlg::IDC_HEADER),
        HIDDENBUTTON(CListMenuDlg::IDC_VYREZY),
        HIDDENBUTTON(CListMenuDlg::IDC_EVALUATION),
        HIDDENBUTTON(CListMenuDlg::IDC_ROVNACKA),
        HIDDENBUTTON(CListMenuDlg::IDC_TYCE),
        HIDDENBUTTON(CListMenuDlg::IDC_REZIVO),
    }});

// Positions of the target screens in the application's screen table.
constexpr int kHeaderScreen = 4, kVyrezyScreen = 5, kEvalMenuScreen = 7, kRovnackaScreen = 10, kTyceScreen = 11,
              kRezivoScreen = 12;

} // namespace

CListMenuDlg::CListMenuDlg() : CVellKeybDlg(IDD) {}

CListMenuDlg::~CListMenuDlg() = default;

// One LOGFONT serves the whole setup: the default font is made bold and 120 high for the title.
// The title text is left blank here, because it depends on CurrentFileId and InitDialog fills it
// in.
BOOL CListMenuDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 120;
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    SetFont(IDC_TITLE, lf);
    SetKeyboard(&keybListMenu);
    return TRUE;
}

void CListMenuDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    SetTitle();
}

// Scans the header rows for the one whose ID_File equals CurrentFileId. The break matters: it
// leaves the dataset on that row. Without a match the scan runs to the end, the name stays empty
// and the title reads just "Zoznam: ".
void CListMenuDlg::SetTitle()
{
    CString name;
    theHlavicka.Reset(CString());
    for (theHlavicka.MoveFirstDS(); !theHlavicka.Eof(); theHlavicka.MoveNextDS()) {
        if (long(theHlavicka.Load(L"ID_File").lVal) == CurrentFileId) {
            name = theHlavicka.LoadFormated(L"Riadok28");
            break;
        }
    }
    // No such list: the title names none.
    SetDlgItemText(IDC_TITLE, CString::Formatted(L"Zoznam: %s", name));
}

HBRUSH CListMenuDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellKeybDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CListMenuDlg::OnCancel()
{
    if (theApp.m_pListSelectDlg)
        theApp.SwitchToDialog(theApp.m_pListSelectDlg, FALSE);
}

// Turns a key's control ID into a screen number and switches there, so IDC_TYCE gives target 11
// and then Screen(11). A target of -1 means that the command is none of the menu's own keys, and
// it goes on to the base class.
BOOL CListMenuDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0)
        return TRUE; // Enter does nothing here
    if (HIWORD(wParam) == BN_CLICKED) {
        int target = -1;
        switch (LOWORD(wParam)) {
        case IDC_HEADER: target = kHeaderScreen; break;
        case IDC_VYREZY: target = kVyrezyScreen; break;
        case IDC_ROVNACKA: target = kRovnackaScreen; break;
        case IDC_TYCE: target = kTyceScreen; break;
        case IDC_REZIVO: target = kRezivoScreen; break;
        case IDC_EVALUATION: target = kEvalMenuScreen; break;
        default: break;
        }
        if (target >= 0) {
            // A screen that this build lacks does nothing.
            if (CVellBaseDlg* screen = theApp.Screen(target)) {
                // The mode is set before the switch, so that the header screen already has it when
                // it is brought up.
                if (target == kHeaderScreen)
                    screen->m_nMode = 1;
                theApp.SwitchToDialog(screen, FALSE);
            }
            // A menu key counts as handled even when no screen was found for it, so the base class
            // does not see it.
            return TRUE;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}
