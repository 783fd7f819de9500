// The stacked-wood entry screen.
#include "RovnackaDlg.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "LogVolume.h"
#include "PieceVolume.h"
#include "Schema.h"
#include "WdlApp.h"

// Binds the edits to columns of RovnackaFields and keeps the figures derived from them in step.
// Calc receives a column name and refreshes the factor, the stacked volume and the solid volume in
// that order, since the last is computed from the first two. Test then judges the finished row and
// returns the edit to correct, or nullptr when the row may stand. The constructor hands pointers,
// keyboards and flags to CPieceEntryDlg, and the overridden hooks supply the history text, the
// first values and the values of each new piece.
IMPLEMENT_DYNAMIC(CRovnackaDlg, CPieceEntryDlg)

namespace {

enum : UINT {
    IDC_VYSKA = 1131, IDC_SIRKA = 1126, IDC_POCET = 1071, IDC_DLZKA = 1027, IDC_DREVINA = 1023,
    IDC_SORTIMENT = 1024, IDC_CISSORT = 1041, IDC_AKOST = 1033, IDC_FAKTOR = 1066, IDC_PM = 1067,
    IDC_ODKOR = 1037, IDC_KUBATURA = 1031, IDC_POZNAMKA = 1123, IDC_CAST = 1128,
    IDL_VYSKA = 1130, IDL_SIRKA = 1127, IDL_POCET = 1070, IDL_DLZKA = 1029, IDL_CISLO = 1021,
    IDL_DREVINA = 1025, IDL_SORTIMENT = 1026, IDL_AKOST = 1034, IDL_FAKTOR = 1064, IDL_PM = 1065,
    IDL_ODKOR = 1038, IDL_KUBATURA = 1032, IDL_POZNAMKA = 1122, IDL_CAST = 1129,
};

// Columns are found by name in RovnackaFields, so a name given here must be spelled as in the
// schema; the methods below use the same names with Field.
CVellDBField* RF(const wchar_t* name) { return ColumnOf(RovnackaFields, name); }

// The row at y 101 holds two sets of edits in the same place: Pm, Odkor, Kubatura, Cast and Pocet,
// and over them Dlzka, Sirka and Vyska. The constructor gives the first set 1 and the second set 2
// as its number after the field, so moving an edit to the other set means changing both places.
const platform::DialogTemplateRegistration g_template({IDD_ROVNACKA, L"Rovnané drevo", 0, 0, 0, 240, 320,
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
        LTEXT(L"pm", IDL_PM, 1, 50, 79, 20),
        LTEXT(L"odk", IDL_ODKOR, 81, 50, 30, 20),
        LTEXT(L"m3", IDL_KUBATURA, 112, 50, 63, 20),
        LTEXT(L"ca", IDL_CAST, 176, 50, 26, 20),
        LTEXT(L"ks", IDL_POCET, 203, 50, 36, 20),
        LTEXT(L"", IDC_HISTORY2, 0, 71, 240, 15),
        LTEXT(L"", IDC_HISTORY1, 0, 87, 240, 15),
        LTEXT(L"", IDC_HISTORY3, 0, 0, 0, 0),
        LTEXT(L"", IDL_POZNAMKA, 0, 0, 0, 0),
        EDITTEXT(IDC_POZNAMKA, 0, 72, 240, 28),
        EDITTEXT(IDC_PM, 0, 101, 81, 28),
        EDITTEXT(IDC_ODKOR, 80, 101, 32, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_KUBATURA, 111, 101, 65, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_CAST, 175, 101, 28, 28),
        EDITTEXT(IDC_POCET, 202, 101, 38, 28),
        EDITTEXT(IDC_DLZKA, 0, 101, 70, 28),
        LTEXT(L"x", IDL_DLZKA, 70, 104, 15, 20),
        EDITTEXT(IDC_SIRKA, 85, 101, 70, 28),
        LTEXT(L"x", IDL_SIRKA, 155, 104, 15, 20),
        EDITTEXT(IDC_VYSKA, 170, 101, 70, 28),
        LTEXT(L"", IDL_VYSKA, 0, 0, 0, 0),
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

// The trailing pointers link Dlzka to Sirka, Sirka to Vyska and Vyska to Pocet. Some of them point
// at members constructed later, which is valid as long as the receiving constructor just stores
// the address.
CRovnackaDlg::CRovnackaDlg()
    : CPieceEntryDlg(IDD_ROVNACKA, &theRovnacka),
      m_Vyska(RF(L"Vyska"), 2, IDL_VYSKA, 0, &m_Pocet),
      m_Sirka(RF(L"Sirka"), 2, IDL_SIRKA, 0, &m_Vyska),
      m_Pocet(RF(L"Pocet"), 1, IDL_POCET),
      m_Dlzka(RF(L"Dlzka"), 2, IDL_DLZKA, 0, &m_Sirka),
      m_Cislo(RF(L"Cislo"), 0x20001, IDL_CISLO),
      m_Drevina(RF(L"Drevina"), 0x20001, &keybDrevina, IDL_DREVINA),
      m_Sortiment(RF(L"Sortiment"), 0x20001, &keybSortiment, IDL_SORTIMENT),
      m_CisSort(RF(L"CisSort"), 0x20001),
      m_Akost(RF(L"Akost"), 0x20001, &keybAkost, IDL_AKOST),
      m_Faktor(RF(L"Faktor"), 0x20001, IDL_FAKTOR),
      m_Pm(RF(L"Pm"), 1, IDL_PM),
      m_Odkor(RF(L"Odkor"), 1, IDL_ODKOR),
      m_Kubatura(RF(L"Kubatura"), 1, IDL_KUBATURA),
      m_Poznamka(RF(L"Poznamka"), 2, &keybAlpha, IDL_POZNAMKA),
      m_Cast(RF(L"Cast"), 1, IDL_CAST)
{
    // These pointers refer to members of this same object, so they stay valid as long as the
    // dialog does and nothing has to be released.
    m_pCisloEdit = &m_Cislo;
    m_pMeasureStartEdit = &m_Pm;
    m_pStartEdit = &m_Pm;
    m_pQuickKeyboard = &keybRovnackaFkt;
    m_pDefKeyboard = &keybRovnackaFkt;
    m_lookupKind = LookupKind::Stacked;
    m_bStockCopyNewKey = TRUE;
    m_bCislaOnNumber = FALSE;
    m_bDeleteFocusesStart = FALSE;
    // Cislo, Poznamka and the three dimension edits are left out of this list, so code that walks
    // it does not reach them.
    m_measureEdits = {&m_Drevina, &m_Sortiment, &m_CisSort, &m_Akost, &m_Faktor,
                      &m_Pm,      &m_Odkor,     &m_Kubatura, &m_Pocet, &m_Cast};
}

CRovnackaDlg::~CRovnackaDlg() = default;

void CRovnackaDlg::DoDataExchange(CDataExchange* pDX)
{
    // DDX_Control ties each edit object to the template control with that ID. A new edit needs its
    // line here as well as in the template and the constructor, or the object has no window.
    CPieceEntryDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VYSKA, m_Vyska);
    DDX_Control(pDX, IDC_SIRKA, m_Sirka);
    DDX_Control(pDX, IDC_POCET, m_Pocet);
    DDX_Control(pDX, IDC_DLZKA, m_Dlzka);
    DDX_Control(pDX, IDC_ENTRY_CISLO, m_Cislo);
    DDX_Control(pDX, IDC_DREVINA, m_Drevina);
    DDX_Control(pDX, IDC_SORTIMENT, m_Sortiment);
    DDX_Control(pDX, IDC_CISSORT, m_CisSort);
    DDX_Control(pDX, IDC_AKOST, m_Akost);
    DDX_Control(pDX, IDC_FAKTOR, m_Faktor);
    DDX_Control(pDX, IDC_PM, m_Pm);
    DDX_Control(pDX, IDC_ODKOR, m_Odkor);
    DDX_Control(pDX, IDC_KUBATURA, m_Kubatura);
    DDX_Control(pDX, IDC_POZNAMKA, m_Poznamka);
    DDX_Control(pDX, IDC_CAST, m_Cast);
}

BOOL CRovnackaDlg::OnInitDialog()
{
    CPieceEntryDlg::OnInitDialog();
    // The first list takes the titles and labels, the second the edits.
    SetEntryFonts({IDC_ENTRY_TITLE, IDL_CISLO, IDL_DREVINA, IDL_SORTIMENT, IDL_AKOST, IDL_FAKTOR, IDL_PM, IDL_ODKOR,
                   IDL_KUBATURA, IDL_CAST, IDL_POCET, IDL_DLZKA, IDL_SIRKA, IDL_VYSKA, IDL_POZNAMKA},
                  {IDC_ENTRY_CISLO, IDC_DREVINA, IDC_SORTIMENT, IDC_CISSORT, IDC_AKOST, IDC_FAKTOR, IDC_PM, IDC_ODKOR,
                   IDC_KUBATURA, IDC_CAST, IDC_POCET, IDC_DLZKA, IDC_SIRKA, IDC_VYSKA, IDC_POZNAMKA});
    SetDlgItemText(IDL_DREVINA, L"dr");
    SetDlgItemText(IDL_AKOST, L"ak");
    SetDlgItemText(IDL_CAST, L"ca");
    SetDlgItemText(IDL_POCET, L"ks");
    return TRUE;
}

void CRovnackaDlg::InitDialog()
{
    // keybSortiment is shared with the log screen, which puts its own codes into it, so the tables
    // are set again on each InitDialog. They go in before the base call so that the base already
    // works with the stack codes.
    keybSortiment.m_ppszTexts = StackSortCodes;
    keybSortiment.m_ppszValues = StackSortCodes;
    CPieceEntryDlg::InitDialog();
}

int CRovnackaDlg::GetStackGroup() { return StackGroupOf(Field(L"Drevina")->GetBstrValue().c_str()); }

CString CRovnackaDlg::HistoryLine()
{
    // The values follow the left-to-right order of the edits at y 101, so a history line reads
    // like the row being entered.
    return CString::Formatted(L"%s   %s %s %s %s", Field(L"Pm")->GetFormatedValue(), Field(L"Odkor")->GetFormatedValue(),
                              Field(L"Kubatura")->GetFormatedValue(), Field(L"Cast")->GetFormatedValue(),
                              Field(L"Pocet")->GetFormatedValue());
}

// The Odkor edit is disabled in the template, so its starting value is written to the field here;
// Calc passes it on to StackFactor.
void CRovnackaDlg::FirstPieceDefaults() { Field(L"Odkor")->SetBstrValue(L"RK"); }

void CRovnackaDlg::PieceResets()
{
    // Species, assortment, class, factor and Odkor are not touched, so the next piece carries them
    // over. With Pm and Kubatura at 0, Test refuses the new piece until it has been measured.
    for (const wchar_t* name : {L"Dlzka", L"Sirka", L"Vyska", L"Pm", L"Kubatura"})
        Field(name)->SetLValue(0);
    Field(L"Pocet")->SetLValue(1);
}

void CRovnackaDlg::Calc(CString strField)
{
    // A number is issued just for a new record, so changing the number of an existing row starts
    // no issue. Other list types skip both calls, and in each case the calculation below still
    // runs.
    if (strField == L"Cislo" && AtNewRecord()) {
        const long number = Field(L"Cislo")->GetLValue();
        if (m_nListType == ltVydaj)
            StockIssue(number);
        else if (m_nListType == ltVydajWiFi)
            LookupIssue(number);
    }
    // The factor is replaced just when one of its three inputs is named, so a factor typed by hand
    // stands until the species, assortment or Odkor changes.
    if (strField == L"Drevina" || strField == L"Sortiment" || strField == L"Odkor")
        m_Faktor.SetValue(StackFactor(GetStackGroup(), Field(L"Sortiment")->GetBstrValue().c_str(),
                                      Field(L"Odkor")->GetBstrValue().c_str()));
    // Likewise a directly entered Pm stands until a dimension changes. For example, a call with
    // Sirka leaves the factor alone, sets a new Pm here and then a new Kubatura below.
    if (strField == L"Dlzka" || strField == L"Sirka" || strField == L"Vyska")
        m_Pm.SetValue(StackedPm(Field(L"Vyska")->GetLValue(), Field(L"Sirka")->GetLValue(), Field(L"Dlzka")->GetLValue()));
    // Runs on each call because Faktor and Pm can also be typed in. It reads both back through
    // their fields, so it has to come after the two SetValue calls above.
    m_Kubatura.SetValue(StackedVolume(Field(L"Faktor")->GetLValue(), Field(L"Pm")->GetLValue()));
    // SortMerg has no edit on this screen; it is rebuilt here so that it follows Sortiment and
    // CisSort.
    Field(L"SortMerg")->SetBstrValue(
        MakeSortMerg(Field(L"Sortiment")->GetBstrValue().c_str(), Field(L"CisSort")->GetLValue()));
}

// The first failed check wins: it warns and returns the edit to go back to.
CVellDBEdit* CRovnackaDlg::Test()
{
    if (!IsValidSpecies(Field(L"Drevina")->GetBstrValue().c_str())) {
        theApp.ShowWarning(L"Chýba drevina!");
        return &m_Drevina;
    }
    if (Field(L"Pm")->GetLValue() == 0) {
        theApp.ShowWarning(L"Chýba Pm!");
        return &m_Pm;
    }
    // Pm is known to be nonzero here, so a zero volume comes from the calculation. Kubatura is
    // disabled and cannot take the correction, so Pm is returned instead.
    if (Field(L"Kubatura")->GetLValue() == 0) {
        theApp.ShowWarning(L"Chyba!");
        return &m_Pm;
    }
    return nullptr;
}
