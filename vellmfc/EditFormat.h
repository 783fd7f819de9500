#pragma once
// The edit of every data field: a number with a fixed count of decimals and a maximum
// length (kept in its canonical form while the user types), or a plain text of a
// maximum length. A full numeric field moves the focus on with a TAB; a line feed
// (the barcode reader's terminator) calls the screen's JumpBarcode hook. Paste, drops
// and undo are switched off so that nothing gets round the input rules.
#include "afxwin.h"

class CEditFormat : public CEdit {
    DECLARE_DYNAMIC(CEditFormat)
public:
    // No format: the owner calls SetFieldFormat before the edit is used.
    CEditFormat();
    // Length in characters (the point included) and decimals; bit 15 of the decimals
    // makes a text field.
    CEditFormat(short nLength, short nDecimal);
    ~CEditFormat() override;

    BOOL m_bDelKey = TRUE;            // reformat on change (off while the edit sets text itself)
    BOOL m_bNumeric = TRUE;
    BOOL m_bAutoDecimalPoint = FALSE; // kept for callers; no behaviour depends on it
    WORD m_nPrefixDecimal = 0;        // digits before the point
    WORD m_nDecimal = 0;
    WORD m_nLength = 0;

    void SetFieldFormat(short nLength, short nDecimal);
    void SetLength(WORD nLength);
    void SetDecimal(WORD nDecimal);
    WORD GetLength() const { return m_nLength; }
    WORD GetDecimal() const { return m_nDecimal; }
    WORD GetPrefixDecimal() const { return m_nPrefixDecimal; }
    BOOL GetNumeric() const { return m_bNumeric; }
    void SetNumeric(BOOL b) { m_bNumeric = b; }
    BOOL GetDelKey() const { return m_bDelKey; }
    void SetDelKey(BOOL b) { m_bDelKey = b; }
    BOOL GetAutoDecimalPoint() const { return m_bAutoDecimalPoint; }
    void SetAutoDecimalPoint(BOOL b) { m_bAutoDecimalPoint = b; }

    // Reformats after a typed character was inserted at nPos and places the caret.
    virtual void UpdateFormat(UINT nChar, int nPos);
    // Sets a value by program: a decimal field formats it first; not reformatted again.
    virtual void SetWindowTextW(LPCTSTR lpszString);
    void SetWindowText(LPCTSTR lpszString) { SetWindowTextW(lpszString); }
    // The text parsed as a number (no number: 0) with exactly m_nDecimal decimals.
    virtual CString GetDoubleFormated(const CString& strText);
    // Empty text: a decimal field shows zero with its decimals.
    void SetInitValue();

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* pResult) override;
    UINT OnGetDlgCode() override;

protected:
    // Characters after the point; -1 without a point.
    int GetCountDecimalPoint(const CString& str) const;
    void OnChange();

private:
    void Pass(UINT nChar, int nPos);
    void Select(int nStart, int nEnd);
    // The integer part cut from the right to m_nPrefixDecimal digits.
    CString CutIntegerPart(const CString& str) const;
    void RecalcPrefix();
    bool m_bDropsOff = false;
};
