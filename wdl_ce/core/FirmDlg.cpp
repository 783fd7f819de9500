// The firm-lines screen.
#include "FirmDlg.h"

#include "Keyboards.h"
#include "Schema.h"
#include "WdlApp.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CFirmDlg, CVellDBDialog)

namespace {

constexpr int kLabels[settings::kFirmLines] = {1081, 1082, 1083, 1084};
// The edit ids are not contiguous: 1078 to 1080, then 1085, because 1081 to 1084 belong to the
// labels. Loops have to go through these tables instead of adding n to the first id.
constexpr int kEdits[settings::kFirmLines] = {CFirmDlg::IDC_FIRMA1, CFirmDlg::IDC_FIRMA2, CFirmDlg::IDC_FIRMA3,
                                              CFirmDlg::IDC_FIRMA4};

const platform::DialogTemplateRegistration g_template({CFirmDlg::IDD, L"Firma", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Firma:", 1081, 0, 3, 240, 17),
        EDITTEXT(CFirmDlg::IDC_FIRMA1, 0, 21, 240, 22),
        LTEXT(L"", 1082, 0, 0, 0, 0),
        EDITTEXT(CFirmDlg::IDC_FIRMA2, 0, 42, 240, 22),
        LTEXT(L"", 1083, 0, 0, 0, 0),
        EDITTEXT(CFirmDlg::IDC_FIRMA3, 0, 63, 240, 22),
        LTEXT(L"", 1084, 0, 0, 0, 0),
        EDITTEXT(CFirmDlg::IDC_FIRMA4, 0, 84, 240, 22),
        HIDDENBUTTON(1113),
        HIDDENBUTTON(1114),
        HIDDENBUTTON(IDC_KEYB_ZIFF),
    }});

CVellDBField* Column(const wchar_t* name) { return theNastavenia.Field(name); }

} // namespace

CFirmDlg::CFirmDlg()
    : CVellDBDialog(IDD),
      m_Firma1(Column(L"Firma1"), 1, 1081),
      m_Firma2(Column(L"Firma2"), 1, 1082),
      m_Firma3(Column(L"Firma3"), 1, 1083),
      m_Firma4(Column(L"Firma4"), 1, 1084)
{
    m_pDataset = &theNastavenia;
    m_pDefKeyboard = &keybAlpha;
}

CFirmDlg::~CFirmDlg() = default;

// The order here must match kLabels and kEdits, since the loops use one index for all of them: n =
// 2 means m_Firma3, control 1080 and label 1083. The index is not checked.
CVellDBEdit* CFirmDlg::Edit(int n)
{
    CVellDBEdit* edits[] = {&m_Firma1, &m_Firma2, &m_Firma3, &m_Firma4};
    return edits[n];
}

void CFirmDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellDBDialog::DoDataExchange(pDX);
    for (int n = 0; n < settings::kFirmLines; ++n)
        DDX_Control(pDX, kEdits[n], *Edit(n));
}

BOOL CFirmDlg::OnInitDialog()
{
    CVellDBDialog::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfHeight = 110;
    lf.lfWeight = FW_BOLD;
    // The face name has 14 characters and a terminating zero, which fits the 32 characters of
    // lfFaceName.
    std::wcscpy(lf.lfFaceName, L"Lucida Console");
    for (int n = 0; n < settings::kFirmLines; ++n) {
        SetFont(kLabels[n], lf);
        SetFont(kEdits[n], lf);
        // The rows lie 21 pixels apart but are 22 high, so neighbouring edits share one pixel row:
        // the tops are 21, 42, 63 and 84, the same places as in the template.
        Edit(n)->MoveWindow(0, 21 + 21 * n, 240, 22, TRUE);
        // Label 0 is IDC_LABEL1 and stays as the heading of all four edits; the other three are
        // shrunk to nothing.
        if (n > 0)
            GetDlgItem(kLabels[n])->MoveWindow(0, 0, 0, 0, TRUE);
    }
    GetDlgItem(IDC_LABEL1)->MoveWindow(0, 3, 240, 17, TRUE);
    SetDlgItemText(IDC_LABEL1, L"Firma:");
    return TRUE;
}

void CFirmDlg::InitDialog()
{
    CVellDBDialog::InitDialog();
    ClearFields();
    // Has to exist before the first GetFirmLine, because Held() is asked about the reads made
    // below.
    platform::WatchForHeldStore watch(platform::Store::Registry);
    // Once one read has waited in vain, the others are not waited for too.
    for (int n = 0; n < settings::kFirmLines; ++n)
        m_loaded[n].Load(*Edit(n), watch.Held() ? CString() : settings::GetFirmLine(n + 1));
    m_unread = watch.Held();
    m_Firma1.SetFocus();
}

void CFirmDlg::Save()
{
    FocusScreen(); // the focused edit stores its text
    for (int n = 0; n < settings::kFirmLines; ++n) {
        const CVellDBField* column = Edit(n)->m_pField;
        // Padded with blanks to the column's width, never cut.
        settings::SetFirmLine(n + 1, column->FormatValue(VARIANT::FromText(m_loaded[n].Value(*Edit(n))), false));
    }
}

// With keybSonder showing, the first cancel only goes back to keybAlpha; the next one leaves the
// screen. Save is not called on this way, so typed changes are dropped and InitDialog loads the
// stored lines at the next show.
void CFirmDlg::OnCancel()
{
    if (GetKeyboard() == &keybSonder) {
        SetKeyboard(&keybAlpha);
        return;
    }
    theApp.ReturnToFunctionMenu(this);
}

BOOL CFirmDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter comes as IDOK without a control handle in lParam; a click on a real button would carry
    // one.
    if (wParam == IDOK && lParam == 0) {
        // Lines that were never read are not written over with what the screen showed.
        if (m_unread)
            theApp.ShowWarning(L"Nastavenia sa nedajú prečítať!");
        else
            Save();
        // Enter leaves the screen in both cases, after the warning as well as after saving.
        theApp.ReturnToFunctionMenu(this);
        return TRUE;
    }
    if (LOWORD(wParam) == IDC_KEYB_ZIFF && HIWORD(wParam) == BN_CLICKED) {
        ToggleKeyboard(&keybZiff);
        return TRUE;
    }
    return CVellDBDialog::OnCommand(wParam, lParam);
}
