// The sawn-timber entry screen.
#include "RezivoDlg.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "LogVolume.h"
#include "PieceVolume.h"
#include "Schema.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CRezivoDlg, CPieceEntryDlg)

namespace {

enum : UINT {
    IDC_DREVINA = 1023, IDC_SORTIMENT = 1024, IDC_CISSORT = 1041, IDC_AKOST = 1033, IDC_FAKTOR = 1066,
    IDC_DLZKA = 1027, IDC_HRUBKA = 1124, IDC_SIRKA = 1126, IDC_KUBATURA = 1031, IDC_POCET = 1071,
    IDC_POZNAMKA = 1123, IDC_CAST = 1128,
    IDL_CISLO = 1021, IDL_DREVINA = 1025, IDL_SORTIMENT = 1026, IDL_AKOST = 1034, IDL_FAKTOR = 1064,
    IDL_DLZKA = 1029, IDL_HRUBKA = 1125, IDL_SIRKA = 1127, IDL_KUBATURA = 1032, IDL_POCET = 1070,
    IDL_POZNAMKA = 1122, IDL_CAST = 1129,
};

CVellDBField* SF(const wchar_t* name) { return ColumnOf(RezivoFields, name); }

// An edit that TAB passes by.
DlgItemTemplate UntabbedEdit(UINT id, int x, int y, int cx, int cy)
{
    // Only the tab-stop bit is cleared from the style EDITTEXT built, so the edit still takes
    // focus by tap or from code.
    DlgItemTemplate t = EDITTEXT(id, x, y, cx, cy);
    t.style &= ~DWORD(WS_TABSTOP);
    return t;
}

// TAB follows the order of the items here, so moving a line changes the entry order. The Poznamka
// edit spans 71 to 99 and so lies over both visible history lines (71 to 86 and 87 to 102).
// Kubatura is disabled because Calc works it out.
const platform::DialogTemplateRegistration g_template({IDD_REZIVO, L"Rezivo", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", IDC_ENTRY_TITLE, 0, 0, 0, 0),
        LTEXT(L"č.k.", IDL_CISLO, 1, 0, 65, 20),
        LTEXT(L"dr", IDL_DREVINA, 67, 0, 31, 20),
        LTEXT(L"sort", IDL_SORTIMENT, 99, 0, 63, 20),
        LTEXT(L"ak", IDL_AKOST, 163, 0, 36, 20),
        LTEXT(L"kf", IDL_FAKTOR, 200, 0, 39, 20),
        EDITTEXT(IDC_ENTRY_CISLO, 0, 20, 67, 28),
        EDITTEXT(IDC_DREVINA, 66, 20, 33, 28),
        EDITTEXT(IDC_SORTIMENT, 97, 20, 31, 28),
        EDITTEXT(IDC_CISSORT, 127, 20, 36, 28),
        EDITTEXT(IDC_AKOST, 162, 20, 38, 28),
        EDITTEXT(IDC_FAKTOR, 199, 20, 41, 28),
        LTEXT(L"dl", IDL_DLZKA, 1, 50, 41, 20),
        LTEXT(L"hr", IDL_HRUBKA, 43, 50, 34, 20),
        LTEXT(L"ši", IDL_SIRKA, 78, 50, 35, 20),
        LTEXT(L"m3", IDL_KUBATURA, 114, 50, 63, 20),
        LTEXT(L"ks", IDL_POCET, 178, 50, 36, 20),
        LTEXT(L"ca", IDL_CAST, 215, 50, 24, 20),
        LTEXT(L"", IDC_HISTORY2, 0, 71, 240, 15),
        LTEXT(L"", IDC_HISTORY1, 0, 87, 240, 15),
        LTEXT(L"", IDC_HISTORY3, 0, 0, 0, 0),
        LTEXT(L"", IDL_POZNAMKA, 0, 0, 0, 0),
        EDITTEXT(IDC_POZNAMKA, 0, 71, 240, 28),
        EDITTEXT(IDC_DLZKA, 0, 101, 43, 28),
        UntabbedEdit(IDC_HRUBKA, 42, 101, 36, 28),
        UntabbedEdit(IDC_SIRKA, 77, 101, 37, 28),
        EDITTEXT(IDC_KUBATURA, 113, 101, 65, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_POCET, 177, 101, 38, 28),
        EDITTEXT(IDC_CAST, 214, 101, 26, 28),
        HIDDENBUTTON(1073),
        HIDDENBUTTON(IDC_ENTRY_FKT),
        HIDDENBUTTON(IDC_ENTRY_DELETE),
        HIDDENBUTTON(IDC_ENTRY_SEARCH),
        HIDDENBUTTON(IDC_ENTRY_FIRST),
        HIDDENBUTTON(IDC_ENTRY_LAST),
        HIDDENBUTTON(1113),
        HIDDENBUTTON(1114),
        HIDDENBUTTON(IDC_ENTRY_ZIFF),
    }});

} // namespace

// Ties each edit to its theRezivo column by name and, except for CisSort, to the label above it.
// The body then sets the pointers and switches through which the base class drives this screen.
CRezivoDlg::CRezivoDlg()
    : CPieceEntryDlg(IDD_REZIVO, &theRezivo),
      m_Cislo(SF(L"Cislo"), 0x20001, IDL_CISLO),
      m_Drevina(SF(L"Drevina"), 0x20001, &keybDrevina, IDL_DREVINA),
      m_Sortiment(SF(L"Sortiment"), 0x20001, IDL_SORTIMENT),
      m_CisSort(SF(L"CisSort"), 0x20001),
      m_Akost(SF(L"Akost"), 0x20001, &keybAkost, IDL_AKOST),
      m_Faktor(SF(L"Faktor"), 0x20001, IDL_FAKTOR),
      m_Dlzka(SF(L"Dlzka"), 0x20001, IDL_DLZKA),
      m_Hrubka(SF(L"Hrubka"), 0x20001, IDL_HRUBKA),
      m_Sirka(SF(L"Sirka"), 0x20001, IDL_SIRKA, 0, &m_Pocet),
      m_Kubatura(SF(L"Kubatura"), 0x20001, IDL_KUBATURA),
      m_Pocet(SF(L"Pocet"), 0x20001, IDL_POCET),
      m_Poznamka(SF(L"Poznamka"), 2, &keybAlpha, IDL_POZNAMKA),
      m_Cast(SF(L"Cast"), 0x20001, IDL_CAST)
{
    m_pCisloEdit = &m_Cislo;
    // Entry starts on Sirka, the one dimension that PieceResets sets back to zero.
    m_pMeasureStartEdit = &m_Sirka;
    m_pStartEdit = &m_Sirka;
    m_pQuickKeyboard = &keybRezivoFkt;
    m_pDefKeyboard = &keybRezivoFkt;
    m_lookupKind = LookupKind::Sawn;
    m_bStockCopyNewKey = FALSE;
    m_bCislaOnNumber = TRUE;
    m_bDeleteFocusesStart = FALSE;
    // Cislo and Poznamka are left out, so they do not count as measure fields when the base class
    // shows or hides these.
    m_measureEdits = {&m_Drevina, &m_Sortiment, &m_CisSort,  &m_Akost, &m_Faktor, &m_Dlzka,
                      &m_Hrubka,  &m_Sirka,     &m_Kubatura, &m_Pocet, &m_Cast};
}

CRezivoDlg::~CRezivoDlg() = default;

// Attaches the edit objects to the template's controls; an edit added to the class needs its ID
// both here and in g_template.
void CRezivoDlg::DoDataExchange(CDataExchange* pDX)
{
    CPieceEntryDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRY_CISLO, m_Cislo);
    DDX_Control(pDX, IDC_DREVINA, m_Drevina);
    DDX_Control(pDX, IDC_SORTIMENT, m_Sortiment);
    DDX_Control(pDX, IDC_CISSORT, m_CisSort);
    DDX_Control(pDX, IDC_AKOST, m_Akost);
    DDX_Control(pDX, IDC_FAKTOR, m_Faktor);
    DDX_Control(pDX, IDC_DLZKA, m_Dlzka);
    DDX_Control(pDX, IDC_HRUBKA, m_Hrubka);
    DDX_Control(pDX, IDC_SIRKA, m_Sirka);
    DDX_Control(pDX, IDC_KUBATURA, m_Kubatura);
    DDX_Control(pDX, IDC_POCET, m_Pocet);
    DDX_Control(pDX, IDC_POZNAMKA, m_Poznamka);
    DDX_Control(pDX, IDC_CAST, m_Cast);
}

BOOL CRezivoDlg::OnInitDialog()
{
    // The base call comes first because it attaches the controls that the font and caption calls
    // below work on.
    CPieceEntryDlg::OnInitDialog();
    SetEntryFonts({IDC_ENTRY_TITLE, IDL_CISLO, IDL_DREVINA, IDL_SORTIMENT, IDL_AKOST, IDL_FAKTOR, IDL_DLZKA,
                   IDL_HRUBKA, IDL_SIRKA, IDL_KUBATURA, IDL_POCET, IDL_CAST, IDL_POZNAMKA},
                  {IDC_ENTRY_CISLO, IDC_DREVINA, IDC_SORTIMENT, IDC_CISSORT, IDC_AKOST, IDC_FAKTOR, IDC_DLZKA,
                   IDC_HRUBKA, IDC_SIRKA, IDC_KUBATURA, IDC_POCET, IDC_CAST, IDC_POZNAMKA});
    // These four captions repeat those in g_template, so a changed caption has to be changed in
    // both places.
    SetDlgItemText(IDL_DREVINA, L"dr");
    SetDlgItemText(IDL_AKOST, L"ak");
    SetDlgItemText(IDL_CAST, L"ca");
    SetDlgItemText(IDL_POCET, L"ks");
    return TRUE;
}

CString CRezivoDlg::HistoryLine()
{
    // Sirka and Kubatura are joined without a space, so any gap between them comes from the
    // formatted values themselves.
    return CString::Formatted(L"%s %s %s%s %s %s", Field(L"Dlzka")->GetFormatedValue(),
                              Field(L"Hrubka")->GetFormatedValue(), Field(L"Sirka")->GetFormatedValue(),
                              Field(L"Kubatura")->GetFormatedValue(), Field(L"Pocet")->GetFormatedValue(),
                              Field(L"Cast")->GetFormatedValue());
}

// Dlzka, Hrubka, Faktor and the assortment are set here and not in PieceResets, which leaves them
// alone on later pieces. Faktor counts hundredths, so 100 multiplies the volume by one.
void CRezivoDlg::FirstPieceDefaults()
{
    Field(L"CisSort")->SetLValue(0);
    Field(L"Sortiment")->SetBstrValue(L"Re");
    Field(L"Faktor")->SetLValue(100);
    Field(L"Dlzka")->SetLValue(0);
    Field(L"Hrubka")->SetLValue(0);
}

// With Pocet at 1, typing a width is enough for a volume once length and thickness are known.
// Until then Kubatura stays 0 and Test refuses the piece, except on ltVydajCisla lists.
void CRezivoDlg::PieceResets()
{
    Field(L"Sirka")->SetLValue(0);
    Field(L"Kubatura")->SetLValue(0);
    Field(L"Pocet")->SetLValue(1);
}

// Handles the number first, since an issue or lookup may fill the piece, and then derives Kubatura
// and SortMerg from the columns as they stand, whichever field was passed.
void CRezivoDlg::Calc(CString strField)
{
    // Limited to the new record, so correcting the number of a saved piece starts no issue.
    // Receipts and ltVydajCisla lists pass through without one.
    if (strField == L"Cislo" && AtNewRecord()) {
        const long number = Field(L"Cislo")->GetLValue();
        if (m_nListType == ltVydaj)
            StockIssue(number);
        else if (m_nListType == ltVydajWiFi)
            LookupIssue(number);
    }
    // One piece 25 mm thick, 150 mm wide and 40 dm long at Faktor 100 gives 15000000 / 1000000 =
    // 15, which is 0.015 m3. A negative operand gives 0, as does a product below 500000, which
    // rounds down.
    m_Kubatura.SetValue(SawnVolume(Field(L"Pocet")->GetLValue(), Field(L"Hrubka")->GetLValue(),
                                   Field(L"Faktor")->GetLValue(), Field(L"Dlzka")->GetLValue(),
                                   Field(L"Sirka")->GetLValue()));
    // SortMerg has no edit on this screen; it is rebuilt from its two source columns so that it
    // follows a change to either.
    Field(L"SortMerg")->SetBstrValue(
        MakeSortMerg(Field(L"Sortiment")->GetBstrValue().c_str(), Field(L"CisSort")->GetLValue()));
}

// Gives the edit that needs correcting, after a warning, or nullptr when the piece is acceptable.
// The first failed check decides, so a missing species is reported before a missing volume.
CVellDBEdit* CRezivoDlg::Test()
{
    // On these lists the number alone identifies the piece, so species and volume go unchecked and
    // a zero Kubatura passes. The other list types do not check the number here.
    if (m_nListType == ltVydajCisla) {
        if (Field(L"Cislo")->GetLValue() == 0) {
            theApp.ShowWarning(L"Chýba číslo!");
            return &m_Cislo;
        }
        return nullptr;
    }
    if (!IsValidSpecies(Field(L"Drevina")->GetBstrValue().c_str())) {
        theApp.ShowWarning(L"Chýba drevina!");
        return &m_Drevina;
    }
    // Zero stands for a missing dimension, a zero count or factor, a negative operand, or a volume
    // under 0.0005 m3. Focus goes to Sirka, as the width starts at zero on a new piece.
    if (Field(L"Kubatura")->GetLValue() == 0) {
        theApp.ShowWarning(L"Chyba!");
        return &m_Sirka;
    }
    return nullptr;
}
