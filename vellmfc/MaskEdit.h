#pragma once
// An edit for fixed-layout input (dates): the template's placeholder positions are
// typed over one at a time, the caret keys jump over the fixed characters, Delete and
// Backspace write the placeholder back.
#include "afxwin.h"

class CMaskEdit : public CEdit {
    DECLARE_DYNAMIC(CMaskEdit)
public:
    BOOL m_bUseMask = FALSE;
    CString m_strMask;    // its length: the positions open to input
    CString m_strBlanks;  // its first character is the placeholder
    CString m_strLiteral; // the display template
    BOOL m_bSending = FALSE;

    void SetMask(CString mask);
    void SetLiteral(CString literal) { m_strLiteral = literal; }
    void SetBlanks(CString blanks) { m_strBlanks = blanks; }
    BOOL CheckChar(UINT nChar);
    // Types the character without CheckChar.
    void SendChar(UINT nChar);

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    UINT OnGetDlgCode() override;

private:
    bool IsEditable(int pos) const;
};
