// Warning, question and status boxes; the title brush.
#include "WdlBoxes.h"

#include "Sounds.h"
#include "VellMFCApp.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CWarningDlg, CVellBaseDlg)
IMPLEMENT_DYNAMIC(CQuestionDlg, CVellBaseDlg)
IMPLEMENT_DYNAMIC(CInfoDlg, CVellBaseDlg)

CBrush TitleBrush(RGB(0, 0, 0));

namespace {

// Without WS_SYSMENU the caption carries no close button.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// The positions and sizes here are set again from OnInitDialog, so a layout change has to be made
// in both places.
const platform::DialogTemplateRegistration kWarningTemplate({IDD_WARNING, L"Pozor!", kBoxStyle, 10, 85, 220, 115,
    {
        LTEXT(L"", IDC_BOX_LINE1, 5, 5, 210, 20),
        LTEXT(L"", IDC_BOX_LINE2, 5, 25, 210, 20),
        LTEXT(L"", IDC_BOX_LINE3, 5, 45, 210, 20),
        PUSHBUTTON(L"OK", IDC_BOX_OK, 70, 70, 80, 40),
    }});

// OnInitDialog replaces both button captions with the strings given to the constructor.
const platform::DialogTemplateRegistration kQuestionTemplate({IDD_QUESTION, L"Otázka", kBoxStyle, 10, 85, 220, 115,
    {
        LTEXT(L"", IDC_BOX_LINE1, 5, 5, 210, 20),
        LTEXT(L"", IDC_BOX_LINE2, 5, 25, 210, 20),
        LTEXT(L"", IDC_BOX_LINE3, 5, 45, 210, 20),
        PUSHBUTTON(L"Áno", IDC_BOX_YES, 15, 70, 90, 40),
        PUSHBUTTON(L"Nie", IDC_BOX_NO, 115, 70, 90, 40),
    }});

const platform::DialogTemplateRegistration kInfoTemplate({IDD_INFO, L"Info", kBoxStyle, 10, 85, 220, 115,
    {
        LTEXT(L"", IDC_BOX_LINE1, 5, 5, 210, 20),
    }});

// NULL becomes an empty string. The text is copied, so the caller's buffer may go once the box is
// constructed.
CString Line(LPCTSTR s) { return s ? CString(s) : CString(); }

// The three-pixel black frame of every box.
void PaintFrame(CWnd* wnd)
{
    CPaintDC dc(wnd);
    CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, 220, 115);
    // The pen is destroyed before the DC, as it was declared later, so it has to be out of the DC
    // by then.
    dc.SelectObject(oldPen);
    if (oldBrush)
        dc.SelectObject(static_cast<CBrush*>(oldBrush));
}

// A box disturbs the shell's full-screen state: the active screen takes it back.
void ActiveScreenFullScreen()
{
    auto* app = dynamic_cast<CVellMFCApp*>(AfxGetApp());
    if (app && app->GetActiveDlg())
        app->GetActiveDlg()->ShowFullScreen();
}

// Places a control and gives it the boxes' font: the screens' font, bold, 11 points.
void Place(CVellBaseDlg* dlg, UINT id, int x, int y, int w, int h, const LOGFONT& lf)
{
    if (CWnd* ctl = dlg->GetDlgItem(int(id)))
        ctl->MoveWindow(x, y, w, h, TRUE);
    dlg->SetFont(id, lf);
}

// The box frame and its three text lines, shared by the warning and the question box;
// turns lf (the screen's default font) into the boxes' bold 11 points for the buttons.
void PlaceBoxLines(CVellBaseDlg* dlg, LOGFONT& lf)
{
    // The caller has to fill lf first: only weight and height change here. The height counts
    // tenths of a point, so 110 gives 11 points.
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 110;
    dlg->MoveWindow(10, 85, 220, 115, TRUE);
    // Three lines of 20 from y = 5 end at 65, which leaves 5 before the buttons at y = 70; those
    // are 40 high and end at 110 of the 115.
    Place(dlg, IDC_BOX_LINE1, 5, 5, 210, 20, lf);
    Place(dlg, IDC_BOX_LINE2, 5, 25, 210, 20, lf);
    Place(dlg, IDC_BOX_LINE3, 5, 45, 210, 20, lf);
}

void ExchangeBoxLines(CDataExchange* pDX, CString& line1, CString& line2, CString& line3)
{
    DDX_Text(pDX, IDC_BOX_LINE1, line1);
    DDX_Text(pDX, IDC_BOX_LINE2, line2);
    DDX_Text(pDX, IDC_BOX_LINE3, line3);
}

} // namespace

HBRUSH TitleCtlColor(CDC* pDC)
{
    pDC->SetTextColor(RGB(255, 255, 255));
    // Transparent text lets the black brush show behind the letters instead of the DC's background
    // colour.
    pDC->SetBkMode(TRANSPARENT);
    // The brush is a global that outlives the call, so the handle stays valid and the receiver
    // must not delete it.
    return TitleBrush;
}

// ---- warning box ----------------------------------------------------------------------

CWarningDlg::CWarningDlg(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3)
    : CVellBaseDlg(IDD_WARNING), m_strLine1(Line(line1)), m_strLine2(Line(line2)), m_strLine3(Line(line3))
{
    m_bFullScreen = FALSE;
}

void CWarningDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellBaseDlg::DoDataExchange(pDX);
    ExchangeBoxLines(pDX, m_strLine1, m_strLine2, m_strLine3);
}

BOOL CWarningDlg::OnInitDialog()
{
    CVellBaseDlg::OnInitDialog();
    LOGFONT lf;
    // lf is the screen's font until PlaceBoxLines makes it bold, so the button is placed after the
    // lines.
    GetDefaultFont(&lf);
    PlaceBoxLines(this, lf);
    Place(this, IDC_BOX_OK, 70, 70, 80, 40, lf);
    return TRUE;
}

BOOL CWarningDlg::OnCommand(WPARAM w, LPARAM l)
{
    // The low word is the control's id, the high word its notification; the rest goes to the base
    // class. The empty OnCancel keeps a cancel command from closing the box.
    if (LOWORD(w) == IDC_BOX_OK && HIWORD(w) == BN_CLICKED) {
        EndDialog(1);
        ActiveScreenFullScreen();
        return TRUE;
    }
    return CVellBaseDlg::OnCommand(w, l);
}

void CWarningDlg::OnPaint() { PaintFrame(this); }

// ---- question box ---------------------------------------------------------------------

CQuestionDlg::CQuestionDlg(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3, LPCTSTR yesCaption, LPCTSTR noCaption)
    : CVellBaseDlg(IDD_QUESTION), m_strYes(Line(yesCaption)), m_strNo(Line(noCaption)), m_strLine1(Line(line1)),
      m_strLine2(Line(line2)), m_strLine3(Line(line3))
{
    m_bFullScreen = FALSE;
}

void CQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellBaseDlg::DoDataExchange(pDX);
    ExchangeBoxLines(pDX, m_strLine1, m_strLine2, m_strLine3);
}

BOOL CQuestionDlg::OnInitDialog()
{
    CVellBaseDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    PlaceBoxLines(this, lf);
    Place(this, IDC_BOX_YES, 15, 70, 90, 40, lf);
    Place(this, IDC_BOX_NO, 115, 70, 90, 40, lf);
    SetDlgItemText(IDC_BOX_YES, m_strYes);
    SetDlgItemText(IDC_BOX_NO, m_strNo);
    return TRUE;
}

BOOL CQuestionDlg::OnCommand(WPARAM w, LPARAM l)
{
    if ((LOWORD(w) == IDC_BOX_YES || LOWORD(w) == IDC_BOX_NO) && HIWORD(w) == BN_CLICKED) {
        // The button ids are not the results: 1094 becomes IDYES (6) and 1095 becomes IDNO (7).
        EndDialog(LOWORD(w) == IDC_BOX_YES ? IDYES : IDNO);
        ActiveScreenFullScreen();
        return TRUE;
    }
    return CVellBaseDlg::OnCommand(w, l);
}

void CQuestionDlg::OnPaint() { PaintFrame(this); }

// ---- status window --------------------------------------------------------------------

CInfoDlg::CInfoDlg() : CVellBaseDlg(IDD_INFO) { m_bFullScreen = FALSE; }

void CInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellBaseDlg::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BOX_LINE1, m_strText);
}

BOOL CInfoDlg::OnInitDialog()
{
    CVellBaseDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    // PlaceBoxLines is not used, since this template has only the first line and no buttons.
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 110;
    MoveWindow(10, 85, 220, 115, TRUE);
    Place(this, IDC_BOX_LINE1, 5, 5, 210, 20, lf);
    return TRUE;
}

void CInfoDlg::ShowStatus(int nCmdShow, LPCTSTR text)
{
    // Before the window is created the call is dropped and the text is not kept.
    if (!m_hWnd)
        return;
    SetForegroundWindow();
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    MoveWindow(10, 85, 220, 115, TRUE);
    // The text goes into the control before ShowWindow, so a hidden window does not come up with
    // the previous text.
    m_strText = Line(text);
    UpdateData(FALSE);
    ShowWindow(nCmdShow);
    // Painted at once: the caller does not return to the message loop.
    UpdateWindow();
}

void CInfoDlg::OnPaint() { PaintFrame(this); }

// ---- the application's box calls ------------------------------------------------------

int CWdlApp::ShowWarning(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3)
{
    // SND_ASYNC returns at once, so the box does not wait for the sound to end.
    PlaySoundW(L"\\Windows\\exclam.wav", nullptr, SND_ASYNC);
    CWarningDlg dlg(line1, line2, line3);
    return int(dlg.DoModal());
}

int CWdlApp::AskYesNo(LPCTSTR line1, LPCTSTR line2, LPCTSTR line3)
{
    PlaySoundW(L"\\Windows\\question.wav", nullptr, SND_ASYNC);
    CQuestionDlg dlg(line1, line2, line3, L"Áno", L"Nie");
    // Whatever is not IDYES counts as no, so a box that could not be created (DoModal gives -1)
    // also answers IDNO.
    return int(dlg.DoModal()) == IDYES ? IDYES : IDNO;
}

void CWdlApp::ShowStatus(int nCmdShow, LPCTSTR text)
{
    if (m_pInfoDlg)
        m_pInfoDlg->ShowStatus(nCmdShow, text);
}

void CWdlApp::HideStatus()
{
    // Both checks are needed: the object may be there without a window, and ShowWindow needs one.
    if (m_pInfoDlg && m_pInfoDlg->m_hWnd)
        m_pInfoDlg->ShowWindow(SW_HIDE);
}
