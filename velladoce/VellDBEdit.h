#pragma once
// Edits bound to one column of a database screen's dataset. The column holds the value:
// the edit shows it (SetText), stores its text into it when it loses the focus (Save,
// then the screen's Calc when the value changed), switches the screen to its page and
// keyboard when it gets the focus (then FieldEntered), and moves the focus between
// fields on complete input, TAB and the arrow keys.
#include "EditFormat.h"
#include "VellKeyboard.h"
#include "wintypes.h"

class CVellDBField;
class CVellDBDialog;

class CVellDBEdit : public CEditFormat {
    DECLARE_DYNAMIC(CVellDBEdit)
public:
    // Binds the edit to the column (the column's m_pEdit := this edit).
    // dwPageMask: low word the pages on which it is shown, high word those on which it
    // is left unchanged; label ids name controls shown and hidden with it (0 none).
    CVellDBEdit(CVellDBField* pField, DWORD dwPageMask, CVellKeyboard* pKeyboard, int nLabelID1 = 0,
                int nLabelID2 = 0, CVellDBEdit* pNextEdit = nullptr);
    CVellDBEdit(CVellDBField* pField, DWORD dwPageMask, int nLabelID1 = 0, int nLabelID2 = 0,
                CVellDBEdit* pNextEdit = nullptr);
    ~CVellDBEdit() override;

    DWORD m_dwPageMask;
    int m_nLabelID1;
    int m_nLabelID2;
    BOOL m_bAlwaysNotify = FALSE; // Save calls Calc also when the value did not change
    BOOL m_bJustFocused = FALSE;
    CVellDBField* m_pField;
    CVellKeyboard* m_pEditKeyboard; // null: the screen's m_pDefKeyboard
    CVellDBEdit* m_pNextEdit;
    WORD m_wLastPage = 0;

    // Input format from the column (text of m_nLen characters, or a number).
    void SetMask();
    // Shows the column's value (formatted for numbers) without reformatting it.
    void SetText();
    long SetValue(long lValue);
    void SetValue(CString strValue);
    long GetValue() const;
    int IsEmpty() const;
    // Stores the text into the column; Calc when the value changed (or always notifying).
    void Save();
    void ShowField(WORD wPage);
    // Focus to the next edit, else the start edit, else the next qualifying control.
    void AfterInput();
    void SetFocusNext();
    void SetFocusPrev();
    // The screen the edit lives on (null when its parent is no database screen).
    CVellDBDialog* Screen() const;

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    UINT OnGetDlgCode() override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

protected:
    // Focus to the screen itself, so that the focused edit saves.
    void FocusScreen();
    void SelectAll();
    // Selects a text column from its end back to the start (Shift+Home).
    void SelectBackwards();
    void TypeDecimalPoint();
};

// A numeric edit that splits one typed entry with a partner edit: "1234" gives the
// partner "12" and keeps "34"; "1.23" gives it "1.2" and keeps "3"; "12.5" goes to the
// partner whole; "123." is refused with a beep.
class CVellDBFastInputEdit : public CVellDBEdit {
public:
    // Input format forced to 5 characters with 2 decimals.
    CVellDBFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask, int nLabelID1 = 0,
                         int nLabelID2 = 0, CVellDBEdit* pNextEdit = nullptr);
    // With its own keyboard; the input format stays the column's.
    CVellDBFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask, CVellKeyboard* pKeyboard,
                         int nLabelID1 = 0, int nLabelID2 = 0, CVellDBEdit* pNextEdit = nullptr);
    ~CVellDBFastInputEdit() override;

    CVellDBEdit* m_pPartner;
    // How the last entry was split: 0 not, 1 one digit, point and one digit moved (or the
    // entry began with the point), 2 the whole entry moved, 3 refused, 4 two digits moved.
    int m_nSplitState = 0;

    void UpdateFormat(UINT nChar, int nPos) override;
    CString GetDoubleFormated(const CString& strText) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    void PartnerText(const CString& text);
};
