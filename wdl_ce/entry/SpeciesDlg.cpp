// The species settings screen.
#include "SpeciesDlg.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "Schema.h"
#include "WdlBoxes.h"

// Stores a species chosen in the single edit into one of the quick slots. A message
// WM_SET_QUICK_SPECIES + n arrives in WindowProc, which turns it into the slot number for the
// SetQuickSpecies method; that one copies the edit's field into the slot and has the matching key
// repainted.
IMPLEMENT_DYNAMIC(CSpeciesDlg, CVellDBDialog)

namespace {

constexpr int IDC_SPECIES_TITLE = 1009;
constexpr int IDC_SPECIES_DREVINA = 1023;
constexpr int kSettableSlots = 11; // slots 0 to 10; keys send 0 to 7

CVellDBField* DrevinaField() { return ColumnOf(VyrezyFields, L"Drevina"); }

const platform::DialogTemplateRegistration g_template({IDD_SPECIES, L"Nastavenie drevín", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Nastavenie drevín", IDC_SPECIES_TITLE, 0, 0, 240, 20),
        EDITTEXT(IDC_SPECIES_DREVINA, 113, 80, 40, 23),
    }});

} // namespace

CSpeciesDlg::CSpeciesDlg() : CVellDBDialog(IDD_SPECIES), m_Drevina(DrevinaField(), 1, &keybDrevinaSetup)
{
    m_pDataset = &theVyrezy;
    m_pStartEdit = &m_Drevina;
    m_pDefKeyboard = &keybDrevinaSetup;
}

CSpeciesDlg::~CSpeciesDlg() = default;

void CSpeciesDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellDBDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPECIES_DREVINA, m_Drevina);
}

BOOL CSpeciesDlg::OnInitDialog()
{
    CVellDBDialog::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 120;
    SetFont(IDC_SPECIES_TITLE, lf);
    SetFont(IDC_SPECIES_DREVINA, lf);
    SetDlgItemText(IDC_SPECIES_TITLE, L"Nastavenie drevín");
    SetKeyboard(&keybDrevinaSetup);
    return TRUE;
}

LRESULT CSpeciesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The upper bound is exclusive: WM_SET_QUICK_SPECIES + 3 sets slot 3, while + 11 goes on to
    // the base class.
    if (message >= WM_SET_QUICK_SPECIES && message < WM_SET_QUICK_SPECIES + kSettableSlots) {
        SetQuickSpecies(int(message - WM_SET_QUICK_SPECIES));
        return 0;
    }
    return CVellDBDialog::WindowProc(message, wParam, lParam);
}

void CSpeciesDlg::SetQuickSpecies(int n)
{
    // The range is checked again because the method is public and n also indexes the key array
    // below.
    if (n < 0 || n >= kSettableSlots || m_Drevina.IsEmpty())
        return;
    ::SetQuickSpecies(n, m_Drevina.m_pField->GetBstrValue().c_str());
    // Key n repainted with its new label, inside its frame.
    const CVellKeyboard& kb = keybDrevinaSetup;
    // Key n is taken as the key of slot n, so the slot keys must stay at the front of the
    // keyboard's array, in slot order.
    const CVellKey& key = kb.m_pKeys[n];
    // Key positions are relative to the keyboard. With both at x 0 and a width of 30, the area
    // runs from 1 to 28.
    const CRect area(kb.m_nX + key.m_nX + 1, kb.m_nY + key.m_nY + 1, kb.m_nX + key.m_nX + key.m_nWidth - 2,
                     kb.m_nY + key.m_nY + key.m_nHeight - 2);
    InvalidateRect(area, FALSE);
}

HBRUSH CSpeciesDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == IDC_SPECIES_TITLE)
        return TitleCtlColor(pDC);
    return CVellDBDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
