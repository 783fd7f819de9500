// Common behaviour of the piece-entry screens.
#include "PieceEntryDlg.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "CodeTables.h"
#include "DatFile.h"
#include "Keyboards.h"
#include "Schema.h"
#include "Sounds.h"
#include "VellADOCEApp.h"
#include "VellDBField.h"
#include "WdlApp.h"
#include "WdlBoxes.h"

IMPLEMENT_DYNAMIC(CPieceEntryDlg, CVellDBDialog)

std::function<int(int)> CPieceEntryDlg::ScanTrigger;

namespace {
constexpr UINT kSimpleBeep = 0xFFFFFFFF;
constexpr int kHistoryChars = 50;

// One row of a statement run beside the screen's own recordset; TRUE when it has one.
BOOL HasRow(const CString& sql)
{
    CVORecordset rs(g_Connection);
    return rs.Open(sql) && !rs.IsEOF();
}

BOOL Run(const CString& sql)
{
    CVORecordset rs(g_Connection);
    return rs.Open(sql);
}
} // namespace

CPieceEntryDlg::CPieceEntryDlg(UINT nIDD, CVellDBDataset* pDataset) : CVellDBDialog(nIDD)
{
    m_pDataset = pDataset;
}

CPieceEntryDlg::~CPieceEntryDlg() = default;

CString CPieceEntryDlg::ListFilter() const { return CString::Formatted(L"ID_File = %ld", CurrentFileId); }

void CPieceEntryDlg::ResetToList()
{
    Reset(ListFilter());
    if (!Eof()) {
        // Steps one row past the last one, the position where Eof() holds and a new piece is
        // entered. An empty list stands there already.
        LastDS();
        NextDS();
    }
}

// ---- history lines ------------------------------------------------------------------

void CPieceEntryDlg::ShowHistoryLine(int nID) { SetDlgItemText(nID, HistoryLine()); }

CString CPieceEntryDlg::HistoryText(int nID) const
{
    CString text;
    // A control that does not exist yields an empty text.
    if (CWnd* w = const_cast<CPieceEntryDlg*>(this)->GetDlgItem(nID))
        w->GetWindowText(text);
    return text;
}

void CPieceEntryDlg::CopyHistoryLine(int nDst, int nSrc) { SetDlgItemText(nDst, HistoryText(nSrc).Left(kHistoryChars)); }

void CPieceEntryDlg::ClearHistory()
{
    for (int id : {IDC_HISTORY1, IDC_HISTORY2, IDC_HISTORY3})
        SetDlgItemText(id, L"");
}

// Fills the lines with up to three rows before the current one, the nearest in IDC_HISTORY1, then
// steps forward as often as it went back. With two rows before it, back is 2 and the third line
// stays empty. The fields are left holding the oldest row read, so callers that need other values
// must read again.
int CPieceEntryDlg::ShowHistoryBehind()
{
    ClearHistory();
    int back = 0;
    for (int id : {IDC_HISTORY1, IDC_HISTORY2, IDC_HISTORY3}) {
        if (!PrevDS())
            break;
        ++back;
        m_pDataset->Read();
        ShowHistoryLine(id);
    }
    for (int i = 0; i < back; ++i)
        NextDS();
    return back;
}

void CPieceEntryDlg::RebuildHistory()
{
    // The column values become those of the row just before the end.
    if (ShowHistoryBehind() > 0 && PrevDS()) {
        // PrepareNewRecord counts on from the values in the fields, so they have to be those of
        // the last row of the list.
        m_pDataset->Read();
        NextDS();
    }
}

// ---- show ---------------------------------------------------------------------------

void CPieceEntryDlg::InitDialog()
{
    // Also runs again while the screen is open, when a search is cancelled or an issued piece goes
    // back to stock, so it has to reset every piece of entry state.
    CVellDBDialog::InitDialog();

    // The current list's header: its name for the title and its type.
    CVORecordset header(g_Connection);
    if (header.Open(CString::Formatted(L"SELECT Riadok28, Typ FROM WDL_Hlavicka WHERE ID_File = %ld", CurrentFileId)) &&
        !header.IsEOF()) {
        CVellDBField* name = theHlavicka.Field(L"Riadok28");
        CVellDBField* typ = theHlavicka.Field(L"Typ");
        m_strTitle = L"Zoznam: " + name->FormatValue(header.GetFieldValue(0), true);
        SetDlgItemText(IDC_ENTRY_TITLE, m_strTitle);
        const CString code = typ->FormatValue(header.GetFieldValue(1), true);
        // A type code that matches none of the four leaves the list type as it was.
        for (int i = 0; i < 4; ++i)
            if (code == TypCodes[i])
                m_nListType = BYTE(i);
    }

    m_bSearch = FALSE;
    m_bPieceTaken = FALSE;
    m_stock = StockTake();
    m_bEnterPosted = m_bDropPostedEnter = m_bIssueRefused = m_bIssueConfirmed = FALSE;
    // Takes back what StartSearch set, so that an unchanged number no longer triggers its entry
    // handling.
    if (m_pCisloEdit)
        m_pCisloEdit->m_bAlwaysNotify = FALSE;
    // Screens with an issue keyboard use the quick one for receipts (ltPrijem) only; screens
    // without it use the quick one for every list type.
    if (m_pIssueKeyboard)
        m_pDefKeyboard = m_nListType == ltPrijem ? m_pQuickKeyboard : m_pIssueKeyboard;
    else if (m_pQuickKeyboard)
        m_pDefKeyboard = m_pQuickKeyboard;

    // The order matters: the cursor goes behind the last row, the history loads that row into the
    // fields, and PrepareNewRecord then derives the next piece from them.
    ResetToList();
    RebuildHistory();

    ShowMeasureFields(TRUE);
    PrepareNewRecord();
    FillEdit();
    m_wPage = 1;
    ShowPage();
    SetDatBuf();
    // Comes last because for issue lists it hides the measures and clears the number that the
    // steps above have just shown and filled.
    ListTypeTail(FALSE);

    theApp.WmsOpen();
}

BOOL CPieceEntryDlg::IsMeasureEdit(CWnd* pWnd) const
{
    return pWnd && std::find(m_measureEdits.begin(), m_measureEdits.end(), pWnd) != m_measureEdits.end();
}

void CPieceEntryDlg::ShowMeasureFields(BOOL bShow)
{
    // A measure edit that has the focus hands it to the number before it is hidden.
    if (!bShow && m_pCisloEdit && IsMeasureEdit(GetFocus()))
        m_pCisloEdit->SetFocus();
    m_bMeasureShown = bShow;
    for (CVellDBEdit* e : m_measureEdits)
        if (e->m_hWnd)
            e->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // On such a list entry begins at the number although the measures are visible.
    const BOOL cislaOnNumber = m_nListType == ltVydajCisla && m_bCislaOnNumber;
    m_pStartEdit = bShow && !cislaOnNumber ? m_pMeasureStartEdit : m_pCisloEdit;
}

void CPieceEntryDlg::FieldEntered(CString strField)
{
    (void)strField;
    // Keeps hidden measures out of reach after any entry: a focus that landed on one goes back to
    // the number, otherwise the edits are hidden once more.
    if (!m_bMeasureShown && m_pCisloEdit && IsMeasureEdit(GetFocus())) {
        m_pCisloEdit->SetFocus(); // a hidden field takes no input
        return;
    }
    if (!m_bMeasureShown)
        for (CVellDBEdit* e : m_measureEdits)
            if (e->m_hWnd)
                e->ShowWindow(SW_HIDE);
}

void CPieceEntryDlg::ListTypeTail(BOOL bAfterSave)
{
    // Last step of setting up a new record, by list type. Plain and WiFi issues start from an
    // empty number with the measures hidden until StockIssue or LookupIssue has found the piece.
    // The other types work with visible measures, which need showing only when the screen opens,
    // not after each save.
    switch (m_nListType) {
    case ltVydaj:
    case ltVydajWiFi:
        if (m_pCisloEdit) {
            m_pCisloEdit->SetValue(0L);
            ShowMeasureFields(FALSE);
            m_pCisloEdit->SetFocus();
        }
        SetKeyboard(&keybZiff);
        break;
    case ltVydajCisla:
        if (!bAfterSave)
            ShowMeasureFields(TRUE);
        if (m_bCislaOnNumber && m_pCisloEdit) {
            m_pCisloEdit->SetValue(0L);
            m_pCisloEdit->SetFocus();
        }
        break;
    default:
        if (!bAfterSave) {
            ShowMeasureFields(TRUE);
            SetDatBuf();
        }
        break;
    }
}

// ---- new record ---------------------------------------------------------------------

void CPieceEntryDlg::PrepareNewRecord()
{
    const BOOL numbered = NumbersPieces();
    // Only an empty list starts from cleared fields. Otherwise the fields must still hold the last
    // row: ID 12 and Cislo 40 become 13 and 41, while a Cislo of 0 stays 0. Columns not reset here
    // or in PieceResets carry over from the previous piece.
    if (Bof()) {
        ClearFields();
        Field(L"ID_File")->SetLValue(CurrentFileId);
        Field(L"ID")->SetLValue(1);
        if (numbered) {
            Field(L"Cislo")->SetLValue(1);
            Field(L"Cast")->SetLValue(0);
            FirstPieceDefaults();
        }
    } else {
        CVellDBField* id = Field(L"ID");
        id->SetLValue(id->GetLValue() + 1);
        CVellDBField* cislo = Field(L"Cislo");
        if (numbered && cislo->GetLValue() != 0)
            cislo->SetLValue(cislo->GetLValue() + 1);
    }
    PieceResets();
    Field(L"Poznamka")->SetBstrValue(L"");
    Field(L"Vyber")->SetLValue(0);
    Calc(CString());
    FillEdit();
    SetDatBuf();
}

// ---- Enter --------------------------------------------------------------------------

void CPieceEntryDlg::PostEnter()
{
    // The Enter is posted, not called, so the save runs after the current field handling has
    // finished. The flag lets OnEnter tell it from a key pressed by the user.
    m_bEnterPosted = TRUE;
    PostMessage(WM_COMMAND, IDOK, 0);
}

void CPieceEntryDlg::OnEnter()
{
    // Two Enters can meet for one piece: the user's, whose SetFocus() below finds the piece, and
    // the one posted by that finding. The first one saves and the second is swallowed here.
    if (m_bEnterPosted && m_bDropPostedEnter) {
        m_bEnterPosted = m_bDropPostedEnter = FALSE;
        return; // the piece it was posted for is saved already
    }
    m_bEnterPosted = FALSE;
    if (m_bSearch) {
        SetFocus(); // the number edit saves; its Calc runs the search
        return;
    }
    // On these screens an issue list accepts only pieces taken from stock, so Enter does nothing
    // until StockIssue has set m_bPieceTaken.
    if (m_bStockCopyNewKey && m_nListType == ltVydaj && !m_bPieceTaken)
        return;

    // Noted before the focus moves, because entering a number may run StockIssue, which leaves the
    // cursor at the end whatever row it stood on.
    const BOOL atEnd = Eof();
    m_bIssueRefused = m_bIssueConfirmed = FALSE;
    // Taking the focus off the edit enters its value. That may run a stock issue or a lookup, and
    // the flags tested below carry its outcome.
    SetFocus();
    if (m_bEnterPosted)
        m_bDropPostedEnter = TRUE; // the number just entered filled the piece: saved here
    if (m_bIssueRefused) {
        // The number just entered was not found: nothing to save.
        m_bIssueRefused = FALSE;
        if (m_pCisloEdit) {
            m_pCisloEdit->SetFocus();
            m_pCisloEdit->SetSel(0, -1);
        }
        return;
    }
    // The lookup only confirmed the number, so this Enter saves nothing. The measures can now be
    // typed, and the next Enter saves them.
    if (m_bIssueConfirmed) {
        m_bIssueConfirmed = FALSE;
        SetDatBuf();
        return;
    }
    // A stock take belongs to a new record only; a row already in the list is saved without
    // touching the stock.
    const BOOL saved = atEnd && m_stock.pending ? SaveWithStockTake() : SaveDS();
    if (!saved)
        return; // the piece and a pending stock take stay as they are
    m_bPieceTaken = FALSE;
    m_stock = StockTake();

    NextDS();
    CopyHistoryLine(IDC_HISTORY3, IDC_HISTORY2);
    CopyHistoryLine(IDC_HISTORY2, IDC_HISTORY1);
    ShowHistoryLine(IDC_HISTORY1);
    if (Eof()) {
        PrepareNewRecord();
        ListTypeTail(TRUE);
    } else {
        Read();
    }
}

BOOL CPieceEntryDlg::SaveWithStockTake()
{
    // Test and its warning come before the transaction: no box shows while it is open.
    if (StoreAndTest())
        return FALSE; // refused: nothing changed
    BOOL ok;
    {
        CVellDBTransaction transaction;
        // The copy is saved first and its source changed second; if either fails, Commit is not
        // reached. The inner block ends the transaction before the list is reset and a message
        // appears.
        ok = transaction.IsActive() && m_pDataset->SaveDS() && ApplyStockTake() && transaction.Commit();
    }
    if (ok)
        return TRUE;
    // Nothing of it is kept (an inserted copy is gone again): stand at the new record
    // with the values kept, ready for another number, and say so.
    ResetToList();
    SaveFailed();
    if (m_pCisloEdit) {
        m_pCisloEdit->SetFocus();
        m_pCisloEdit->SetSel(0, -1);
    }
    return FALSE;
}

BOOL CPieceEntryDlg::ApplyStockTake()
{
    const CString table = m_pDataset->m_strTable;
    // Vyber = 0 makes sure the source is still free at the time of saving. The copy saved just
    // before got Vyber 1 in StockIssue and so cannot match itself.
    const CString where = CString::Formatted(L"ID_File = %ld AND ID = %ld AND Cislo = %ld AND Vyber = 0",
                                             m_stock.idFile, m_stock.id, m_stock.cislo);
    if (!HasRow(L"SELECT ID FROM " + table + L" WHERE " + where))
        return FALSE; // taken meanwhile
    // If several rows share the key, the subselect with LIMIT 1 restricts the change to a single
    // one.
    const CString one = L"rowid = (SELECT rowid FROM " + table + L" WHERE " + where + L" LIMIT 1)";
    // Where the copy has a key of its own, a row of the stock list (ID_File 0) is removed. In all
    // other cases the source stays and is marked with Vyber 1.
    if (m_bStockCopyNewKey && m_stock.idFile == 0)
        return Run(L"DELETE FROM " + table + L" WHERE " + one);
    return Run(L"UPDATE " + table + L" SET Vyber = 1 WHERE " + one);
}

// ---- stock issue and lookup ---------------------------------------------------------

void CPieceEntryDlg::StockIssue(long nCislo)
{
    long newId = 0;
    // The next ID has to be read now, while the recordset still holds the current list; the Reset
    // below replaces it with the search result.
    if (m_bStockCopyNewKey && PrevDS()) {
        newId = m_pDataset->Load(L"ID").lVal + 1;
        NextDS();
    }
    // The filter names no list, so a free piece is found in any list of the table.
    Reset(CString::Formatted(L"Cislo = %ld AND Vyber = 0", nCislo));
    if (Eof()) {
        PlaySoundW(L"\\Windows\\exclam.wav", nullptr, SND_ASYNC);
        // A piece taken before belongs to its own number: it is not saved under this one.
        m_stock = StockTake();
        m_bPieceTaken = FALSE;
        m_bIssueRefused = TRUE;
    } else {
        m_pDataset->Read();
        // The source key is remembered before the fields are turned into the copy, because ID and
        // ID_File are overwritten a few steps later. ApplyStockTake finds the row by it.
        m_stock.pending = TRUE;
        m_stock.idFile = Field(L"ID_File")->GetLValue();
        m_stock.id = Field(L"ID")->GetLValue();
        m_stock.cislo = Field(L"Cislo")->GetLValue();
        // The stock row changes only when the copy is saved (SaveWithStockTake).
        Field(L"Vyber")->SetLValue(1);
        if (m_bStockCopyNewKey)
            Field(L"ID")->SetLValue(newId);
        Field(L"ID_File")->SetLValue(CurrentFileId);
        ShowMeasureFields(TRUE);
        FillEdit();
        m_bPieceTaken = TRUE;
        PostEnter();
    }
    // Needed after success and failure alike, since the recordset still holds the search. It moves
    // the cursor only; the values of the found piece stay in the fields for the posted Enter.
    ResetToList();
    if (m_bStockCopyNewKey && m_pCisloEdit) {
        m_pCisloEdit->SetFocus();
        SetKeyboard(&keybZiff);
    }
}

BOOL CPieceEntryDlg::LookupIssue(long nCislo)
{
    // Lookup shows its own messages, so the cases below only set the state that OnEnter reads
    // after the focus change. TRUE means that the server knows the number.
    LookupResult r = theApp.Lookup().Lookup(nCislo, m_lookupKind);
    switch (r.status) {
    case LookupStatus::Found:
        if (m_lookupKind == LookupKind::Logs || m_lookupKind == LookupKind::Poles) {
            for (const LookupField& f : r.fields) {
                CVellDBField* field = Field(f.column);
                if (f.number)
                    DatFile::SetFieldFromText(field, f.text);
                else
                    field->SetBstrValue(f.text);
            }
            ShowMeasureFields(TRUE);
            FillEdit();
            // For logs and poles the reply fills the piece, so it is saved without another key
            // press.
            PostEnter();
        } else {
            // The reply only confirms the number; the measures, hidden on the new record
            // of an issue list, are shown so that they are not typed blind.
            ShowMeasureFields(TRUE);
            m_bIssueConfirmed = TRUE;
        }
        return TRUE;
    case LookupStatus::NotFound:
        m_bIssueRefused = TRUE;
        if (m_pCisloEdit)
            m_pCisloEdit->SetValue(0L);
        return FALSE;
    case LookupStatus::ConnectionError:
    default:
        // Unlike NotFound, the number is kept, so that the same lookup can be tried again.
        m_bIssueRefused = TRUE;
        return FALSE; // the number stays, nothing is saved
    }
}

// ---- paging -------------------------------------------------------------------------

void CPieceEntryDlg::OnUp()
{
    if (m_bSearch)
        return;
    if (Bof()) {
        MessageBeep(kSimpleBeep);
        return;
    }
    // Paging away gives up a piece that was taken but not saved. The stock is untouched so far, so
    // forgetting the take is enough.
    m_stock = StockTake();
    m_bPieceTaken = FALSE;
    CopyHistoryLine(IDC_HISTORY1, IDC_HISTORY2);
    CopyHistoryLine(IDC_HISTORY2, IDC_HISTORY3);
    PrevDS();
    // The rows before the new current one: 1044 is rebuilt, 1042/1043 emptied when missing.
    int back = 0;
    while (back < 3 && PrevDS())
        ++back;
    if (back == 3) {
        m_pDataset->Read();
        ShowHistoryLine(IDC_HISTORY3);
    } else {
        SetDlgItemText(IDC_HISTORY3, L"");
        if (back < 2)
            SetDlgItemText(IDC_HISTORY2, L"");
        if (back < 1)
            SetDlgItemText(IDC_HISTORY1, L"");
    }
    // Undoes the steps back. The Read() after it replaces the values loaded for the history line
    // with those of the current piece.
    for (int i = 0; i < back; ++i)
        NextDS();
    Read();
    if (m_bCislaOnNumber) {
        ShowMeasureFields(TRUE);
        SetDatBuf();
    }
}

void CPieceEntryDlg::OnDown()
{
    if (m_bSearch)
        return;
    if (Eof()) {
        MessageBeep(kSimpleBeep);
        return;
    }
    CopyHistoryLine(IDC_HISTORY3, IDC_HISTORY2);
    CopyHistoryLine(IDC_HISTORY2, IDC_HISTORY1);
    m_pDataset->Read(); // the stored piece, not unsaved edits
    // The piece being left becomes the newest history line. If it was the last one,
    // PrepareNewRecord also counts on from these freshly read values.
    ShowHistoryLine(IDC_HISTORY1);
    NextDS();
    if (Eof()) {
        PrepareNewRecord();
        ListTypeTail(TRUE);
    } else {
        Read();
        if (m_bCislaOnNumber) {
            ShowMeasureFields(TRUE);
            SetDatBuf();
        }
    }
}

void CPieceEntryDlg::FirstRecord()
{
    m_stock = StockTake();
    m_bPieceTaken = FALSE;
    // No rows lie before the first one, so all three lines are empty.
    ClearHistory();
    FirstDS();
    if (Eof())
        PrepareNewRecord();
    else
        Read();
    FillEdit();
    SetFocus();
    SetDatBuf();
}

void CPieceEntryDlg::LastRecord()
{
    m_stock = StockTake();
    m_bPieceTaken = FALSE;
    // This leads to a new record behind the last row, not to the last stored piece. RebuildHistory
    // loads that last piece, from which the new number is derived.
    ResetToList();
    RebuildHistory();
    PrepareNewRecord();
    FillEdit();
    SetFocus();
    SetDatBuf();
    if (m_bCislaOnNumber)
        ListTypeTail(TRUE);
}

// ---- delete -------------------------------------------------------------------------

void CPieceEntryDlg::DeleteRow()
{
    if (Eof()) {
        MessageBeep(kSimpleBeep);
    } else if (m_bStockCopyNewKey && m_nListType == ltVydaj) {
        // Back to the stock list.
        m_pDataset->Read();
        // When such a piece was taken from the stock list, ApplyStockTake removed the stock row.
        // The issued row is therefore not deleted but turned back into a free stock row.
        Field(L"ID_File")->SetLValue(0);
        Field(L"Vyber")->SetLValue(0);
        if (!m_pDataset->SaveDS())
            SaveFailed();
        // The fields go back to the current list, whether the save worked or not; InitDialog then
        // rebuilds the screen from what is stored.
        Field(L"ID_File")->SetLValue(CurrentFileId);
        InitDialog();
    } else if (!m_bStockCopyNewKey && m_nListType == ltVydaj && m_pDataset->Load(L"Vyber").lVal == 1) {
        // The source of this copy is still marked as taken, so deleting the copy alone would leave
        // the piece blocked.
        DeleteIssuedCopy();
    } else if (!m_pDataset->m_pRecordset || !m_pDataset->m_pRecordset->Delete()) {
        // Not deleted: the piece stays in its list and on the screen, as it is stored.
        DBWarning(L"Záznam sa nepodarilo", L"vymazať!");
        Read();
    } else {
        NextDS();
        if (Eof())
            PrepareNewRecord();
        else
            Read();
    }
    if (m_bDeleteFocusesStart) {
        SetFocus();
        SetDatBuf();
    } else {
        // A simulated Tab moves the focus on, without the key sound.
        keybd_event(VK_TAB, 0, KEYEVENTF_SILENT, 0);
    }
}

// Deletes an issued copy and frees its source together. The source is looked up by Cislo and ID,
// which this kind of copy shares with it. In the ORDER BY, "ID_File <> 0" is 0 for the stock list,
// so that row sorts first, then the lowest list number.
void CPieceEntryDlg::DeleteIssuedCopy()
{
    const long id = m_pDataset->Load(L"ID").lVal;
    const long cislo = m_pDataset->Load(L"Cislo").lVal;
    const CString table = m_pDataset->m_strTable;
    // The source: the same piece marked in another list, the stock list first.
    const CString source = CString::Formatted(L"rowid = (SELECT rowid FROM %s WHERE Cislo = %ld AND ID = %ld AND "
                                              L"Vyber = 1 AND ID_File <> %ld ORDER BY ID_File <> 0, ID_File LIMIT 1)",
                                              table.c_str(), cislo, id, CurrentFileId);
    BOOL deleted = FALSE;
    {
        CVellDBTransaction transaction;
        // One transaction keeps the two changes together: a failed delete must not leave the
        // source free while the copy is still in the list. An UPDATE that matches no row is no SQL
        // error, so a copy without a source can still be deleted.
        deleted = transaction.IsActive() && Run(L"UPDATE " + table + L" SET Vyber = 0 WHERE " + source) &&
                  m_pDataset->m_pRecordset->Delete() && transaction.Commit();
    }
    if (deleted) {
        NextDS();
        if (Eof())
            PrepareNewRecord();
        else
            Read();
        return;
    }
    // Nothing changed: back on the copy.
    SaveFailed();
    Reset(ListFilter());
    // The reset list starts anew, so the copy is found again by walking to its ID. If it is gone,
    // the walk ends at a new record.
    while (!Eof() && m_pDataset->Load(L"ID").lVal != id)
        NextDS();
    if (Eof())
        PrepareNewRecord();
    else
        Read();
}

// ---- keys ---------------------------------------------------------------------------

void CPieceEntryDlg::SearchKey() { MessageBeep(kSimpleBeep); }

void CPieceEntryDlg::StartSearch()
{
    // A search starts clean: a piece taken but not saved is given up, as when paging.
    m_stock = StockTake();
    m_bPieceTaken = FALSE;
    if (m_pCisloEdit) {
        m_pCisloEdit->SetValue(0L);
        m_pCisloEdit->SetFocus();
        // Every entry of the number runs the search, also of the number shown.
        m_pCisloEdit->m_bAlwaysNotify = TRUE;
    }
    // Set only after the focus has moved, so whatever leaving the earlier field triggers still
    // runs outside search mode.
    m_bSearch = TRUE;
    ShowMeasureFields(FALSE);
    SetKeyboard(&keybZiff);
}

void CPieceEntryDlg::ToggleQuickKeyboard()
{
    if (GetKeyboard() == &keybDrAkZiff) {
        m_pDefKeyboard = m_pQuickKeyboard;
        CWnd* focus = GetFocus();
        // Giving the focus away and back makes the focused edit go through its focus handling
        // again with the new default keyboard. With no such edit the keyboard is set directly.
        SetFocus();
        if (focus && focus != this)
            focus->SetFocus();
        else
            SetKeyboard(m_pDefKeyboard);
    } else {
        m_pDefKeyboard = &keybDrAkZiff;
        SetKeyboard(&keybDrAkZiff);
    }
}

void CPieceEntryDlg::Scan()
{
    if (m_pCisloEdit) {
        m_pCisloEdit->SetFocus();
        m_pCisloEdit->SetSel(0, -1); // the label replaces what the field shows
    }
    // Calling an empty std::function would throw, so a program without a scanner hook only gets
    // the field selected.
    if (ScanTrigger)
        ScanTrigger(1);
}

void CPieceEntryDlg::OnCancel()
{
    // Cancel works in stages: it first ends a search, then puts a changed keyboard back to the
    // default, and only after that leaves the screen.
    if (m_bSearch) {
        Calc(CString()); // the search once more
        InitDialog();
        return;
    }
    // On screens that give stock copies a new key, the keyboard stage applies to receipts only;
    // their other lists are left at once.
    const BOOL keepOnScreen = m_bStockCopyNewKey ? m_nListType == ltPrijem : TRUE;
    if (GetKeyboard() != m_pDefKeyboard && keepOnScreen) {
        SetFocus();
        SetDatBuf();
        return;
    }
    theApp.WmsClose();
    CVellBaseDlg* menu = theApp.Screen(2); // the list menu
    if (!menu)
        menu = GetPrevDlg();
    if (menu)
        theApp.SwitchToDialog(menu, FALSE);
}

BOOL CPieceEntryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Only commands that come from no control count as keys here. A notification from a control
    // whose id equals VK_UP or VK_DOWN must not page the list.
    if (lParam == 0 && HIWORD(wParam) == 0) {
        switch (id) {
        case IDOK: OnEnter(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        case VK_UP: OnUp(); return TRUE;
        case VK_DOWN: OnDown(); return TRUE;
        default: break;
        }
    }
    switch (id) {
    case IDC_ENTRY_FKT: SetKeyboard(&keybRiadok); return TRUE;
    case IDC_ENTRY_DELETE: DeleteRow(); return TRUE;
    case IDC_ENTRY_SEARCH: SearchKey(); return TRUE;
    case IDC_ENTRY_FIRST: FirstRecord(); return TRUE;
    case IDC_ENTRY_LAST: LastRecord(); return TRUE;
    case IDC_ENTRY_ZIFF: ToggleQuickKeyboard(); return TRUE;
    default: return CVellDBDialog::OnCommand(wParam, lParam);
    }
}

HBRUSH CPieceEntryDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && nCtlColor == CTLCOLOR_STATIC) {
        const int id = pWnd->GetDlgCtrlID();
        // The runtime class "CWnd" marks a static without a class of its own, a plain label. Such
        // labels get the title colours, except the screen title and the history lines.
        const bool own = std::strcmp(pWnd->GetRuntimeClass()->m_lpszClassName, "CWnd") != 0;
        if (!own && id != IDC_ENTRY_TITLE && id != IDC_HISTORY1 && id != IDC_HISTORY2 && id != IDC_HISTORY3)
            return TitleCtlColor(pDC);
    }
    return CVellDBDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CPieceEntryDlg::SetEntryFonts(std::initializer_list<UINT> labels, std::initializer_list<UINT> edits)
{
    LOGFONT lf;
    // One LOGFONT is changed step by step, so the order counts: the history font comes last, since
    // its face name would otherwise carry over to labels and edits. Lucida Console has a fixed
    // width, which keeps the columns of the history lines aligned.
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 110;
    for (UINT id : labels)
        SetFont(id, lf);
    lf.lfHeight = 125;
    for (UINT id : edits)
        SetFont(id, lf);
    lf.lfHeight = 110;
    wcscpy(lf.lfFaceName, L"Lucida Console");
    for (UINT id : {UINT(IDC_HISTORY1), UINT(IDC_HISTORY2), UINT(IDC_HISTORY3)})
        SetFont(id, lf);
}
