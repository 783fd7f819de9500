// The log entry screen.
#include "VyrezyDlg.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "LogVolume.h"
#include "Schema.h"
#include "WdlApp.h"

// Runs the entry of logs: number, species, assortment, class, length and diameter go in, and the
// volume comes out. Calc is the central switch: it either searches for a number, issues a piece
// from stock or by lookup, or passes on to CalcVolume, which gathers the fields for CalcLog and
// spreads the result over edits and fields. Search turns off the mode it was started in and either
// shows the row found or sets the screen up again. Test checks the finished row, with a shorter
// rule for lists of bare numbers.
IMPLEMENT_DYNAMIC(CVyrezyDlg, CPieceEntryDlg)

namespace {

enum : UINT {
    IDC_DREVINA = 1023, IDC_SORTIMENT = 1024, IDC_CISSORT = 1041, IDC_AKOST = 1033, IDC_DRUH = 1075,
    IDC_HRST = 1035, IDC_DLZKA = 1027, IDC_PRIEMER = 1028, IDC_ODKOR = 1037, IDC_KUBATURA = 1031,
    IDC_POCET = 1071, IDC_CAST = 1128, IDC_POZNAMKA = 1123,
    IDL_CISLO = 1021, IDL_DREVINA = 1025, IDL_SORTIMENT = 1026, IDL_AKOST = 1034, IDL_HRST = 1036,
    IDL_DLZKA = 1029, IDL_PRIEMER = 1030, IDL_ODKOR = 1038, IDL_KUBATURA = 1032, IDL_POCET = 1070,
    IDL_CAST = 1129, IDL_POZNAMKA = 1122,
};

// These are the log columns; the species settings screen binds its edit to the Drevina column of
// the same table.
CVellDBField* VF(const wchar_t* name) { return ColumnOf(VyrezyFields, name); }

// Druh, Odkor and Kubatura are created disabled, so they get their values from code or keys and
// not by typing. Poznamka covers the two history lines and has a different number from the other
// edits in the constructor, 2 instead of 0x20001.
const platform::DialogTemplateRegistration g_template({IDD_VYREZY, L"Výrezy", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", IDC_ENTRY_TITLE, 0, 0, 0, 0),
        LTEXT(L"č.k.", IDL_CISLO, 1, 0, 65, 20),
        LTEXT(L"dr", IDL_DREVINA, 67, 0, 31, 20),
        LTEXT(L"sort", IDL_SORTIMENT, 99, 0, 63, 20),
        LTEXT(L"ak", IDL_AKOST, 163, 0, 36, 20),
        LTEXT(L"hs", IDL_HRST, 200, 0, 39, 20),
        EDITTEXT(IDC_ENTRY_CISLO, 0, 20, 67, 28),
        EDITTEXT(IDC_DREVINA, 66, 20, 33, 28),
        EDITTEXT(IDC_SORTIMENT, 97, 20, 31, 28),
        EDITTEXT(IDC_CISSORT, 127, 20, 36, 28),
        EDITTEXT(IDC_AKOST, 162, 20, 38, 28),
        EDITTEXT(IDC_DRUH, 199, 20, 16, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_HRST, 213, 20, 27, 28),
        LTEXT(L"dl", IDL_DLZKA, 1, 50, 49, 20),
        LTEXT(L"pr", IDL_PRIEMER, 51, 50, 39, 20),
        LTEXT(L"odk", IDL_ODKOR, 91, 50, 34, 20),
        LTEXT(L"m3", IDL_KUBATURA, 126, 50, 49, 20),
        LTEXT(L"ks", IDL_POCET, 176, 50, 36, 20),
        LTEXT(L"ca", IDL_CAST, 213, 50, 26, 20),
        LTEXT(L"", IDC_HISTORY2, 0, 71, 240, 15),
        LTEXT(L"", IDC_HISTORY1, 0, 87, 240, 15),
        LTEXT(L"", IDC_HISTORY3, 0, 0, 0, 0),
        LTEXT(L"Poz.:", IDL_POZNAMKA, 0, 0, 0, 0),
        EDITTEXT(IDC_POZNAMKA, 0, 72, 240, 28),
        EDITTEXT(IDC_DLZKA, 0, 101, 51, 28),
        EDITTEXT(IDC_PRIEMER, 50, 101, 41, 28),
        EDITTEXT(IDC_ODKOR, 90, 101, 36, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_KUBATURA, 125, 101, 51, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_POCET, 175, 101, 38, 28),
        EDITTEXT(IDC_CAST, 212, 101, 28, 28),
        HIDDENBUTTON(1073),
        HIDDENBUTTON(IDC_ENTRY_HRST),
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

// ---- CJumpFastInputEdit -------------------------------------------------------------

CJumpFastInputEdit::CJumpFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask, int nLabelID1,
                                       int nLabelID2, CVellDBEdit* pNextEdit, CVellDBEdit* pJumpTarget)
    : CVellDBFastInputEdit(pField, pPartner, nPageMask, nLabelID1, nLabelID2, pNextEdit), m_pJumpTarget(pJumpTarget)
{
}

// Same as the constructor above, with a keyboard of its own for the edit. The jump target is
// stored as a plain pointer and not owned, so it must outlive this edit; here both are members of
// the same dialog.
CJumpFastInputEdit::CJumpFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask,
                                       CVellKeyboard* pKeyboard, int nLabelID1, int nLabelID2, CVellDBEdit* pNextEdit,
                                       CVellDBEdit* pJumpTarget)
    : CVellDBFastInputEdit(pField, pPartner, nPageMask, pKeyboard, nLabelID1, nLabelID2, pNextEdit),
      m_pJumpTarget(pJumpTarget)
{
}

CJumpFastInputEdit::~CJumpFastInputEdit() = default;

void CJumpFastInputEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // m_Priemer gets m_Pocet as its target, so the right arrow passes over the disabled Odkor and
    // Kubatura edits between them. Without a target the key is handled like the others.
    if (nChar == VK_RIGHT && m_pJumpTarget) {
        m_pJumpTarget->SetFocus();
        return;
    }
    // The call names CVellDBEdit directly, so any key handling that CVellDBFastInputEdit adds is
    // passed over.
    CVellDBEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- CVyrezyDlg ---------------------------------------------------------------------

CVyrezyDlg::CVyrezyDlg()
    : CPieceEntryDlg(IDD_VYREZY, &theVyrezy),
      m_Cislo(VF(L"Cislo"), 0x20001, IDL_CISLO),
      m_Drevina(VF(L"Drevina"), 0x20001, &keybDrevina, IDL_DREVINA),
      m_Sortiment(VF(L"Sortiment"), 0x20001, &keybSortiment, IDL_SORTIMENT, 0, &m_CisSort),
      m_CisSort(VF(L"CisSort"), 0x20001),
      m_Akost(VF(L"Akost"), 0x20001, &keybAkost, IDL_AKOST),
      m_Druh(VF(L"Druh"), 0x20001),
      m_HrSt(VF(L"HrSt"), 0x20001, &keybAlpha, IDL_HRST),
      m_Dlzka(VF(L"Dlzka"), 0x20001, IDL_DLZKA),
      m_Priemer(VF(L"Priemer"), &m_Dlzka, 0x20001, IDL_PRIEMER, 0, nullptr, &m_Pocet),
      m_Odkor(VF(L"Odkor"), 0x20001, IDL_ODKOR),
      m_Kubatura(VF(L"Kubatura"), 0x20001, IDL_KUBATURA),
      m_Pocet(VF(L"Pocet"), 0x20001, IDL_POCET),
      m_Cast(VF(L"Cast"), 0x20001, IDL_CAST),
      m_Poznamka(VF(L"Poznamka"), 2, &keybAlpha, IDL_POZNAMKA)
{
    // Entry starts at the diameter, whose edit was given m_Dlzka as its partner, so the two are
    // worked as a pair.
    m_pCisloEdit = &m_Cislo;
    m_pMeasureStartEdit = &m_Priemer;
    m_pStartEdit = &m_Priemer;
    m_pQuickKeyboard = &keybVyrezyFkt;
    // This screen also sets an issue keyboard, which the pole and stacked-wood screens do not.
    m_pIssueKeyboard = &keybDrAkZiff;
    m_pDefKeyboard = &keybVyrezyFkt;
    m_lookupKind = LookupKind::Logs;
    m_bStockCopyNewKey = TRUE;
    m_bCislaOnNumber = TRUE;
    m_bDeleteFocusesStart = TRUE;
    // Number and note stay out of the list, so ShowMeasureFields and similar base code can treat
    // the measured values apart from them.
    m_measureEdits = {&m_Drevina, &m_Sortiment, &m_CisSort, &m_Akost, &m_Druh, &m_HrSt,
                      &m_Dlzka,   &m_Priemer,   &m_Odkor,   &m_Kubatura, &m_Pocet, &m_Cast};
}

CVyrezyDlg::~CVyrezyDlg() = default;

void CVyrezyDlg::DoDataExchange(CDataExchange* pDX)
{
    // Each object is attached to its control by ID; the order of the lines does not matter, but a
    // missing one leaves its edit without a window.
    CPieceEntryDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRY_CISLO, m_Cislo);
    DDX_Control(pDX, IDC_DREVINA, m_Drevina);
    DDX_Control(pDX, IDC_SORTIMENT, m_Sortiment);
    DDX_Control(pDX, IDC_CISSORT, m_CisSort);
    DDX_Control(pDX, IDC_AKOST, m_Akost);
    DDX_Control(pDX, IDC_DRUH, m_Druh);
    DDX_Control(pDX, IDC_HRST, m_HrSt);
    DDX_Control(pDX, IDC_DLZKA, m_Dlzka);
    DDX_Control(pDX, IDC_PRIEMER, m_Priemer);
    DDX_Control(pDX, IDC_ODKOR, m_Odkor);
    DDX_Control(pDX, IDC_KUBATURA, m_Kubatura);
    DDX_Control(pDX, IDC_POCET, m_Pocet);
    DDX_Control(pDX, IDC_CAST, m_Cast);
    DDX_Control(pDX, IDC_POZNAMKA, m_Poznamka);
}

BOOL CVyrezyDlg::OnInitDialog()
{
    CPieceEntryDlg::OnInitDialog();
    // One LOGFONT is reused for three groups: labels at 110, edits at 125 and history lines at 110
    // again. Each SetFont sees the values as they stand at that moment, so the assignments must
    // stay between the loops.
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 110;
    for (UINT id : {UINT(IDC_ENTRY_TITLE), UINT(IDL_CISLO), UINT(IDL_DREVINA), UINT(IDL_SORTIMENT), UINT(IDL_AKOST),
                    UINT(IDL_HRST), UINT(IDL_DLZKA), UINT(IDL_PRIEMER), UINT(IDL_ODKOR), UINT(IDL_KUBATURA),
                    UINT(IDL_POCET), UINT(IDL_CAST), UINT(IDL_POZNAMKA)})
        SetFont(id, lf);
    lf.lfHeight = 125;
    for (UINT id : {UINT(IDC_ENTRY_CISLO), UINT(IDC_DREVINA), UINT(IDC_SORTIMENT), UINT(IDC_CISSORT), UINT(IDC_AKOST),
                    UINT(IDC_DRUH), UINT(IDC_HRST), UINT(IDC_DLZKA), UINT(IDC_PRIEMER), UINT(IDC_ODKOR),
                    UINT(IDC_KUBATURA), UINT(IDC_POCET), UINT(IDC_CAST), UINT(IDC_POZNAMKA)})
        SetFont(id, lf);
    lf.lfHeight = 110;
    // A fixed-width face keeps the columns of successive history lines under each other. It is set
    // last, since the labels and edits above use the default face.
    wcscpy(lf.lfFaceName, L"Lucida Console");
    for (UINT id : {UINT(IDC_HISTORY1), UINT(IDC_HISTORY2), UINT(IDC_HISTORY3)})
        SetFont(id, lf);
    SetDlgItemText(IDL_POCET, L"ks");
    SetDlgItemText(IDL_CAST, L"ca");
    SetDlgItemText(IDL_DREVINA, L"dr");
    SetDlgItemText(IDL_AKOST, L"ak");
    SetDlgItemText(IDL_HRST, L"hs");
    return TRUE;
}

void CVyrezyDlg::InitDialog()
{
    // The stacked-wood screen loads its own codes into this shared keyboard, so the log codes are
    // put back before the base sets up the screen.
    keybSortiment.m_ppszTexts = LogSortCodes;
    keybSortiment.m_ppszValues = LogSortCodes;
    CPieceEntryDlg::InitDialog();
}

BOOL CVyrezyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam means the command came from a control and not from a menu or accelerator.
    if (LOWORD(wParam) == IDC_ENTRY_HRST && lParam != 0) {
        SetKeyboard(&keybDruh);
        return TRUE;
    }
    // The same button means something else under other keyboards, so just the switch from
    // keybAkost to keybAlpha is handled here and the rest goes to the base class.
    if (LOWORD(wParam) == IDC_ENTRY_ZIFF && lParam != 0 && GetKeyboard() == &keybAkost) {
        SetKeyboard(&keybAlpha);
        return TRUE;
    }
    return CPieceEntryDlg::OnCommand(wParam, lParam);
}

int CVyrezyDlg::GetLogGroup() { return LogGroupOf(Field(L"Drevina")->GetBstrValue().c_str()); }

CString CVyrezyDlg::HistoryLine()
{
    // The order is that of the edits on the row. Length and diameter have no blank between them,
    // so their separation rests on the formatted values themselves.
    return CString::Formatted(L"%s%s %s %s %s  %s", Field(L"Dlzka")->GetFormatedValue(),
                              Field(L"Priemer")->GetFormatedValue(), Field(L"Odkor")->GetFormatedValue(),
                              Field(L"Kubatura")->GetFormatedValue(), Field(L"Pocet")->GetFormatedValue(),
                              Field(L"Cast")->GetFormatedValue());
}

void CVyrezyDlg::FirstPieceDefaults()
{
    // Written straight to the fields for the first piece; later pieces go on with what the
    // previous one left. Druh and Akost are filled with blanks, not with empty text.
    Field(L"Odkor")->SetBstrValue(L"KK");
    Field(L"Sortiment")->SetBstrValue(L"Vy");
    Field(L"Druh")->SetBstrValue(L" ");
    Field(L"CisSort")->SetLValue(0);
    Field(L"Akost")->SetBstrValue(L"   ");
}

void CVyrezyDlg::PieceResets()
{
    // HrSt survives from piece to piece while Druh is "n"; with another Druh it is blanked.
    if (Field(L"Druh")->GetBstrValue() != L"n")
        Field(L"HrSt")->SetBstrValue(L"  ");
    // Length is not reset, so a run of logs of equal length needs just a new diameter for each.
    // The count starts at 1, and the zero diameter makes Test refuse the piece until it is
    // measured.
    Field(L"Priemer")->SetLValue(0);
    Field(L"Kubatura")->SetLValue(0);
    Field(L"Pocet")->SetLValue(1);
}

void CVyrezyDlg::Calc(CString strField)
{
    // Search mode first: a number entered to search is never taken or looked up.
    if (m_bSearch) {
        Search();
        return;
    }
    const bool cislo = strField == L"Cislo";
    const long number = Field(L"Cislo")->GetLValue();
    // In this list type a positive number ends the call here, even on an existing row, where
    // nothing is issued and the volume stays as it is. A number of 0 falls through to the
    // calculation.
    if (cislo && m_nListType == ltVydaj && number > 0) {
        if (AtNewRecord())
            StockIssue(number);
        return;
    }
    // Unlike the stock issue, this does not return: the volume is still calculated from what the
    // fields hold now.
    if (cislo && m_nListType == ltVydajWiFi && AtNewRecord())
        LookupIssue(number);
    CalcVolume(strField);
}

void CVyrezyDlg::CalcVolume(const CString& strField)
{
    // LogInput takes bare pointers into these strings, so they are kept as named locals that live
    // until CalcLog has returned. Calling c_str() on a temporary would leave the pointer dangling
    // at the end of its statement.
    const CString species = Field(L"Drevina")->GetBstrValue();
    const CString sortiment = Field(L"Sortiment")->GetBstrValue();
    const CString odkor = Field(L"Odkor")->GetBstrValue();
    const CString druh = Field(L"Druh")->GetBstrValue();
    LogInput in;
    in.species = species.c_str();
    in.sortiment = sortiment.c_str();
    in.odkor = odkor.c_str();
    in.druh = druh.c_str();
    in.length = Field(L"Dlzka")->GetLValue();
    in.diameter = Field(L"Priemer")->GetLValue();
    in.count = Field(L"Pocet")->GetLValue();
    // Tells CalcLog whether Druh itself was just entered, as opposed to being carried along while
    // another field changed.
    in.druhEntered = strField == L"Druh";
    const LogResult r = CalcLog(in);

    // Volume and Zrazka are written on each call, so they cannot lag behind the inputs. Zrazka has
    // no edit here and goes directly to its field.
    m_Kubatura.SetValue(r.volume);
    Field(L"Zrazka")->SetLValue(r.zrazka);
    // HrSt is overwritten just when the calculation set a class; otherwise an entered value is
    // kept.
    if (r.classSet)
        m_HrSt.SetValue(r.hrSt);
    Field(L"SortMerg")->SetBstrValue(MakeSortMerg(sortiment.c_str(), Field(L"CisSort")->GetLValue()));
}

void CVyrezyDlg::Search()
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Search mode ends before anything else happens, so a later Calc, also one after a failed
    // search, calculates as usual.
    m_bSearch = FALSE;
    m_Cislo.m_bAlwaysNotify = FALSE;
    ShowMeasureFields(TRUE);
    // The wanted number is taken before the walk, because moving through the dataset can change
    // what the field holds.
    const long n = Field(L"Cislo")->GetLValue();
    BOOL found = FALSE;
    // Walks the rows from the first one and stops at the first match, so of duplicate numbers the
    // earliest row is shown. The break leaves the dataset on that row, which Read below relies on.
    for (FirstDS(); !Eof(); NextDS()) {
        if (m_pDataset->Load(L"Cislo").lVal == n) {
            found = TRUE;
            break;
        }
    }
    // The walk has run past the last row, so there is nothing to read; after the beep InitDialog
    // sets the screen up afresh.
    if (!found) {
        SetCursor(nullptr);
        MessageBeep(0xFFFFFFFF);
        InitDialog();
        return;
    }
    ShowHistoryBehind();
    Read();
    SetCursor(nullptr);
}

CVellDBEdit* CVyrezyDlg::Test()
{
    auto warn = [](const wchar_t* text) { theApp.ShowWarning(text); };
    // Lists of this type need just a number; species, measures and volume are not checked.
    if (m_nListType == ltVydajCisla) {
        if (Field(L"Cislo")->GetLValue() == 0) {
            warn(L"Chýba číslo!");
            return &m_Cislo;
        }
        return nullptr;
    }
    if (!IsValidSpecies(Field(L"Drevina")->GetBstrValue().c_str())) {
        warn(L"Chýba drevina!");
        return &m_Drevina;
    }
    // Diameter comes before length, matching the edit where entry starts.
    if (Field(L"Priemer")->GetLValue() == 0) {
        warn(L"Chýba priemer!");
        return &m_Priemer;
    }
    if (Field(L"Dlzka")->GetLValue() == 0) {
        warn(L"Chýba dĺžka!");
        return &m_Dlzka;
    }
    // Species, diameter and length are present at this point, so a zero volume comes from the
    // calculation, for example through a count of 0. Kubatura is disabled, so the diameter edit is
    // returned.
    if (Field(L"Kubatura")->GetLValue() == 0) {
        warn(L"Chyba!");
        return &m_Priemer;
    }
    return nullptr;
}
