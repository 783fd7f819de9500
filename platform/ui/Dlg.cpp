// Dialogs from templates, modal loops, data exchange and message boxes.
#include "Ctrls.h"
#include "FontConfigReadAhead.h"
#include "Sounds.h"
#include "WndInternal.h"

#include <QFontMetrics>

#include <map>

using namespace platform::ui;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
std::map<UINT, DlgTemplate>& Templates()
{
    // Built on first use, so a template can be registered from a static initialiser in another
    // source file whatever the order of initialisation.
    static std::map<UINT, DlgTemplate> t;
    return t;
}
platform::ModalHook g_modalHook;
CString g_lastBoxText, g_lastBoxCaption;

// Creates the dialog window and its controls; the object is bound before any message.
HWND CreateFromTemplate(const DlgTemplate& t, CWnd* bind, HWND owner)
{
    // The dialog starts hidden whatever its template says, so that WM_INITDIALOG can fill the
    // controls before anything is seen. InitDialog or RunModal shows it later.
    DWORD style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    HWND h = NewWindow(0, L"#32770", t.caption, style, t.x, t.y, t.cx, t.cy, owner, 0, bind);
    if (!h)
        return nullptr;
    for (const DlgItemTemplate& it : t.items) {
        HWND c = NewWindow(it.exStyle, it.className, it.text, (it.style & ~WS_VISIBLE) | WS_CHILD, it.x, it.y,
                           it.cx, it.cy, h, it.id, nullptr);
        // A control that can't be made is left out and the rest are still created; looking up its
        // id then finds nothing.
        if (!c)
            continue;
        // The control is marked visible directly, while the dialog around it is still hidden, so
        // it appears together with the dialog.
        if (it.visible) {
            c->visible = true;
            c->style |= WS_VISIBLE;
            WindowsChanged();
            VisibilityChanged();
            if (c->widget)
                c->widget->show();
        }
    }
    return h;
}

// Runs WM_INITDIALOG and the default focus.
bool InitDialog(HWND h, DWORD templateStyle)
{
    HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
    LRESULT r = Send(h, WM_INITDIALOG, WPARAM(first), 0);
    // The handler may have destroyed the dialog, so h must not be touched before this test.
    if (!Alive(h))
        return false;
    // A nonzero answer leaves the focus to this code; zero means the handler has placed it. The
    // first tab stop is looked up again because the handler may have enabled, disabled or hidden
    // controls.
    if (r) {
        HWND f = GetNextDlgTabItem(h, nullptr, FALSE);
        if (f)
            SetFocus(f);
        else if (!GetFocus())
            SetFocus(h);
    }
    // Modal callers pass a style without WS_VISIBLE, since RunModal shows the window itself once
    // the owner is disabled.
    if (templateStyle & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return Alive(h);
}

class CMessageBoxDlg : public CDialog {
public:
    UINT m_type = MB_OK;
    // Does not call the base class, so OnOK and its data exchange are skipped and the id of the
    // pressed button becomes the result.
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        int id = LOWORD(w);
        if (HIWORD(w) != BN_CLICKED)
            return FALSE;
        UINT buttons = m_type & 0x0F;
        // Escape arrives as IDCANCEL even when no such button exists. A box with only OK takes it
        // as OK; a Yes/No box swallows it, so its caller gets nothing but a real choice.
        if (id == IDCANCEL && !GetDlgItem(IDCANCEL)) {
            if (buttons == MB_OK)
                EndDialog(IDOK);
            return TRUE; // no cancel button: Escape does nothing
        }
        if (GetDlgItem(id))
            EndDialog(id);
        return TRUE;
    }
    // Its frame, two pixels of black: the layer draws no frame of its own around a top-level
    // window, and without one the box's white would run into the screen under it.
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        constexpr int f = 2;
        dc.FillSolidRect(0, 0, r.Width(), f, RGB(0, 0, 0));
        // The lower and right bars start f pixels inside the edge: in a box 220 wide the right one
        // covers columns 218 and 219.
        dc.FillSolidRect(0, r.Height() - f, r.Width(), f, RGB(0, 0, 0));
        dc.FillSolidRect(0, 0, f, r.Height(), RGB(0, 0, 0));
        dc.FillSolidRect(r.Width() - f, 0, f, r.Height(), RGB(0, 0, 0));
    }
};

int RunModal(CDialog* dlg, HWND owner)
{
    HWND h = dlg->m_hWnd;
    h->modal = true;
    h->modalEnded = false;
    HWND ownerTop = owner && Alive(owner) ? owner->topLevel() : GetActiveWindow();
    bool reenable = false;
    // Only a window that was enabled is disabled here and enabled again later. With nested boxes,
    // an owner already disabled by the outer one stays so when the inner one closes.
    if (ownerTop && Alive(ownerTop) && ownerTop != h && ownerTop->enabled) {
        EnableWindow(ownerTop, FALSE);
        reenable = true;
    }
    ShowWindow(h, SW_SHOW);
    if (g_modalHook && Alive(h) && !h->modalEnded) {
        // Runs a copy, because the hook may call SetModalHook and so replace the stored function
        // while it is executing.
        auto hook = g_modalHook;
        hook(h);
    }
    RunModalLoop(h);
    // Read before the window is destroyed below. A dialog destroyed during its loop counts as
    // cancelled.
    int result = Alive(h) ? h->modalResult : IDCANCEL;
    // The owner is enabled before the dialog is hidden, so that it can take the activation back;
    // otherwise another window could come to the front.
    if (reenable && Alive(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (Alive(h)) {
        ShowWindow(h, SW_HIDE);
        if (ownerTop && Alive(ownerTop) && ownerTop->visible)
            SetActiveWindow(ownerTop);
        dlg->DestroyWindow();
    }
    return result;
}
} // namespace

namespace platform {
// A second registration under the same id replaces the first. Pointers from FindDialogTemplate
// stay valid when other ids are added, as map entries do not move.
void RegisterDialogTemplate(const DlgTemplate& t) { Templates()[t.id] = t; }
const DlgTemplate* FindDialogTemplate(UINT id)
{
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}
void SetModalHook(ModalHook hook) { g_modalHook = std::move(hook); }
CString LastMessageBoxText() { return g_lastBoxText; }
CString LastMessageBoxCaption() { return g_lastBoxCaption; }
} // namespace platform

// ---- CDialog ------------------------------------------------------------------------------

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}
CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    const DlgTemplate* t = platform::FindDialogTemplate(templateId);
    if (!t)
        return FALSE;
    m_lpszTemplateName = templateId;
    if (parent)
        m_pParentWnd = parent;
    HWND h = CreateFromTemplate(*t, this, parent ? parent->m_hWnd : nullptr);
    if (!h)
        return FALSE;
    // A modeless dialog is shown only if its template has WS_VISIBLE; otherwise the caller shows
    // it. FALSE also means that the window was destroyed during its initialisation.
    return InitDialog(h, t->style) ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal()
{
    const DlgTemplate* t = platform::FindDialogTemplate(m_lpszTemplateName);
    // An object with a window can't be run again until that window is gone. Here and below -1
    // means the dialog never ran, so it must not be read as a button id.
    if (!t || m_hWnd)
        return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    HWND h = CreateFromTemplate(*t, this, owner);
    if (!h)
        return -1;
    h->modal = true;
    if (!InitDialog(h, t->style & ~WS_VISIBLE))
        return -1;
    return RunModal(this, owner);
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL EndDialog(HWND h, int result)
{
    if (!Alive(h))
        return FALSE;
    // A modal dialog is not destroyed here: the result is noted and the pump woken, and RunModal
    // cleans up after the calling handler has returned. A modeless one is just hidden, its result
    // dropped, and its window still has to be destroyed.
    if (h->modal) {
        h->modalEnded = true;
        h->modalResult = result;
        WakePump();
    } else {
        ShowWindow(h, SW_HIDE);
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* ctl)
{
    if (!ctl)
        return;
    ::SetFocus(ctl->m_hWnd);
    // Moving the focus runs handlers that may destroy the control, hence the check. Only controls
    // that report DLGC_HASSETSEL, such as edits, get their whole text selected.
    if (Alive(ctl->m_hWnd) && (UINT(::SendMessage(ctl->m_hWnd, WM_GETDLGCODE, 0, 0)) & DLGC_HASSETSEL))
        ::SendMessage(ctl->m_hWnd, EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() const
{
    HWND f = ::GetFocus();
    // If the focus is outside this dialog, or on the dialog itself, the search has no starting
    // control and begins from the end of the tab order it is moving from.
    HWND n = ::GetNextDlgTabItem(m_hWnd, ::IsChild(m_hWnd, f) ? f : nullptr, FALSE);
    if (n)
        const_cast<CDialog*>(this)->GotoDlgCtrl(FromHandle(n));
}

void CDialog::PrevDlgCtrl() const
{
    HWND f = ::GetFocus();
    HWND n = ::GetNextDlgTabItem(m_hWnd, ::IsChild(m_hWnd, f) ? f : nullptr, TRUE);
    if (n)
        const_cast<CDialog*>(this)->GotoDlgCtrl(FromHandle(n));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE asks for the default focus. An override that sets the focus itself must return FALSE,
    // or InitDialog moves it again.
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange keeps the dialog open. OnCancel makes no exchange, so the variables keep
    // their earlier values.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_INITDIALOG) {
        // This message does not pass through CWnd::WindowProc, so the current message is recorded
        // by hand.
        m_curMsg.message = msg;
        m_curMsg.wParam = w;
        m_curMsg.lParam = l;
        return OnInitDialog();
    }
    return CWnd::WindowProc(msg, w, l);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only key presses for the dialog or its descendants are offered to keyboard navigation; other
    // messages are left to normal dispatch.
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnCommand(WPARAM w, LPARAM l)
{
    // The base class goes first, so a command it handles for IDOK or IDCANCEL keeps OnOK or
    // OnCancel from running.
    if (CWnd::OnCommand(w, l))
        return TRUE;
    if (HIWORD(w) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(w)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

// ---- data exchange ------------------------------------------------------------------------

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs again on each UpdateData, but a control is bound only once. OnInitDialog
    // makes the first exchange, so bound controls are usable only after it.
    if (control.m_hWnd)
        return;
    if (!control.SubclassDlgItem(UINT(id), dx->m_pDlgWnd))
        dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // TRUE copies from the control to the variable, FALSE the other way; the other exchange
    // functions follow the same flag.
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    if (dx->m_bSaveAndValidate) {
        CString s;
        dx->m_pDlgWnd->GetDlgItemText(id, s);
        value = int(platform::ParseLong(s.c_str()));
    } else {
        dx->m_pDlgWnd->SetDlgItemText(id, CString::Formatted(L"%d", value));
    }
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    int v = int(value);
    DDX_Text(dx, id, v);
    value = v;
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    int v = int(value);
    DDX_Text(dx, id, v);
    value = UINT(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (dx->m_bSaveAndValidate)
        value = int(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        dx->m_pDlgWnd->CheckDlgButton(id, UINT(value));
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    // The group runs from id to the next control with WS_GROUP.
    HWND first = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!first)
        return;
    int index = 0;
    if (dx->m_bSaveAndValidate)
        value = -1;
    // Indices follow the order of the siblings, not their ids, and every control in the group
    // counts, even one that is not a radio button. Value 1 checks the second control; -1 clears
    // them all and is also what comes back when none is checked.
    for (HWND c = first; c; c = ::GetWindow(c, GW_HWNDNEXT), ++index) {
        // The first control normally carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (c != first && (c->style & WS_GROUP))
            break;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// ---- message boxes ------------------------------------------------------------------------

BOOL MessageBeep(UINT type)
{
    platform::SystemBeep(type);
    return TRUE;
}

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    g_lastBoxText = text ? text : L"";
    g_lastBoxCaption = caption ? caption : L"Error";
    // The icon bits choose the sound only; no picture is put in the box.
    MessageBeep(type & 0xF0);

    struct Button {
        int id;
        const wchar_t* text;
    };
    std::vector<Button> buttons;
    // The low four bits select the button set, and a value not listed gets a single OK.
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}; break;
    case 2: buttons = {{IDABORT, L"Abort"}, {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"}}; break;
    case 3: buttons = {{IDYES, L"Yes"}, {IDNO, L"No"}, {IDCANCEL, L"Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, L"Yes"}, {IDNO, L"No"}}; break;
    case 5: buttons = {{IDRETRY, L"Retry"}, {IDCANCEL, L"Cancel"}}; break;
    default: buttons = {{IDOK, L"OK"}}; break;
    }
    // Layout: the text word-wrapped in 200 pixels, the buttons below, centred on the screen.
    platform::ReadFontConfigurationBeforeText();
    QFont f = DefaultGuiFont();
    QFontMetrics fm(f);
    QRect tr = fm.boundingRect(QRect(0, 0, 200, 1000), Qt::TextWordWrap, QString::fromWCharArray(g_lastBoxText.c_str()));
    // An empty text still takes one line.
    int textH = std::max(tr.height(), fm.height());
    // With a text 15 high the box is 79 high: the text starts at 10, the buttons run from 35 to
    // 59.
    int w = 220, h = 20 + textH + 10 + 24 + 10;
    DlgTemplate t;
    t.caption = g_lastBoxCaption.c_str();
    t.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
    t.x = (240 - w) / 2;
    // A box taller than the screen starts at the top edge, so the beginning of its text stays
    // visible.
    t.y = std::max(0, (320 - h) / 2);
    t.cx = w;
    t.cy = h;
    // The width must equal the 200 used for measuring, or the text would wrap differently and not
    // fit textH. SS_NOPREFIX shows an ampersand as it is.
    t.items.push_back(DlgItemTemplate{0xFFFF, L"STATIC", SS_LEFT | SS_NOPREFIX, g_lastBoxText.c_str(), 10, 10, 200, textH});
    int bw = 60, gap = 8;
    // Three buttons take 3 * 60 + 2 * 8 = 196 pixels, so they start at 12, 80 and 148; a single
    // one starts at 80.
    int total = int(buttons.size()) * bw + int(buttons.size() - 1) * gap;
    int x = (w - total) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The first button is the default and, as the text has no WS_TABSTOP, also the first to
        // get the focus.
        t.items.push_back(DlgItemTemplate{UINT(buttons[i].id), L"BUTTON",
                                          DWORD((i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP),
                                          buttons[i].text, x, 20 + textH, bw, 24});
        x += bw + gap;
    }
    // The object can live on the stack because RunModal returns only after its window is gone.
    CMessageBoxDlg box;
    box.m_type = type;
    HWND ownerTop = Alive(owner) ? owner->topLevel() : GetActiveWindow();
    HWND hb = CreateFromTemplate(t, &box, ownerTop);
    // Zero is no button's id, so callers can tell that no box was shown.
    if (!hb)
        return 0;
    hb->modal = true;
    InitDialog(hb, 0);
    return RunModal(&box, ownerTop);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    return MessageBox(GetActiveWindow(), text, L"WDL_CE", type);
}
