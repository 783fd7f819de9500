// CWnd: the object side of a window, dispatching messages to virtual handlers.
#include "Ctrls.h"
#include "GdiInternal.h"
#include "WndInternal.h"

#include <QWidget>

#include <cstring>

using namespace platform::ui;

// The root record has no base class; this null is what ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", nullptr};
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. Names are
    // compared as well as addresses, so two records of one class name match. A null base matches
    // nothing and gives FALSE.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base || (base && std::strcmp(c->m_lpszClassName, base->m_lpszClassName) == 0))
            return TRUE;
    return FALSE;
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// Each edge of the inputs is read only on the line that writes the same edge, so either input may
// be this rectangle itself.
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b)
{
    left = std::max(a->left, b->left);
    top = std::max(a->top, b->top);
    right = std::min(a->right, b->right);
    bottom = std::min(a->bottom, b->bottom);
    // Inputs that do not meet leave crossed edges: spans 0 to 10 and 20 to 30 give left 20 and
    // right 10. Such a result is set to the empty rectangle, so callers never see crossed edges.
    if (IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT a, LPCRECT b)
{
    // An empty input adds nothing, not even its position: an empty rectangle at 0,0 joined with
    // 50,50,60,60 gives the second one, not one stretched to the origin. With both empty the
    // result is empty and the return value FALSE.
    CRect ra(*a), rb(*b);
    if (ra.IsRectEmpty()) {
        *this = rb;
    } else if (rb.IsRectEmpty()) {
        *this = ra;
    } else {
        left = std::min(a->left, b->left);
        top = std::min(a->top, b->top);
        right = std::max(a->right, b->right);
        bottom = std::max(a->bottom, b->bottom);
    }
    return !IsRectEmpty();
}

// ---- wait cursor --------------------------------------------------------------------------

namespace {
// Derived from g_cursor by ApplyCursor and read by IsWaitCursor; change the cursor through
// SetCursor, or the two fall out of step.
bool g_wait = false;
// A cursor handle is nothing but the value of its resource name, as LoadCursor returns it. A
// cursor loaded under the name value 32514 therefore compares equal to this one and turns the wait
// state on.
HCURSOR const kWaitCursor = reinterpret_cast<HCURSOR>(uintptr_t(32514));
HCURSOR const kArrowCursor = reinterpret_cast<HCURSOR>(uintptr_t(32512));
HCURSOR g_cursor = kArrowCursor;

void ApplyCursor()
{
    // The stylus device shows no pointer; only the wait state matters.
    g_wait = g_cursor == kWaitCursor;
}
} // namespace

void CCmdTarget::BeginWaitCursor() { SetCursor(kWaitCursor); }
// Wait cursors are not counted: one call ends the wait state however many BeginWaitCursor calls
// came before. The current cursor is then null, not the arrow.
void CCmdTarget::EndWaitCursor() { SetCursor(nullptr); }
void CCmdTarget::RestoreWaitCursor() { SetCursor(kWaitCursor); }

HCURSOR LoadCursor(HINSTANCE, LPCWSTR name)
{
    return reinterpret_cast<HCURSOR>(uintptr_t(name));
}

// Returns the cursor that was set before, so that a caller can put it back; putting back the wait
// cursor turns the wait state on again.
HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    ApplyCursor();
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL platform::IsWaitCursor() { return g_wait ? TRUE : FALSE; }

// Changes nothing on the screen; the answer only tells whether the handle is a window.
BOOL SHFullScreen(HWND h, DWORD) { return IsWindow(h); }

// ---- CWnd ---------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The window may have gone before its object, so the record is read only after Alive. An
    // object that owns the window takes it along; a wrapper made by FromHandle does not.
    if (m_hWnd && Alive(m_hWnd)) {
        HWND h = m_hWnd;
        if (h->wnd == this) {
            // The object goes first: the window is destroyed without it.
            h->wnd = nullptr;
            WindowsChanged();
            // Cleared before the window is destroyed, so that nothing called on the way finds a
            // handle in this half-destroyed object. The parts of derived classes are already gone
            // here, and their overrides can no longer run.
            m_hWnd = nullptr;
            ::DestroyWindow(h);
        } else if (h->wrapper == this) {
            // Without this, the next FromHandle would return a pointer to the deleted wrapper.
            h->wrapper = nullptr;
        }
    }
}

HWND CWnd::GetSafeHwnd() const
{
    return m_hWnd;
}

// Gives only an object that was attached or created with the window, and makes no wrapper, so null
// also means a live window without an object of its own.
CWnd* CWnd::FromHandlePermanent(HWND h) { return Alive(h) ? h->wnd : nullptr; }

CWnd* CWnd::FromHandle(HWND h)
{
    if (!Alive(h))
        return nullptr;
    if (h->wnd)
        return h->wnd;
    // The wrapper is made at the first question and kept in the window record, so later calls
    // return the same pointer. It is a plain CWnd and is not entered as h->wnd, so it receives no
    // reflected notifications. An object attached later takes precedence over it.
    if (!h->wrapper) {
        h->wrapper = new CWnd;
        h->wrapper->m_hWnd = h;
    }
    return h->wrapper;
}

BOOL CWnd::Attach(HWND h)
{
    // A window has at most one object. The present one must be detached before another can take
    // its place.
    if (!Alive(h) || h->wnd)
        return FALSE;
    h->wnd = this;
    m_hWnd = h;
    WindowsChanged(); // another object answers for the window
    return TRUE;
}

// The window lives on without the object, whose destructor will then not destroy it. The handle is
// returned even when the window has already gone.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (Alive(h) && h->wnd == this) {
        h->wnd = nullptr;
        WindowsChanged();
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h) { return Attach(h); }

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    HWND c = ::GetDlgItem(parent->m_hWnd, int(id));
    if (!c)
        return FALSE;
    // A repeated call for the same control succeeds; Attach would refuse it, because the control
    // already has an object.
    if (c->wnd == this)
        return TRUE;
    return Attach(c);
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param)
{
    // The edges become a size here: 10,20,110,50 asks for a window 100 wide and 30 high. The
    // control id travels in the menu argument and is turned back into a number when the window is
    // made.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(uintptr_t(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int w,
                    int h, HWND parent, HMENU idOrMenu, void* param)
{
    // An object stands for one window at a time; creating a second would lose the handle of the
    // first.
    if (m_hWnd)
        return FALSE;
    HWND hw = NewWindow(exStyle, className, windowName, style, x, y, w, h, parent,
                        UINT(uintptr_t(idOrMenu)), this);
    if (!hw)
        return FALSE;
    // An answer of -1 refuses the creation and the window is destroyed again. Note that lParam is
    // the caller's own param, not a pointer to a CREATESTRUCT as on Windows.
    if (Send(hw, WM_CREATE, 0, LPARAM(param)) == -1) {
        ::DestroyWindow(hw);
        return FALSE;
    }
    if (style & WS_VISIBLE) {
        // The visible bit is taken off so that ShowWindow starts from a hidden window and makes
        // the real change, after WM_CREATE has been handled. With the bit left on, the window
        // could pass for one already shown.
        hw->style &= ~WS_VISIBLE;
        ::ShowWindow(hw, SW_SHOW);
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM w, LPARAM l) { return ::SendMessage(m_hWnd, msg, w, l); }
BOOL CWnd::PostMessage(UINT msg, WPARAM w, LPARAM l) { return ::PostMessage(m_hWnd, msg, w, l); }

BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
void CWnd::MoveWindow(int x, int y, int w, int h, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL repaint)
{
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    // The argument may be a special placement value instead of an object: a number up to 16, -1 or
    // -2. Such values are passed on as they are, since reading m_hWnd through them would access
    // invalid memory; a real object gives its handle.
    HWND a = reinterpret_cast<HWND>(const_cast<CWnd*>(after));
    if (after && uintptr_t(after) > 16 && after != reinterpret_cast<const CWnd*>(-1) &&
        after != reinterpret_cast<const CWnd*>(-2))
        a = after->m_hWnd;
    return ::SetWindowPos(m_hWnd, a, x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
// The window's top left corner is taken as the origin of its client area, with no allowance for a
// border or caption. In a window at 20,40 the point 5,5 becomes 25,45. If the window has no
// rectangle, the point stays unchanged.
void CWnd::ClientToScreen(LPPOINT p) const
{
    RECT r;
    if (p && ::GetWindowRect(m_hWnd, &r)) {
        p->x += r.left;
        p->y += r.top;
    }
}
void CWnd::ClientToScreen(LPRECT rc) const
{
    RECT r;
    if (rc && ::GetWindowRect(m_hWnd, &r)) {
        rc->left += r.left;
        rc->right += r.left;
        rc->top += r.top;
        rc->bottom += r.top;
    }
}
// The inverse of ClientToScreen, with the same origin, so a point taken through both comes back
// unchanged.
void CWnd::ScreenToClient(LPPOINT p) const
{
    RECT r;
    if (p && ::GetWindowRect(m_hWnd, &r)) {
        p->x -= r.left;
        p->y -= r.top;
    }
}
void CWnd::ScreenToClient(LPRECT rc) const
{
    RECT r;
    if (rc && ::GetWindowRect(m_hWnd, &r)) {
        rc->left -= r.left;
        rc->right -= r.left;
        rc->top -= r.top;
        rc->bottom -= r.top;
    }
}
DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    DWORD s = GetStyle();
    // Bits are removed first and added second, so a bit named in both ends up set. FALSE means
    // that nothing changed, not that the call failed.
    DWORD n = (s & ~remove) | add;
    if (n == s)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, LONG_PTR(n));
    return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    DWORD s = GetExStyle();
    DWORD n = (s & ~remove) | add;
    if (n == s)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG_PTR(n));
    return TRUE;
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return int(::SetWindowLong(m_hWnd, GWL_ID, id)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetTopLevelParent() const
{
    if (!Alive(m_hWnd))
        return nullptr;
    return FromHandle(m_hWnd->topLevel());
}
CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
BOOL CWnd::IsChild(const CWnd* w) const { return w && ::IsChild(m_hWnd, w->m_hWnd); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const
{
    if (out)
        *out = ::GetDlgItem(m_hWnd, id);
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, ctl ? ctl->m_hWnd : nullptr, previous));
}
void CWnd::CenterWindow(CWnd*)
{
    if (!Alive(m_hWnd))
        return;
    QRect g = m_hWnd->geom;
    // Centres on an area of 240 by 320, whatever window is passed: a window of 200 by 100 goes to
    // 20,110. One wider than 240 gets a negative left edge and sticks out equally on both sides.
    MoveWindow((240 - g.width()) / 2, (320 - g.height()) / 2, g.width(), g.height());
}
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(LPTSTR buf, int max) const { return ::GetWindowText(m_hWnd, buf, max); }
void CWnd::GetWindowText(CString& s) const
{
    int n = GetWindowTextLength();
    // One place more than the length, for the terminating null.
    std::wstring buf(size_t(n) + 1, L'\0');
    int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    // Cut to the count really copied, which drops the terminator and any unused places; a negative
    // count gives an empty string.
    buf.resize(size_t(std::max(0, got)));
    s = CString(buf);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, WPARAM(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, 0x0031, 0, 0)));
}
void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }
int CWnd::GetDlgItemText(int id, CString& s) const
{
    CWnd* c = GetDlgItem(id);
    // A missing control gives an empty string, so the caller's old text does not pass for the
    // control's.
    if (!c) {
        s.Empty();
        return 0;
    }
    c->GetWindowText(s);
    return s.GetLength();
}
int CWnd::GetDlgItemText(int id, LPTSTR buf, int max) const { return ::GetWindowText(::GetDlgItem(m_hWnd, id), buf, max); }
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The same bits read differently: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // when not.
    CString s = isSigned ? CString::Formatted(L"%d", int(value)) : CString::Formatted(L"%u", value);
    SetDlgItemText(id, s);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL) const
{
    CString s;
    GetDlgItemText(id, s);
    s.Trim();
    bool ok = !s.IsEmpty();
    // Only digits are accepted, with a minus allowed in first place whatever the last argument
    // says. "12a" gives 0 with translated FALSE, which is how a caller tells a failure from a real
    // 0.
    for (int i = 0; i < s.GetLength() && ok; ++i)
        ok = (s[i] >= L'0' && s[i] <= L'9') || (i == 0 && s[i] == L'-');
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(platform::ParseLong(s.c_str())) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) { ::SendMessage(::GetDlgItem(m_hWnd, id), BM_SETCHECK, check, 0); }
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return UINT(::SendMessage(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0));
}
void CWnd::CheckRadioButton(int first, int last, int check)
{
    // The buttons of a group need consecutive ids, both ends included. Each is set or cleared, so
    // a check outside the range clears the whole group.
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL erase) { ::InvalidateRect(m_hWnd, r, erase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// The flags are ignored: the area is invalidated with erasing and painted before the call returns.
BOOL CWnd::RedrawWindow(LPCRECT r, void*, UINT)
{
    ::InvalidateRect(m_hWnd, r, TRUE);
    return ::UpdateWindow(m_hWnd);
}
CDC* CWnd::GetDC()
{
    HDC dc = ::GetDC(m_hWnd);
    // The CDC comes from the context record and is not the caller's to delete; give it back
    // through ReleaseDC.
    return dc ? dc->dc : nullptr;
}
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return ::MessageBox(m_hWnd, text, caption, type); }

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // The exchange object carries the direction to DoDataExchange and the failure back from it.
    // The base version exchanges nothing, so a class with fields must override it.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- dispatch -----------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    // Handlers may send this window further messages before they call Default. Each call therefore
    // saves the outer message and puts it back, so that a WM_SIZE handler which caused another
    // message still passes on WM_SIZE.
    MSG saved = m_curMsg;
    m_curMsg.hwnd = m_hWnd;
    m_curMsg.message = msg;
    m_curMsg.wParam = w;
    m_curMsg.lParam = l;
    struct Restore {
        CWnd* self;
        MSG saved;
        // Kept as a copy because the object may no longer exist when the destructor runs.
        HWND h;
        ~Restore()
        {
            // A handler may have destroyed the window or deleted this object. Only a live window
            // that still names the object shows that m_curMsg can be written; otherwise the write
            // could land in freed memory.
            if (Alive(h) && h->wnd == self)
                self->m_curMsg = saved;
        }
    } restore{this, saved, m_hWnd};

    switch (msg) {
    case WM_COMMAND:
        // A handled command ends here with 0; any other goes on to the default procedure.
        if (OnCommand(w, l))
            return 0;
        return DefWindowProc(msg, w, l);
    case WM_NOTIFY: {
        LRESULT r = 0;
        // Unlike a command, a handled notification returns the value its handler left in r.
        if (OnNotify(w, l, &r))
            return r;
        return DefWindowProc(msg, w, l);
    }
    // For handlers without a return value the sender gets 0, whatever Default returned inside
    // them. Erasing, control colours and the dialog code below return the handler's own answer.
    case WM_TIMER: OnTimer(UINT_PTR(w)); return 0;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(w))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(w))); return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case WM_KEYUP: OnKeyUp(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case WM_CHAR: OnChar(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case 0x0104: OnSysKeyDown(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case 0x0105: OnSysKeyUp(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w)));
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(w), CPoint(l)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(UINT(w), CPoint(l)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(w), CPoint(l)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(UINT(w), CPoint(l)); return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The colour messages have consecutive numbers, so the distance from the first is the
        // control type: 0 for a message box up to 6 for a static control.
        return LRESULT(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)), FromHandle(reinterpret_cast<HWND>(l)),
                                  msg - WM_CTLCOLORMSGBOX));
    case WM_GETDLGCODE: return LRESULT(OnGetDlgCode());
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SHOWWINDOW: OnShowWindow(BOOL(w), UINT(l)); return 0;
    case WM_SIZE: OnSize(UINT(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case WM_ACTIVATE: OnActivate(LOWORD(w), FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w)); return 0;
    case WM_ENABLE: OnEnable(BOOL(w)); return 0;
    // The sender is a slider or a scroll bar; MFC hands either on as a CScrollBar pointer
    // (not a checked downcast: a slider is no CScrollBar object).
    case 0x0114: // WM_HSCROLL
        // The position arrives in 16 bits: 70000 would be seen as 4464. A handler for longer
        // ranges must ask the control for its position.
        OnHScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(l))));
        return 0;
    case 0x0115: // WM_VSCROLL
        OnVScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(l))));
        return 0;
    default:
        return DefWindowProc(msg, w, l);
    }
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM w, LPARAM l)
{
    HWND h = m_hWnd;
    // A handler may call Default after it has destroyed the window; there is then nothing left to
    // pass the message to.
    if (!Alive(h))
        return 0;
    // A window procedure set on the window replaces the class's own handling instead of running
    // before it.
    if (h->userProc)
        return h->userProc(h, msg, w, l);
    return ClassProc(h, msg, w, l);
}

// Repeats the message that WindowProc is handling, which is why m_curMsg must be right at every
// moment a handler runs.
LRESULT CWnd::Default() { return DefWindowProc(m_curMsg.message, m_curMsg.wParam, m_curMsg.lParam); }

// FALSE means that the message was not used up and goes on to normal dispatch.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM w, LPARAM l)
{
    // Notifications are offered to the control first (reflection).
    HWND child = reinterpret_cast<HWND>(l);
    // Commands without a control, such as those of a menu, carry no handle and are not reflected.
    // Nor is a control that has only a wrapper, or none, since no class of its own could answer.
    if (child && Alive(child) && child->wnd && child->wnd != this) {
        LRESULT r = 0;
        if (child->wnd->OnChildNotify(WM_COMMAND, w, l, &r))
            return TRUE;
    }
    (void)w;
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM l, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(l);
    // The sender's handle is checked before its record is read. The control's answer and result
    // are passed back as they are, and FALSE leaves the notification to the default procedure.
    if (nm && Alive(nm->hwndFrom) && nm->hwndFrom->wnd && nm->hwndFrom->wnd != this)
        return nm->hwndFrom->wnd->OnChildNotify(WM_NOTIFY, WPARAM(nm->idFrom), l, result);
    return FALSE;
}

// The base handlers ignore their arguments and forward the message as it came. An override that
// passes changed values to its base class therefore changes nothing; it must call DefWindowProc
// with them.
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
// The brush handle travels as the message result, so the default procedure's choice reaches the
// control unless an override returns another.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
