// The new list screen.
#include "NewListDlg.h"

#include "DeviceClock.h"
#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "ListSelectDlg.h"
#include "MainDlg.h"
#include "Schema.h"
#include "Sounds.h"
#include "WdlApp.h"

#include <vector>

IMPLEMENT_DYNAMIC(CNewListDlg, CVellDBDialog)

int ModelCopyId = -1;

namespace {

// OnInitDialog moves the labels and edits with its own copy of these coordinates, so a change of
// layout has to be made in both places.
const platform::DialogTemplateRegistration kTemplate({CNewListDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Názov:", CNewListDlg::IDC_NAME_LABEL, 0, 28, 60, 18),
        EDITTEXT(CNewListDlg::IDC_NAME, 60, 25, 100, 23),
        LTEXT(L"Typ:", CNewListDlg::IDC_TYPE_LABEL, 0, 68, 60, 18),
        EDITTEXT(CNewListDlg::IDC_TYPE, 60, 65, 100, 23),
        HIDDENBUTTON(CNewListDlg::IDC_SONDER),
        HIDDENBUTTON(CNewListDlg::IDC_ALPHA),
        HIDDENBUTTON(CNewListDlg::IDC_ZIFF),
    }});

// Values of the one-digit column Prenos: 9 marks a model that PrepareNewList offers for copying, 0
// is what the new list gets.
constexpr long PRENOS_NONE = 0, PRENOS_MODEL = 9;

// Copies every piece of the model list into the new list (the piece key included).
BOOL CopyPieces(CVellDBDataset& ds, long fromId, long toId)
{
    ds.Reset(CString::Formatted(L"ID_File = %d", int(fromId)));
    // The rows are taken first: each saved copy joins the open result.
    std::vector<std::vector<VARIANT>> rows;
    for (ds.MoveFirstDS(); !ds.Eof(); ds.MoveNextDS()) {
        ds.Read();
        std::vector<VARIANT> values;
        for (int c = 0; c < ds.m_nFields; ++c)
            values.push_back(ds.m_pFields[c].m_vValue);
        rows.push_back(std::move(values));
    }
    for (const auto& values : rows) {
        ds.Insert();
        for (int c = 0; c < ds.m_nFields; ++c)
            ds.m_pFields[c].m_vValue = values[size_t(c)];
        // Set after the loop, which has just put the model's ID_File into this field; the other
        // way round the copy would join the model's own list. Copying from list 7 to list 42 saves
        // each row with 42 and leaves its other columns as they were.
        ds.Field(L"ID_File")->SetLValue(toId);
        if (!ds.SaveDS())
            return FALSE;
    }
    // A model without rows in this table ends here too: nothing to copy counts as success.
    return TRUE;
}

// The header dataset after its last row, so that the next save adds a row.
void StandAfterLastRow()
{
    theHlavicka.Reset(CString());
    if (theHlavicka.MoveLastDS())
        theHlavicka.MoveNextDS();
}

} // namespace

// Both edits are bound to columns of the shared header dataset, so theHlavicka must be constructed
// before an object of this class.
CNewListDlg::CNewListDlg()
    : CVellDBDialog(IDD),
      m_editName(theHlavicka.Field(L"Riadok28"), 1, IDC_NAME_LABEL),
      m_editType(theHlavicka.Field(L"Typ"), 1, &keybTyp, IDC_TYPE_LABEL)
{
    m_pDataset = &theHlavicka;
    m_pDefKeyboard = &keybAlpha;
}

CNewListDlg::~CNewListDlg() = default;

void CNewListDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellDBDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Control(pDX, IDC_TYPE, m_editType);
}

BOOL CNewListDlg::OnInitDialog()
{
    CVellDBDialog::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    wcscpy(lf.lfFaceName, L"Lucida Console");
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 100;
    struct Place {
        int id, x, y, cx, cy;
    };
    for (const Place& p : {Place{IDC_NAME_LABEL, 0, 28, 60, 18}, Place{IDC_NAME, 60, 25, 100, 23},
                           Place{IDC_TYPE_LABEL, 0, 68, 60, 18}, Place{IDC_TYPE, 60, 65, 100, 23}}) {
        SetFont(UINT(p.id), lf);
        if (CWnd* ctl = GetDlgItem(p.id))
            ctl->MoveWindow(p.x, p.y, p.cx, p.cy, TRUE);
    }
    SetDlgItemText(IDC_NAME_LABEL, L"Názov:");
    return TRUE;
}

void CNewListDlg::InitDialog()
{
    CVellDBDialog::InitDialog();
    PrepareNewList();
    m_editName.SetFocus();
}

// Builds the new header in the shared fields: they are cleared, a model row may fill them, then
// the new id and times go on top. The order counts, since reading the model brings in its own
// ID_File, Datum and Riadok29, which must not survive.
void CNewListDlg::PrepareNewList()
{
    theHlavicka.ClearFields();
    ModelCopyId = -1;

    theHlavicka.Reset(CString());
    for (theHlavicka.MoveFirstDS(); !theHlavicka.Eof(); theHlavicka.MoveNextDS()) {
        // The break at the end of the loop body stops at the first model, so a second one is not
        // offered.
        if (long(theHlavicka.Load(L"Prenos").lVal) != PRENOS_MODEL)
            continue;
        PlaySoundW(L"\\Windows\\question.wav", nullptr, SND_ASYNC);
        SetCursor(nullptr);
        int answer;
        {
            CQuestionDlg question(L"Kopírovať:", nullptr, nullptr, L"Hlavičku", L"Kmene");
            answer = int(question.DoModal());
        }
        const long modelId = long(theHlavicka.Load(L"ID_File").lVal);
        // Any other answer still takes the model's header; only the copying of pieces depends on
        // this one.
        if (answer == IDNO)
            ModelCopyId = int(modelId);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // A request during the question may have moved the dataset: read the model by id.
        theHlavicka.Reset(CString::Formatted(L"ID_File = %d", int(modelId)));
        if (!theHlavicka.Eof())
            theHlavicka.Read();
        else
            ModelCopyId = -1; // the model went away meanwhile
        theHlavicka.Field(L"Riadok28")->SetBstrValue(CString());
        // Left at 9, the new list would itself be offered as a model at a later showing.
        theHlavicka.Field(L"Prenos")->SetLValue(PRENOS_NONE);
        break;
    }

    // One more than the last row's number: a last ID_File of 41 gives 42, and an empty table gives
    // 1.
    long id = 1;
    theHlavicka.Reset(CString());
    if (theHlavicka.MoveLastDS() && !theHlavicka.Eof()) {
        id = long(theHlavicka.Load(L"ID_File").lVal) + 1;
        theHlavicka.MoveNextDS();
    }
    theHlavicka.Field(L"ID_File")->SetLValue(id);

    SYSTEMTIME t;
    GetLocalTime(&t);
    // On 5 March 2024 at 7:09 Datum becomes "05.03.2024", which just fills its 10 characters, and
    // Riadok29 becomes "05.03.2024 07:09", 16 characters.
    theHlavicka.Field(L"Datum")->SetBstrValue(
        CString::Formatted(L"%02d.%02d.%4d", int(t.wDay), int(t.wMonth), int(t.wYear)));
    theHlavicka.Field(L"Riadok29")->SetBstrValue(
        CString::Formatted(L"%02d.%02d.%4d %02d:%02d", int(t.wDay), int(t.wMonth), int(t.wYear), int(t.wHour),
                           int(t.wMinute))
            .Left(16));
    FillEdit();
    // Taken last, so that it holds the id, the dates and a lent header; RestorePrepared puts the
    // values back by column position.
    m_prepared.clear();
    for (int i = 0; i < theHlavicka.m_nFields; ++i)
        m_prepared.push_back(theHlavicka.m_pFields[i].m_vValue);
}

void CNewListDlg::RestorePrepared()
{
    if (int(m_prepared.size()) == theHlavicka.m_nFields) {
        for (int i = 0; i < theHlavicka.m_nFields; ++i) {
            CVellDBField& f = theHlavicka.m_pFields[i];
            // The two edited columns are left out: what the user typed since then is stored from
            // the windows below.
            if (f.m_pEdit != &m_editName && f.m_pEdit != &m_editType)
                f.m_vValue = m_prepared[size_t(i)];
        }
    }
    if (m_editName.m_hWnd)
        m_editName.Save();
    if (m_editType.m_hWnd)
        m_editType.Save();
    CVellDBField* id = theHlavicka.Field(L"ID_File");
    theHlavicka.Reset(CString());
    if (theHlavicka.MoveLastDS() && !theHlavicka.Eof()) {
        const long last = long(theHlavicka.Load(L"ID_File").lVal);
        // With 42 prepared, a last row of 41 leaves the id alone and a last row of 42 raises it to
        // 43.
        if (id->GetLValue() <= last)
            id->SetLValue(last + 1); // a list was added meanwhile
        theHlavicka.MoveNextDS();
    }
}

CVellDBEdit* CNewListDlg::Test()
{
    CString name = theHlavicka.Field(L"Riadok28")->GetBstrValue();
    // Only the local copy is trimmed: a name of nothing but blanks counts as missing, while blanks
    // around a real name stay in the field.
    name.Trim();
    if (name.IsEmpty()) {
        theApp.ShowWarning(L"Chýba názov!", nullptr, nullptr);
        return &m_editName;
    }
    return nullptr;
}

BOOL CNewListDlg::SaveNewList()
{
    // "Chýba názov!" comes before the transaction: no box shows while it is open.
    if (StoreAndTest())
        return FALSE;
    BOOL ok;
    long newId = 0;
    {
        // Header and copied pieces are kept together or not at all; without the
        // transaction nothing is written.
        CVellDBTransaction transaction;
        ok = transaction.IsActive();
        if (ok) {
            RestorePrepared();
            ok = theHlavicka.SaveDS();
            // Read after RestorePrepared, which may have raised the id: the copied pieces must
            // carry the number the header was saved with.
            newId = theHlavicka.Field(L"ID_File")->GetLValue();
        }
        if (ok && ModelCopyId != -1) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            // Once one table fails, the && below skips the rest, and without the commit the header
            // goes too.
            for (CVellDBDataset* ds : {static_cast<CVellDBDataset*>(&theVyrezy), static_cast<CVellDBDataset*>(&theRovnacka),
                                       static_cast<CVellDBDataset*>(&theTyce), static_cast<CVellDBDataset*>(&theRezivo)})
                ok = ok && CopyPieces(*ds, ModelCopyId, newId);
            SetCursor(nullptr);
        }
        if (ok)
            ok = transaction.Commit();
    }
    // The transaction object is gone by now, so the warning box does not hold it open.
    if (!ok) {
        // Nothing of the list is kept: the values stay for another try.
        StandAfterLastRow();
        theApp.ShowWarning(L"Zoznam sa nepodarilo", L"uložiť!", nullptr);
        m_editName.SetFocus();
        return FALSE;
    }
    // The saved row is the header's current one.
    if (theApp.m_pListSelectDlg)
        theApp.m_pListSelectDlg->AddListRow();
    CurrentFileId = newId;
    if (theApp.m_pListMenuDlg)
        theApp.SwitchToDialog(theApp.m_pListMenuDlg, FALSE);
    return TRUE;
}

void CNewListDlg::OnCancel()
{
    // The back key first leaves the keybSonder keyboard; only the next press leaves the screen.
    if (GetKeyboard() == &keybSonder) {
        SetKeyboard(&keybAlpha);
        return;
    }
    if (theApp.m_pMainDlg)
        theApp.SwitchToDialog(theApp.m_pMainDlg, FALSE);
}

BOOL CNewListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0) {
        SaveNewList();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ZIFF) {
        if (GetKeyboard() == &keybZiff) {
            // Focus out and back: the focused edit shows its own keyboard again.
            CWnd* focus = GetFocus();
            SetFocus();
            if (focus && focus != this)
                focus->SetFocus();
        } else {
            SetKeyboard(&keybZiff);
        }
        return TRUE;
    }
    return CVellDBDialog::OnCommand(wParam, lParam);
}
