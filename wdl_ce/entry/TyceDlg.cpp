// The pole entry screen.
#include "TyceDlg.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "LogVolume.h"
#include "PieceVolume.h"
#include "Schema.h"
#include "WdlApp.h"

// Runs the entry of poles, where the user gives species, assortment, class and count and the
// screen works out the rest. Calc puts these inputs through CalcPole on each call and writes back
// the volume per pole, the total volume and the merged assortment key. Test afterwards accepts the
// row or names the edit to correct. PieceResets clears the count and volume between pieces, and
// the constructor sets up the base class that drives these hooks.
IMPLEMENT_DYNAMIC(CTyceDlg, CPieceEntryDlg)

namespace {

enum : UINT {
    IDC_DREVINA = 1023, IDC_SORTIMENT = 1024, IDC_CISSORT = 1041, IDC_AKOST = 1033, IDC_FAKTOR = 1066,
    IDC_POCET = 1071, IDC_KUBATURA = 1031, IDC_POZNAMKA = 1123, IDC_CAST = 1128,
    IDL_CISLO = 1021, IDL_DREVINA = 1025, IDL_SORTIMENT = 1026, IDL_AKOST = 1034, IDL_FAKTOR = 1064,
    IDL_POCET = 1070, IDL_KUBATURA = 1032, IDL_POZNAMKA = 1122, IDL_CAST = 1129,
};

// The name must match a column of TyceFields; this table is separate from those of the other entry
// screens, though many names are the same.
CVellDBField* TF(const wchar_t* name) { return ColumnOf(TyceFields, name); }

// Faktor and Kubatura are created disabled because Calc fills them. Poznamka lies over the two
// history lines and carries 2 in the constructor, where the other edits carry 0x20001.
const platform::DialogTemplateRegistration g_template({IDD_TYCE, L"Tyče", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", IDC_ENTRY_TITLE, 0, 0, 0, 0),
        LTEXT(L"č.k.", IDL_CISLO, 1, 0, 65, 20),
        LTEXT(L"dr", IDL_DREVINA, 67, 0, 31, 20),
        LTEXT(L"sort", IDL_SORTIMENT, 99, 0, 63, 20),
        LTEXT(L"tr", IDL_AKOST, 163, 0, 36, 20),
        LTEXT(L"kf", IDL_FAKTOR, 200, 0, 39, 20),
        EDITTEXT(IDC_ENTRY_CISLO, 0, 20, 67, 28),
        EDITTEXT(IDC_DREVINA, 66, 20, 33, 28),
        EDITTEXT(IDC_SORTIMENT, 97, 20, 31, 28),
        EDITTEXT(IDC_CISSORT, 127, 20, 36, 28),
        EDITTEXT(IDC_AKOST, 162, 20, 38, 28),
        EDITTEXT(IDC_FAKTOR, 199, 20, 41, 28, ES_AUTOHSCROLL | WS_DISABLED),
        LTEXT(L"ks", IDL_POCET, 51, 50, 63, 20),
        LTEXT(L"m3", IDL_KUBATURA, 115, 50, 60, 20),
        LTEXT(L"ca", IDL_CAST, 176, 50, 28, 20),
        LTEXT(L"", IDC_HISTORY2, 0, 71, 240, 15),
        LTEXT(L"", IDC_HISTORY1, 0, 87, 240, 15),
        LTEXT(L"", IDC_HISTORY3, 0, 0, 0, 0),
        LTEXT(L"", IDL_POZNAMKA, 0, 0, 0, 0),
        EDITTEXT(IDC_POZNAMKA, 0, 71, 240, 28),
        EDITTEXT(IDC_POCET, 50, 101, 65, 28),
        EDITTEXT(IDC_KUBATURA, 114, 101, 62, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_CAST, 175, 101, 30, 28),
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

CTyceDlg::CTyceDlg()
    : CPieceEntryDlg(IDD_TYCE, &theTyce),
      m_Cislo(TF(L"Cislo"), 0x20001, IDL_CISLO),
      m_Drevina(TF(L"Drevina"), 0x20001, &keybDrevina, IDL_DREVINA),
      m_Sortiment(TF(L"Sortiment"), 0x20001, IDL_SORTIMENT),
      m_CisSort(TF(L"CisSort"), 0x20001),
      m_Akost(TF(L"Akost"), 0x20001, IDL_AKOST),
      m_Faktor(TF(L"Faktor"), 0x20001, IDL_FAKTOR),
      m_Pocet(TF(L"Pocet"), 0x20001, IDL_POCET),
      m_Kubatura(TF(L"Kubatura"), 0x20001, IDL_KUBATURA),
      m_Poznamka(TF(L"Poznamka"), 2, &keybAlpha, IDL_POZNAMKA),
      m_Cast(TF(L"Cast"), 0x20001, IDL_CAST)
{
    // Entry starts at the count, since species, assortment and class are carried over from the
    // piece before.
    m_pCisloEdit = &m_Cislo;
    m_pMeasureStartEdit = &m_Pocet;
    m_pStartEdit = &m_Pocet;
    m_pQuickKeyboard = &keybTyceFkt;
    m_pDefKeyboard = &keybTyceFkt;
    m_lookupKind = LookupKind::Poles;
    m_bStockCopyNewKey = FALSE;
    m_bCislaOnNumber = FALSE;
    m_bDeleteFocusesStart = FALSE;
    // Cislo and Poznamka are not in this list, so code that walks it leaves them alone.
    m_measureEdits = {&m_Drevina, &m_Sortiment, &m_CisSort, &m_Akost, &m_Faktor, &m_Pocet, &m_Kubatura, &m_Cast};
}

CTyceDlg::~CTyceDlg() = default;

void CTyceDlg::DoDataExchange(CDataExchange* pDX)
{
    // Attaches the edit objects to the template's controls; an edit without its line here would
    // have no window to work on.
    CPieceEntryDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRY_CISLO, m_Cislo);
    DDX_Control(pDX, IDC_DREVINA, m_Drevina);
    DDX_Control(pDX, IDC_SORTIMENT, m_Sortiment);
    DDX_Control(pDX, IDC_CISSORT, m_CisSort);
    DDX_Control(pDX, IDC_AKOST, m_Akost);
    DDX_Control(pDX, IDC_FAKTOR, m_Faktor);
    DDX_Control(pDX, IDC_POCET, m_Pocet);
    DDX_Control(pDX, IDC_KUBATURA, m_Kubatura);
    DDX_Control(pDX, IDC_POZNAMKA, m_Poznamka);
    DDX_Control(pDX, IDC_CAST, m_Cast);
}

BOOL CTyceDlg::OnInitDialog()
{
    CPieceEntryDlg::OnInitDialog();
    // Labels come first and edits second, as the two groups are passed separately.
    SetEntryFonts({IDC_ENTRY_TITLE, IDL_CISLO, IDL_DREVINA, IDL_SORTIMENT, IDL_AKOST, IDL_FAKTOR, IDL_POCET,
                   IDL_KUBATURA, IDL_CAST, IDL_POZNAMKA},
                  {IDC_ENTRY_CISLO, IDC_DREVINA, IDC_SORTIMENT, IDC_CISSORT, IDC_AKOST, IDC_FAKTOR, IDC_POCET,
                   IDC_KUBATURA, IDC_CAST, IDC_POZNAMKA});
    SetDlgItemText(IDL_DREVINA, L"dr");
    SetDlgItemText(IDL_AKOST, L"tr");
    SetDlgItemText(IDL_CAST, L"ca");
    SetDlgItemText(IDL_POCET, L"ks");
    return TRUE;
}

int CTyceDlg::GetLogGroup() { return LogGroupOf(Field(L"Drevina")->GetBstrValue().c_str()); }

// Needs no record, hence static; Calc passes it the Akost text to get the class that CalcPole
// expects.
int CTyceDlg::GetClass(const CString& text) { return PoleClass(text.c_str()); }

CString CTyceDlg::HistoryLine()
{
    // Count, volume and Cast stand in the order of their edits on the row, and the leading blanks
    // move the text to the right as that row does not start at the left edge.
    return CString::Formatted(L"     %s    %s %s ", Field(L"Pocet")->GetFormatedValue(),
                              Field(L"Kubatura")->GetFormatedValue(), Field(L"Cast")->GetFormatedValue());
}

void CTyceDlg::PieceResets()
{
    // The count goes to 0, not 1 as on the stacked-wood screen, so Test asks for it on each piece.
    // Faktor may keep its old value because the next Calc sets it again.
    Field(L"Pocet")->SetLValue(0);
    Field(L"Kubatura")->SetLValue(0);
}

void CTyceDlg::Calc(CString strField)
{
    // Just a new record takes a number from stock or looks it up; on an existing row a changed
    // number goes straight to the calculation.
    if (strField == L"Cislo" && AtNewRecord()) {
        const long number = Field(L"Cislo")->GetLValue();
        if (m_nListType == ltVydaj)
            StockIssue(number);
        else if (m_nListType == ltVydajWiFi)
            LookupIssue(number);
    }
    // The pole rule on every call: it also recomputes a volume that a lookup reply brought.
    const PoleResult r = CalcPole(GetLogGroup(), Field(L"Sortiment")->GetBstrValue().c_str(),
                                  GetClass(Field(L"Akost")->GetBstrValue()), Field(L"Pocet")->GetLValue());
    // The factor is written on each call, so it follows a change of species, assortment or class
    // at once.
    m_Faktor.SetValue(r.faktor);
    // When the rule yields no volume, the one already in the field stays as it is and is not set
    // to 0.
    if (r.volumeSet)
        m_Kubatura.SetValue(r.volume);
    // This column has no edit here, so it is kept in step with Sortiment and CisSort by code.
    Field(L"SortMerg")->SetBstrValue(
        MakeSortMerg(Field(L"Sortiment")->GetBstrValue().c_str(), Field(L"CisSort")->GetLValue()));
}

// Checks run from the inputs to the result, so the user hears of a missing species or count before
// the general warning.
CVellDBEdit* CTyceDlg::Test()
{
    if (!IsValidSpecies(Field(L"Drevina")->GetBstrValue().c_str())) {
        theApp.ShowWarning(L"Chýba drevina!");
        return &m_Drevina;
    }
    if (Field(L"Pocet")->GetLValue() == 0) {
        theApp.ShowWarning(L"Chýba počet!");
        return &m_Pocet;
    }
    // Species and count have passed by now, so the volume itself came out as 0. Its edit is
    // disabled, and the count edit is returned in its place.
    if (Field(L"Kubatura")->GetLValue() == 0) {
        theApp.ShowWarning(L"Chyba!");
        return &m_Pocet;
    }
    return nullptr;
}
