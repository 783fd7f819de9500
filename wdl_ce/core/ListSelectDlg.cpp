// The list selection screen.
#include "ListSelectDlg.h"

#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "MainDlg.h"
#include "Schema.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CListSelectDlg, CVellKeybDlg)

namespace {

const platform::DialogTemplateRegistration kTemplate({CListSelectDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        CONTROL(L"", CListSelectDlg::IDC_LISTS, L"SysListView32",
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 0, 25,
                240, 205),
        HIDDENBUTTON(CListSelectDlg::IDC_MARK_TRANSFER),
        HIDDENBUTTON(CListSelectDlg::IDC_NEW_LIST),
        HIDDENBUTTON(CListSelectDlg::IDC_MODEL),
        CTEXT(L"Výber zoznamu", CListSelectDlg::IDC_TITLE, 0, 0, 240, 20),
    }});

constexpr int kNewListScreen = 1;
// Values of the Prenos field. The "Prenos" key moves a list between none and marked and takes a
// done list back to none; the model value is set and cleared by OnModel alone.
constexpr long PRENOS_NONE = 0, PRENOS_MARKED = 1, PRENOS_DONE = 2, PRENOS_MODEL = 9;

long LoadLong(LPCTSTR name) { return long(theHlavicka.Load(name).lVal); }

// A fill with no list current ends on the first row selected: the rows are not
// selected one by one on the way there.
bool g_fillingToFirst = false;

} // namespace

CListSelectDlg::CListSelectDlg() : CVellKeybDlg(IDD) {}

CListSelectDlg::~CListSelectDlg() = default;

void CListSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellKeybDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LISTS, m_list);
}

// The controls get their places and fonts before FillList runs, since the fill needs the list's
// window. The same LOGFONT is used twice: 120 high for the title, then 110 for the rows.
BOOL CListSelectDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 120;
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    SetFont(IDC_TITLE, lf);
    SetDlgItemText(IDC_TITLE, L"Výber zoznamu");
    m_list.MoveWindow(0, 25, 240, 205, TRUE);
    lf.lfHeight = 110;
    SetFont(IDC_LISTS, lf);
    SetKeyboard(&keybListSelect);
    FillList();
    return TRUE;
}

void CListSelectDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    // The list needs the focus for the Delete key to work: the key arrives as the list view's own
    // LVN_KEYDOWN notification.
    m_list.SetFocus();
}

HBRUSH CListSelectDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellKeybDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

CString CListSelectDlg::TransferMark(long prenos)
{
    switch (prenos) {
    case PRENOS_NONE: return L"  ";
    case PRENOS_MARKED: return L"oz";
    case PRENOS_DONE: return L"XX";
    case PRENOS_MODEL: return L"M ";
    default: return L"";
    }
}

// Sets the selection and the selection mark together. The commands ask GetSelectionMark() for
// their row, so a highlighted row without the mark would not be the one they act on.
void CListSelectDlg::SelectRow(int row)
{
    m_list.SetCurSel(row);
    m_list.SetSelectionMark(row);
}

// Empties the view, builds the three columns again and appends one row per header record in
// dataset order. That order must stay as it is, because WalkToRow takes a view row number for a
// position in the table.
void CListSelectDlg::FillList()
{
    if (!m_list.m_hWnd)
        return;
    m_list.SetExtendedStyle(0x10000028);
    // Clearing the view clears its selection mark: "Prenos", "Model" and Delete act on
    // no row of the old view.
    m_list.DeleteAllItems();
    while (m_list.GetColumnCount() > 0 && m_list.DeleteColumn(0)) {
    }
    m_list.InsertColumn(-1, L"", LVCFMT_LEFT, 50);
    m_list.InsertColumn(-1, L"Názov", LVCFMT_LEFT, 95);
    m_list.InsertColumn(-1, L"Dátum", LVCFMT_LEFT, 45);

    // The rows are read through a dataset of the refill's own: a refill that an outside
    // request runs leaves the header dataset of an open screen (its values, position
    // and filter) alone.
    CVellDBOwnDataset headers(theHlavicka);
    headers.Reset(CString());
    headers.MoveFirstDS();
    // With no list current, AddListRow would select each row as it is appended. The flag holds
    // that back during the fill, and row 0 is selected once at the end.
    g_fillingToFirst = CurrentFileId == -1;
    while (!headers.Eof()) {
        AddListRow(headers);
        headers.MoveNextDS();
    }
    g_fillingToFirst = false;
    if (CurrentFileId == -1)
        SelectRow(0);
}

void CListSelectDlg::AddListRow() { AddListRow(theHlavicka); }

// Appends one row and stores the list's ID_File as its item data, which FindListRow later
// searches. Does nothing before the list window exists or when the dataset is at its end.
void CListSelectDlg::AddListRow(CVellDBDataset& headers)
{
    if (!m_list.m_hWnd || headers.Eof())
        return;
    const long id = long(headers.Load(L"ID_File").lVal);
    const int row = m_list.InsertItem(-1, TransferMark(long(headers.Load(L"Prenos").lVal)));
    if (row < 0)
        return;
    m_list.SetItemData(row, DWORD(id));
    const CString typ = headers.LoadFormated(L"Typ");
    const CString name = headers.LoadFormated(L"Riadok28");
    CString shown;
    // A blank type shows the name alone; V, W and C go in front of it, so type "V" and name "Dub"
    // give "V-Dub". With another type the name column stays empty.
    if (typ == L" ")
        shown = name;
    else if (typ == L"V" || typ == L"W" || typ == L"C")
        shown = typ + L"-" + name;
    m_list.SetItemText(row, 1, shown);
    m_list.SetItemText(row, 2, headers.LoadFormated(L"Datum"));
    // The row of the current list is selected. When no list is current and no full fill is
    // running, the row just appended is selected instead.
    if (id == CurrentFileId || (CurrentFileId == -1 && !g_fillingToFirst))
        SelectRow(row);
}

int CListSelectDlg::FindListRow(long idFile) const
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (long(m_list.GetItemData(i)) == idFile)
            return i;
    return -1;
}

// Steps from the first record `row` times, so row 2 takes two moves and lands on the third record.
// A negative row would end on the first record, so callers deal with a missing selection mark
// beforehand. Read() comes last because the callers go on to use Field() on this record.
BOOL CListSelectDlg::WalkToRow(int row)
{
    theHlavicka.Reset(CString());
    theHlavicka.MoveFirstDS();
    for (int i = 0; i < row && !theHlavicka.Eof(); ++i)
        theHlavicka.MoveNextDS();
    if (theHlavicka.Eof())
        return FALSE;
    theHlavicka.Read();
    return TRUE;
}

// Toggles the transfer state of the marked row: "  " becomes "oz", while "oz" and "XX" both become
// "  ". The cell in the view changes only after the record has been saved, so it does not run
// ahead of the table.
void CListSelectDlg::OnMarkTransfer()
{
    const int mark = m_list.GetSelectionMark();
    if (mark < 0)
        return;
    if (WalkToRow(mark)) {
        CVellDBField* prenos = theHlavicka.Field(L"Prenos");
        long now = prenos->GetLValue();
        switch (now) {
        case PRENOS_NONE: now = PRENOS_MARKED; break;
        case PRENOS_MARKED:
        case PRENOS_DONE: now = PRENOS_NONE; break;
        default: break; // the model stays the model
        }
        prenos->SetLValue(now);
        if (theHlavicka.SaveDS())
            m_list.SetItemText(mark, 0, TransferMark(now));
        else
            theApp.ShowWarning(L"Záznam sa nepodarilo", L"uložiť!", nullptr);
    }
    m_list.SetFocus();
}

// Makes the marked list the model, or clears the model state if the list already has it. In the
// second case the search for an old model is skipped and `now` stays PRENOS_NONE.
void CListSelectDlg::OnModel()
{
    const int mark = m_list.GetSelectionMark();
    if (mark < 0)
        return;
    if (WalkToRow(mark)) {
        BOOL ok = TRUE;
        long now = PRENOS_NONE;
        {
            // At most one model list: the old model and the new one change together.
            CVellDBTransaction transaction;
            if (theHlavicka.Field(L"Prenos")->GetLValue() != PRENOS_MODEL) {
                theHlavicka.Reset(CString());
                theHlavicka.MoveFirstDS();
                const int rows = m_list.GetItemCount();
                // Goes through the whole table, so that every record with the model value is
                // cleared and not just the first. The counter i follows the table position and is
                // checked against the view's row count before a cell is written.
                for (int i = 0; !theHlavicka.Eof(); ++i, theHlavicka.MoveNextDS()) {
                    if (LoadLong(L"Prenos") != PRENOS_MODEL)
                        continue;
                    theHlavicka.Read();
                    theHlavicka.Field(L"Prenos")->SetLValue(PRENOS_NONE);
                    ok = ok && theHlavicka.SaveDS();
                    if (ok && i < rows)
                        m_list.SetItemText(i, 0, TransferMark(PRENOS_NONE));
                }
                // The loop has left the dataset at its end, so the marked record must be found
                // again before its new state is written.
                ok = ok && WalkToRow(mark);
                now = PRENOS_MODEL;
            }
            if (ok) {
                theHlavicka.Field(L"Prenos")->SetLValue(now);
                ok = theHlavicka.SaveDS();
            }
            // Commit is reached only when every save has succeeded. The transaction object goes
            // out of scope before the result is shown, so a refill after a failure reads the table
            // with the transaction ended.
            if (ok)
                ok = transaction.Commit();
        }
        if (ok) {
            m_list.SetItemText(mark, 0, TransferMark(now));
        } else {
            theApp.ShowWarning(L"Záznam sa nepodarilo", L"uložiť!", nullptr);
            FillList(); // the marks as they are stored
        }
    }
    m_list.SetFocus();
}

// Without a selection mark the first list is opened; with an empty table nothing happens.
// CurrentFileId is changed only once the list menu is known to exist, as that screen takes its
// list from it.
void CListSelectDlg::OpenSelectedList()
{
    const int mark = m_list.GetSelectionMark();
    if (!WalkToRow(mark < 0 ? 0 : mark))
        return;
    if (!theApp.m_pListMenuDlg)
        return;
    CurrentFileId = theHlavicka.Field(L"ID_File")->GetLValue();
    theApp.SwitchToDialog(theApp.m_pListMenuDlg, FALSE);
}

void CListSelectDlg::DeleteSelectedList()
{
    const int mark = m_list.GetSelectionMark();
    if (mark < 0)
        return;
    // The list is fixed before the questions: a refill while they are open may move the
    // selection to another row.
    if (!WalkToRow(mark)) {
        m_list.SetFocus();
        return;
    }
    const long id = theHlavicka.Field(L"ID_File")->GetLValue();
    if (theApp.AskYesNo(L"Zoznam vymazať?", nullptr, nullptr) != IDYES ||
        theApp.AskYesNo(L"Všetky údaje zoznamu", L"budú vymazané!", L"Zoznam skutočne vymazať?") != IDYES) {
        m_list.SetFocus();
        return;
    }
    CurrentFileId = id;
    BOOL ok;
    {
        // Header and pieces go together or not at all.
        CVellDBTransaction transaction;
        // Without an active transaction no DELETE is sent, since each would then stand on its own
        // and a later failure could leave a list half deleted.
        ok = transaction.IsActive();
        // The four piece tables come first and the header last. After the first failure the &&
        // skips the remaining statements, and Commit is skipped as well.
        for (CVellDBDataset* ds : {static_cast<CVellDBDataset*>(&theVyrezy), static_cast<CVellDBDataset*>(&theRovnacka),
                                   static_cast<CVellDBDataset*>(&theTyce), static_cast<CVellDBDataset*>(&theRezivo),
                                   static_cast<CVellDBDataset*>(&theHlavicka)})
            ok = ok && ds->ExecSQL(CString::Formatted(L"DELETE FROM %s WHERE ID_File = %d", ds->m_strTable, int(id)));
        if (ok)
            ok = transaction.Commit();
    }
    // The header dataset is opened again whatever the outcome, because the record it stood on may
    // be gone.
    theHlavicka.Reset(CString());
    if (ok) {
        // The row is looked up by ID and not by the earlier mark, which may belong to another list
        // if the view was refilled while the questions were open.
        const int row = FindListRow(id);
        // The list view takes the row's selection mark along with it.
        if (row >= 0)
            m_list.DeleteItem(row);
    } else {
        theApp.ShowWarning(L"Zoznam sa nepodarilo", L"vymazať!", nullptr);
    }
    m_list.SetFocus();
}

void CListSelectDlg::OnCancel()
{
    if (theApp.m_pMainDlg)
        theApp.SwitchToDialog(theApp.m_pMainDlg, FALSE);
}

BOOL CListSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0) {
        OpenSelectedList();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_MARK_TRANSFER:
            OnMarkTransfer();
            return TRUE;
        case IDC_NEW_LIST:
            if (CVellBaseDlg* newList = theApp.Screen(kNewListScreen)) {
                // -1 stands for no current list, the value that FillList and AddListRow test for.
                // It is set only when the new-list screen exists; otherwise the user stays here
                // and the current list is kept.
                CurrentFileId = -1;
                theApp.SwitchToDialog(newList, FALSE);
            }
            return TRUE;
        case IDC_MODEL:
            OnModel();
            return TRUE;
        default:
            break;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}

// Handles two notifications of the list view: a double tap opens the list at the selection mark,
// and a key press is checked for Delete. Other notifications go to the base class.
BOOL CListSelectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && nm->idFrom == UINT_PTR(IDC_LISTS)) {
        if (nm->code == NM_DBLCLK) {
            OpenSelectedList();
            *pResult = 0;
            return TRUE;
        }
        // Every key-down notification of the list is answered as handled, though only Delete has
        // an effect here.
        if (nm->code == LVN_KEYDOWN) {
            if (reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
                DeleteSelectedList();
            *pResult = 0;
            return TRUE;
        }
    }
    return CVellKeybDlg::OnNotify(wParam, lParam, pResult);
}
