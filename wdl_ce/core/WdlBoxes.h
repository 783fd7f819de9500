#pragma once
// The warning box "Pozor!", the question box "Otázka" and the status window "Info",
// each a 220 x 115 frame at (10, 85) over the active screen; and the black brush on
// which the screens draw their title white.
#include "VellBaseDlg.h"

constexpr UINT IDD_WARNING = 142;
constexpr UINT IDD_QUESTION = 143;
constexpr UINT IDD_INFO = 155;
constexpr UINT IDC_BOX_OK = 1090;
constexpr UINT IDC_BOX_LINE1 = 1091;
constexpr UINT IDC_BOX_LINE2 = 1092;
constexpr UINT IDC_BOX_LINE3 = 1093;
constexpr UINT IDC_BOX_YES = 1094;
constexpr UINT IDC_BOX_NO = 1095;

extern CBrush TitleBrush;

// The WM_CTLCOLOR answer for a screen's title control: white text, transparent,
// TitleBrush. Screens call it for their title and the base for the rest.
HBRUSH TitleCtlColor(CDC* pDC);

class CWarningDlg : public CVellBaseDlg {
    DECLARE_DYNAMIC(CWarningDlg)
public:
    CWarningDlg(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3);

    CString m_strLine1, m_strLine2, m_strLine3;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override {}
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    void OnPaint() override;
};

class CQuestionDlg : public CVellBaseDlg {
    DECLARE_DYNAMIC(CQuestionDlg)
public:
    CQuestionDlg(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3, LPCTSTR yesCaption = L"Áno",
                 LPCTSTR noCaption = L"Nie");

    CString m_strYes, m_strNo;
    CString m_strLine1, m_strLine2, m_strLine3;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override {}
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    void OnPaint() override;
};

class CInfoDlg : public CVellBaseDlg {
    DECLARE_DYNAMIC(CInfoDlg)
public:
    CInfoDlg();

    CString m_strText;

    // Shows the window with a one-line text, painted at once (the caller need not
    // return to the message loop). Hide it with ShowWindow(SW_HIDE).
    void ShowStatus(int nCmdShow, LPCTSTR text);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint() override;
};
