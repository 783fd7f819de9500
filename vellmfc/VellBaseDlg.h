#pragma once
// The base of every screen: a modeless full-screen dialog, created once and then shown
// and hidden; it remembers the screen it was shown from for the back action.
#include "afxwin.h"

class CVellBaseDlg : public CDialog {
    DECLARE_DYNAMIC(CVellBaseDlg)
public:
    CVellBaseDlg(UINT nIDD, CWnd* pParent = nullptr);

    BOOL m_bFullScreen = TRUE;
    int m_nMode = 0;
    BOOL m_bActive = FALSE;
    CVellBaseDlg* m_pPrevDlg = nullptr;
    UINT m_nIDD;

    // Creates the window from m_nIDD (TRUE when it exists already).
    BOOL Create();
    using CDialog::Create;
    // Shows the screen unless it is visible; pPrevDlg becomes its previous screen.
    void Show(CVellBaseDlg* pPrevDlg);
    // Hides a visible screen; with bDestroy it is then sent WM_DESTROY.
    void Hide(BOOL bDestroy);
    CVellBaseDlg* GetPrevDlg() const { return m_pPrevDlg; }
    void SetPrevDlg(CVellBaseDlg* p) { m_pPrevDlg = p; }
    BOOL IsCreated() const;
    BOOL IsHidden() const;
    // The same for a screen pointer that may be NULL (FALSE then): calling a member
    // through a NULL pointer is undefined behaviour.
    static BOOL IsCreated(const CVellBaseDlg* dlg) { return dlg && dlg->IsCreated(); }
    static BOOL IsHidden(const CVellBaseDlg* dlg) { return dlg && dlg->IsHidden(); }
    void ShowFullScreen();

    BOOL OnInitDialog() override;
    void OnOK() override;     // does what the back action does
    void OnCancel() override; // back to the previous screen (none: the application ends)
    void DoDataExchange(CDataExchange* pDX) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // Hooks: InitDialog runs before every showing; JumpBarcode when a line feed is typed
    // into a formatted edit.
    virtual void JumpBarcode() {}
    virtual void InitDialog() {}

    // Gives a dialog control a font made from the description (height in tenths of a point).
    void SetFont(UINT nID, LOGFONT lf);
    using CDialog::SetFont;

    // Exact whole-string comparison over the first n entries; offsets are -1 when absent.
    static BOOL TextInArray(const CString& s, const LPCTSTR* array, int n);
    static int TextOffset(const CString& s, const LPCTSTR* array, int n);
    static BOOL TextInArray(const CString& s, const CString* array, int n);
    static int TextOffset(const CString& s, const CString* array, int n);
    static BOOL NumberInArray(long value, const long* array, int n);
    static int NumberOffset(long value, const long* array, int n);

protected:
    void GetDefaultFont(LOGFONT* lf);
};
