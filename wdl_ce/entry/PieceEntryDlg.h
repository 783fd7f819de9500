#pragma once
// The common behaviour of the four piece-entry screens (logs, stacked wood, poles,
// sawn timber): a database screen on the pieces of the current list that opens on a
// new record after the last piece, keeps three one-line history lines, saves on Enter
// and moves on; paging, search, delete, the quick-key toggle, the back key, the scan
// key, and the issue modes of the list type (stock issue by number, lookup server).
//
// A stock piece taken by its number is saved as a copy in the current list; the stock
// row is deleted or marked in the same transaction as that save, so a refused or
// failed save leaves the stock list as it was.
#include <functional>
#include <initializer_list>
#include <vector>

#include "LookupClient.h"
#include "VellDBDialog.h"
#include "VellDBEdit.h"

// ListType: the list header's one-character Typ.
enum : BYTE { ltPrijem = 0, ltVydaj = 1, ltVydajWiFi = 2, ltVydajCisla = 3 };

// Controls shared by the entry templates.
constexpr int IDC_ENTRY_TITLE = 1009;
constexpr int IDC_ENTRY_CISLO = 1022;
constexpr int IDC_HISTORY1 = 1042; // the piece just before the current record
constexpr int IDC_HISTORY2 = 1043;
constexpr int IDC_HISTORY3 = 1044; // the oldest; zero size, filled but never seen
constexpr int IDC_ENTRY_HRST = 1076;
constexpr int IDC_ENTRY_FKT = 1085;
constexpr int IDC_ENTRY_DELETE = 1087;
constexpr int IDC_ENTRY_SEARCH = 1089;
constexpr int IDC_ENTRY_FIRST = 1099;
constexpr int IDC_ENTRY_LAST = 1100;
constexpr int IDC_ENTRY_ZIFF = 1143;

class CPieceEntryDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CPieceEntryDlg)
public:
    CPieceEntryDlg(UINT nIDD, CVellDBDataset* pDataset);
    ~CPieceEntryDlg() override;

    BYTE m_nListType = ltPrijem;
    BOOL m_bPieceTaken = FALSE; // a stock piece was taken; its Enter is pending
    BOOL m_bSearch = FALSE;     // search by number (logs)

    // The scan library's trigger (HH_Decode_Trigger); empty until the library is bound.
    static std::function<int(int)> ScanTrigger;

    // ---- hooks ----
    void InitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { OnEnter(); }
    void OnCancel() override;
    void Scan() override;
    // Keeps hidden measure fields hidden when a focused edit shows its page again.
    void FieldEntered(CString strField) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // ---- common operations ----
    void PrepareNewRecord();
    void OnEnter();
    void OnUp();
    void OnDown();
    void FirstRecord();
    void LastRecord();
    void DeleteRow();
    void ToggleQuickKeyboard();
    void StartSearch();
    // Shows or hides the measure fields (labels stay); sets the start edit.
    virtual void ShowMeasureFields(BOOL bShow);
    void ShowHistoryLine(int nID);
    void CopyHistoryLine(int nDst, int nSrc);
    CString HistoryText(int nID) const;
    CString Title() const { return m_strTitle; }
    BOOL AtNewRecord() { return Eof(); }

protected:
    // ---- per kind ----
    // Summary of the column values as one history line.
    virtual CString HistoryLine() = 0;
    // Defaults of a list's first piece (after ClearFields, ID, Cislo, Cast).
    virtual void FirstPieceDefaults() {}
    // Resets of every new record (dimensions, volume, count).
    virtual void PieceResets() {}
    // The search of the kind (logs); the others beep.
    virtual void SearchKey();
    // FALSE: the first piece gets no number and numbers do not count up (logs on issue lists).
    virtual BOOL NumbersPieces() { return TRUE; }

    // Stock issue by number (Calc of "Cislo" on an ltVydaj list at the new record).
    void StockIssue(long nCislo);
    // Lookup by number on an ltVydajWiFi list; TRUE when the reply had the piece.
    BOOL LookupIssue(long nCislo);
    // The start edit, Cislo set to 0 and the number keyboard, as the list type wants.
    void ListTypeTail(BOOL bAfterSave);
    // History rebuilt from the up to three rows before the current one.
    void RebuildHistory();
    // Shows the up to three pieces before the current one in the history lines and
    // comes back to it; gives how many there were.
    int ShowHistoryBehind();
    void ClearHistory();
    // Positions the dataset at the new record after the current list's last piece.
    void ResetToList();
    CString ListFilter() const;
    BOOL IsMeasureEdit(CWnd* pWnd) const;
    // Fonts of an entry screen, all bold: labels and the title 11 pt, edits 12.5 pt,
    // the history lines "Lucida Console" 11 pt.
    void SetEntryFonts(std::initializer_list<UINT> labels, std::initializer_list<UINT> edits);

    CVellDBEdit* m_pCisloEdit = nullptr;
    CVellDBEdit* m_pMeasureStartEdit = nullptr;
    CVellKeyboard* m_pQuickKeyboard = nullptr; // the kind's quick keys
    std::vector<CVellDBEdit*> m_measureEdits;
    LookupKind m_lookupKind = LookupKind::Logs;
    // Logs and stacked wood (TRUE): Enter on ltVydaj only after a take; a taken stock-list
    // row is deleted and its copy gets the list's next key; delete returns a piece to
    // stock; the back key keeps the screen for another keyboard only on receipts.
    // Poles and sawn timber (FALSE): the taken row is marked, the copy keeps its key.
    BOOL m_bStockCopyNewKey = TRUE;
    // Logs and sawn timber: ltVydajCisla starts on Cislo; paging shows the measure fields
    // and focuses the start edit; Last applies the list type.
    BOOL m_bCislaOnNumber = TRUE;
    // Logs: after a delete the start edit is focused; the others move on with a TAB.
    BOOL m_bDeleteFocusesStart = FALSE;
    // Logs: issue lists set keybDrAkZiff as the default keyboard at show.
    CVellKeyboard* m_pIssueKeyboard = nullptr;
    CString m_strTitle;
    BOOL m_bMeasureShown = TRUE;
    // Enter posted by a take or a lookup; dropped when the Enter whose focus change
    // filled the piece has saved it already.
    BOOL m_bEnterPosted = FALSE;
    BOOL m_bDropPostedEnter = FALSE;
    // A lookup found nothing or failed: the Enter that ran it saves nothing.
    BOOL m_bIssueRefused = FALSE;
    // A lookup only confirmed the number (stacked wood, sawn timber): the measures are
    // typed next, so the Enter that ran it goes to the start edit instead of saving.
    BOOL m_bIssueConfirmed = FALSE;
    void PostEnter();

private:
    struct StockTake {
        BOOL pending = FALSE;
        long idFile = 0;
        long id = 0;
        long cislo = 0;
    } m_stock;
    BOOL SaveWithStockTake();
    BOOL ApplyStockTake();
    // Deletes a copy issued on an ltVydaj list that kept its source's key (poles, sawn
    // timber) and gives the source row back (Vyber 0) in the same transaction.
    void DeleteIssuedCopy();
};
