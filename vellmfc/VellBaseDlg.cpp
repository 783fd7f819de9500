// The base screen.
#include "VellBaseDlg.h"
#include "VellMFCApp.h"

#include <cwchar>
#include <map>
#include <memory>
#include <string>

// Keeps one dialog window that is created on first showing and then shown and hidden, with a link
// to the screen it was opened from. Show runs in a fixed order: link, creation, the InitDialog
// hook, showing, full screen. OK and Cancel both hand the link to the application object, which
// does the switching. The remaining code serves derived screens with control colours, shared fonts
// and linear searches.
IMPLEMENT_DYNAMIC(CVellBaseDlg, CDialog)

namespace {
// The white brush of disabled controls, one for the library.
CBrush& WhiteBrush()
{
    static CBrush brush(RGB(255, 255, 255));
    return brush;
}
} // namespace

CVellBaseDlg::CVellBaseDlg(UINT nIDD, CWnd* pParent) : CDialog(nIDD, pParent), m_nIDD(nIDD) {}

BOOL CVellBaseDlg::Create()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return TRUE;
    return CDialog::Create(m_nIDD, nullptr);
}

BOOL CVellBaseDlg::IsCreated() const
{
    return m_hWnd && ::IsWindow(m_hWnd) ? TRUE : FALSE;
}

BOOL CVellBaseDlg::IsHidden() const
{
    // Before creation the handle is null, for which IsWindowVisible gives FALSE, so a screen
    // without a window counts as hidden and Show goes on to create it.
    return ::IsWindowVisible(m_hWnd) ? FALSE : TRUE;
}

void CVellBaseDlg::Show(CVellBaseDlg* pPrevDlg)
{
    if (!IsHidden())
        return;
    // Set before Create, so that OnInitDialog and the InitDialog hook can already use the link. A
    // screen that is visible returned above and keeps its old one.
    m_pPrevDlg = pPrevDlg;
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (!IsCreated() && !Create())
        return; // the wait cursor stays, as on the device
    InitDialog();
    ShowWindow(SW_SHOW);
    ::SetCursor(nullptr);
    SetForegroundWindow();
    ShowFullScreen();
}

void CVellBaseDlg::Hide(BOOL bDestroy)
{
    if (!IsWindowVisible())
        return;
    ShowWindow(SW_HIDE);
    if (bDestroy)
        SendMessage(WM_DESTROY, 0, 0);
}

void CVellBaseDlg::ShowFullScreen()
{
    if (!m_bFullScreen)
        return;
    SetForegroundWindow();
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    MoveWindow(0, 0, 240, 320, TRUE);
    UpdateWindow();
}

BOOL CVellBaseDlg::OnInitDialog()
{
    // The member declared here hides the CDialog member of the same name, hence the qualified
    // name. It is cleared before the base OnInitDialog so that the base code runs with its own
    // flag off.
    if (m_bFullScreen)
        CDialog::m_bFullScreen = FALSE;
    CDialog::OnInitDialog();
    m_bActive = FALSE;
    // Full screen without a menu bar: the layer's screens have neither bars nor frames.
    return TRUE;
}

void CVellBaseDlg::OnCancel()
{
    auto* app = static_cast<CVellMFCApp*>(AfxGetApp());
    if (app)
        app->SwitchToDialog(m_pPrevDlg, FALSE);
}

void CVellBaseDlg::OnOK() { OnCancel(); }

void CVellBaseDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

HBRUSH CVellBaseDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && !pWnd->IsWindowEnabled()) {
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        // The system uses the brush after this handler returns, so it has to outlive the call; a
        // local brush would be gone by then.
        return WhiteBrush();
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVellBaseDlg::GetDefaultFont(LOGFONT* lf)
{
    *lf = LOGFONT();
    lf->lfHeight = 110;
    lf->lfWeight = FW_NORMAL;
    lf->lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf->lfFaceName, L"Tahoma");
}

void CVellBaseDlg::SetFont(UINT nID, LOGFONT lf)
{
    // The controls keep using the fonts they are given, so each font lives as long as
    // the library; one font per description, made at its first use and shared by
    // every control and screen that asks for it again.
    static auto* fonts = new std::map<std::wstring, CFont*>;
    // The key holds each field of the description, so two fonts share an entry only if they agree
    // in all of them. The GetDefaultFont description gives 110/0/0/0/400/0/0/0/1/0/0/0/0/Tahoma.
    std::wstring key = std::to_wstring(lf.lfHeight) + L'/' + std::to_wstring(lf.lfWidth) + L'/'
        + std::to_wstring(lf.lfEscapement) + L'/' + std::to_wstring(lf.lfOrientation) + L'/'
        + std::to_wstring(lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        key += L'/' + std::to_wstring(b);
    key += L'/';
    key.append(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    // The lookup inserts a null entry for a new key. If the font can't be made, that entry is
    // erased again and the control keeps its font, so the next call makes a new attempt.
    CFont*& font = (*fonts)[key];
    if (!font) {
        auto made = std::make_unique<CFont>();
        if (!made->CreatePointFontIndirect(&lf)) {
            fonts->erase(key);
            return;
        }
        font = made.release();
    }
    if (CWnd* ctl = GetDlgItem(int(nID)))
        ctl->SendMessage(WM_SETFONT, WPARAM(font->m_hObject), TRUE);
}

int CVellBaseDlg::TextOffset(const CString& s, const LPCTSTR* array, int n)
{
    // A null array gives -1, null entries are skipped, and of equal entries the first one counts.
    for (int i = 0; array && i < n; ++i)
        if (array[i] && s == array[i])
            return i;
    return -1;
}

BOOL CVellBaseDlg::TextInArray(const CString& s, const LPCTSTR* array, int n)
{
    return TextOffset(s, array, n) >= 0;
}

int CVellBaseDlg::TextOffset(const CString& s, const CString* array, int n)
{
    for (int i = 0; array && i < n; ++i)
        if (s == array[i])
            return i;
    return -1;
}

BOOL CVellBaseDlg::TextInArray(const CString& s, const CString* array, int n)
{
    return TextOffset(s, array, n) >= 0;
}

int CVellBaseDlg::NumberOffset(long value, const long* array, int n)
{
    for (int i = 0; array && i < n; ++i)
        if (array[i] == value)
            return i;
    return -1;
}

BOOL CVellBaseDlg::NumberInArray(long value, const long* array, int n)
{
    return NumberOffset(value, array, n) >= 0;
}
