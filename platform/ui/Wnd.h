#pragma once
// Windows and window messages: the window half of the handheld framework.
//
// A window is a record of the layer (HWND) with a Qt widget for drawing; a CWnd
// object may be bound to it and then receives its messages through the virtual
// WindowProc, which dispatches the standard messages to the virtual On... handlers.
// The layer owns the posted-message queue, the synthesised-input queue, the focus,
// the timers and painting, in Win32's order: sent messages run at once; posted
// messages come before input, painting after both, timers last.
#include "CString.h"
#include "winuser.h"

#include <functional>

struct HWND__;
using HWND = HWND__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
struct HDC__;
using HDC = HDC__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HICON = HCURSOR;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ATOM = WORD;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};
using WNDCLASSW = WNDCLASS;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_MULTILINE = 0x2000;
// Dialog styles.
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
// GetWindowLong.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWL_USERDATA = -21;

// WM_ACTIVATE.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// OnCtlColor kinds (message − WM_CTLCOLORMSGBOX).
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Mouse key state in wParam.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Cursors.
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(32512))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(32514))

inline int GET_X_LPARAM(LPARAM l) { return int(short(LOWORD(uintptr_t(l)))); }
inline int GET_Y_LPARAM(LPARAM l) { return int(short(HIWORD(uintptr_t(l)))); }
inline LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(MAKELONG(WORD(lo), WORD(hi))); }
inline WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(MAKELONG(WORD(lo), WORD(hi))); }

// ---- Sizes, points, rectangles --------------------------------------------------------

class CPoint : public POINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int ix, int iy) { x = ix; y = iy; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    explicit CPoint(LPARAM l) { x = GET_X_LPARAM(l); y = GET_Y_LPARAM(l); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
};

class CSize : public SIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int w, int h) { cx = w; cy = h; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
};

class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    CRect(LPCRECT r) { *this = r ? CRect(*r) : CRect(); }
    CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges lie outside, as in Win32.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void NormalizeRect();
    BOOL IntersectRect(LPCRECT a, LPCRECT b);
    BOOL UnionRect(LPCRECT a, LPCRECT b);
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& r) const { return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
};

// ---- Run-time classes ------------------------------------------------------------------

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)
#define DECLARE_DYNAMIC(cls)                                                                  \
public:                                                                                       \
    static const CRuntimeClass class##cls;                                                    \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }
#define DECLARE_DYNCREATE(cls) DECLARE_DYNAMIC(cls)
#define IMPLEMENT_DYNAMIC(cls, base) const CRuntimeClass cls::class##cls = {#cls, RUNTIME_CLASS(base)};
#define IMPLEMENT_DYNCREATE(cls, base) IMPLEMENT_DYNAMIC(cls, base)
// Message maps are virtual handlers here; the macros are kept empty for the code's shape.
#define DECLARE_MESSAGE_MAP()

class CObject {
public:
    static const CRuntimeClass classCObject;
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // The wait cursor while a long job runs (a set/clear flag, not a stack).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
};

class CDC;
class CScrollBar;
class CFont;
class CWinApp;

// ---- CWnd ------------------------------------------------------------------------------

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    // Works on a NULL object too, as the framework's does.
    HWND GetSafeHwnd() const;

    // The object bound to a window; for a window without one, a wrapper that the
    // layer keeps until the window is destroyed (its run-time class is CWnd).
    static CWnd* FromHandle(HWND h);
    static CWnd* FromHandlePermanent(HWND h);
    BOOL Attach(HWND h);
    HWND Detach();
    BOOL SubclassWindow(HWND h);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation. A class name of NULL or "" makes a plain window the layer paints
    // through WM_PAINT; built-in classes: "EDIT", "STATIC", "BUTTON", "COMBOBOX",
    // "SysListView32", "msctls_progress32", "msctls_trackbar32", "SysDateTimePick32".
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                  int w, int h, HWND parent, HMENU idOrMenu, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // Messages.
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    LRESULT SendMessageW(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(msg, w, l); }
    BOOL PostMessageW(UINT msg, WPARAM w = 0, LPARAM l = 0) { return PostMessage(msg, w, l); }
    const MSG* GetCurrentMessage() const { return &m_curMsg; }

    // State and geometry.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT r) const;
    void GetClientRect(LPRECT r) const;
    void ClientToScreen(LPPOINT p) const;
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const;
    void ScreenToClient(LPRECT r) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetParent() const;
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return GetWindow(cmd); }
    BOOL IsChild(const CWnd* w) const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;
    void CenterWindow(CWnd* alternate = nullptr);
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow() { return GetActiveWindow(); }

    // Text and font.
    void SetWindowText(LPCTSTR text);
    void SetWindowTextW(LPCTSTR text) { SetWindowText(text); }
    int GetWindowText(LPTSTR buf, int max) const;
    void GetWindowText(CString& s) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& s) const;
    int GetDlgItemText(int id, LPTSTR buf, int max) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);

    // Focus, capture, timers.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE);
    void ValidateRect(LPCRECT r);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT r = nullptr, void* region = nullptr, UINT flags = 0);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // Modal message box owned by this window (see MessageBox below).
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // Data exchange (CDialog binds controls and values in DoDataExchange).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* dx);

    // ---- message dispatch --------------------------------------------------------------
    virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l);
    LRESULT Default();
    // Key messages pass here first (from the focused window up to its top-level
    // window); TRUE swallows the message. CDialog runs its dialog keys here.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A notification that the parent reflects back to the control (WM_COMMAND,
    // WM_NOTIFY); TRUE when the control handled it, then the parent does not see it.
    virtual BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
    // Called after the window is gone (the object may delete itself here).
    virtual void PostNcDestroy() {}

    // Handlers: the default of each runs the window's default processing.
    virtual BOOL OnCommand(WPARAM w, LPARAM l);
    virtual BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnLButtonDown(UINT flags, CPoint pt);
    virtual void OnLButtonUp(UINT flags, CPoint pt);
    virtual void OnLButtonDblClk(UINT flags, CPoint pt);
    virtual void OnMouseMove(UINT flags, CPoint pt);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual UINT OnGetDlgCode();
    virtual void OnDestroy();
    virtual void OnClose();
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnEnable(BOOL enable);

protected:
    MSG m_curMsg;
    friend struct HWND__;
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

// ---- Win32 functions on windows --------------------------------------------------------

LRESULT SendMessage(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0);
BOOL PostMessage(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0);
inline LRESULT SendMessageW(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(h, msg, w, l); }
inline BOOL PostMessageW(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0) { return PostMessage(h, msg, w, l); }
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l);
inline LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }
ATOM RegisterClass(const WNDCLASS* wc);
inline ATOM RegisterClassW(const WNDCLASSW* wc) { return RegisterClass(wc); }
BOOL UnregisterClass(LPCWSTR className, HINSTANCE inst);
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int w, int h, HWND parent, HMENU menu, HINSTANCE inst, void* param);
inline HWND CreateWindow(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                         HMENU menu, HINSTANCE inst, void* param)
{
    return CreateWindowEx(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline HWND CreateWindowExW(DWORD ex, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                            HWND parent, HMENU menu, HINSTANCE inst, void* param)
{
    return CreateWindowEx(ex, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline HWND CreateWindowW(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                          HMENU menu, HINSTANCE inst, void* param)
{
    return CreateWindowEx(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND h);
BOOL IsWindow(HWND h);
// TRUE while the message being handled was sent (not taken off a queue).
BOOL InSendMessage();
BOOL IsWindowVisible(HWND h);
BOOL IsWindowEnabled(HWND h);
BOOL EnableWindow(HWND h, BOOL enable);
BOOL ShowWindow(HWND h, int cmd);
BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint);
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND h, LPRECT r);
BOOL GetClientRect(HWND h, LPRECT r);
HWND GetParent(HWND h);
HWND GetWindow(HWND h, UINT cmd);
HWND GetDlgItem(HWND h, int id);
int GetDlgCtrlID(HWND h);
HWND FindWindow(LPCWSTR className, LPCWSTR windowName);
inline HWND FindWindowW(LPCWSTR c, LPCWSTR n) { return FindWindow(c, n); }
BOOL SetWindowText(HWND h, LPCWSTR text);
inline BOOL SetWindowTextW(HWND h, LPCWSTR text) { return SetWindowText(h, text); }
int GetWindowText(HWND h, LPWSTR buf, int max);
inline int GetWindowTextW(HWND h, LPWSTR buf, int max) { return GetWindowText(h, buf, max); }
int GetWindowTextLength(HWND h);
LONG_PTR GetWindowLong(HWND h, int index);
LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongW(HWND h, int i) { return GetWindowLong(h, i); }
inline LONG_PTR SetWindowLongW(HWND h, int i, LONG_PTR v) { return SetWindowLong(h, i, v); }
HWND SetFocus(HWND h);
HWND GetFocus();
HWND SetCapture(HWND h);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND h);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND h);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND h);
BOOL IsChild(HWND parent, HWND h);
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND h, UINT_PTR id);
BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase);
BOOL ValidateRect(HWND h, LPCRECT r);
BOOL UpdateWindow(HWND h);
BOOL EndDialog(HWND h, int result);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
inline BOOL IsDialogMessageW(HWND dlg, LPMSG msg) { return IsDialogMessage(dlg, msg); }
// Same number for the same name in every process (0xC000..0xFFFF).
UINT RegisterWindowMessage(LPCWSTR name);
inline UINT RegisterWindowMessageW(LPCWSTR name) { return RegisterWindowMessage(name); }

// Synthesised input: queued, delivered to the window that has the focus when it is taken
// off the queue (WM_KEYDOWN, WM_CHAR, WM_KEYUP). The queue keeps its own Shift, Ctrl and
// Alt state; Alt with numeric-pad digits types the code-page character of that number.
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_SILENT = 0x0004;
void keybd_event(BYTE vk, BYTE scan, DWORD flags, uintptr_t extra);
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
// The key of a character in the queue's US key table: the virtual key in the low byte,
// 1 in the high byte when Shift is needed; -1 for a character that no key types.
short VkKeyScan(WCHAR ch);
inline short VkKeyScanW(WCHAR ch) { return VkKeyScan(ch); }

// Modal message box with a nested loop; returns IDOK, IDYES, IDNO, IDCANCEL...
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) { return MessageBox(owner, text, caption, type); }
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
BOOL MessageBeep(UINT type);

// Cursor: only the wait cursor exists (a set/clear flag, not a stack).
HCURSOR LoadCursor(HINSTANCE inst, LPCWSTR name);
inline HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name) { return LoadCursor(inst, name); }
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The shell's task bar: there is none here.
BOOL SHFullScreen(HWND h, DWORD state);
constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// ---- The layer's own calls -------------------------------------------------------------

namespace platform {

// Runs queued work until nothing is left: Qt's events, then in Win32's order posted
// messages, synthesised input, painting and due timers (each timer at most once a call).
void PumpMessages();
// TRUE once WM_QUIT was posted (PostQuitMessage or the main window destroyed);
// ResetQuit clears it (tests that end an application and start another).
BOOL QuitPosted();
int QuitCode();
void ResetQuit();
// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Timers: their clock can be moved forward so that tests need not wait.
void AdvanceTimerClock(DWORD milliseconds);
// Stops the timers' clock (TRUE) so that only AdvanceTimerClock moves it, or lets
// it run with real time again (FALSE). Tests that count milliseconds freeze it.
void FreezeTimerClock(BOOL freeze);

// Raw key presses of the user or of keybd_event, before any window sees them:
// return TRUE to swallow the key (the application keys F1..F6 hook in here).
using RawKeyHook = std::function<BOOL(UINT vk, BOOL down)>;
void SetRawKeyHook(RawKeyHook hook);

// The wait cursor flag.
BOOL IsWaitCursor();

// Message boxes and modal dialogs: a test can answer them. The hook runs inside the
// modal loop once the box is shown, with the box's window; it may click a button
// (ClickDlgButton) or do nothing. Message boxes hold their text as a static 0xFFFF
// and their buttons under IDOK, IDCANCEL, IDYES, IDNO.
using ModalHook = std::function<void(HWND box)>;
void SetModalHook(ModalHook hook);
// Clicks a button of a window as the user would (WM_COMMAND BN_CLICKED to its parent).
void ClickDlgButton(HWND parent, int id);
// The text and caption of the last message box (tests).
CString LastMessageBoxText();
CString LastMessageBoxCaption();

// Edits and static texts draw plain text themselves (edits without focus, selection or
// scrolling; labels in one line), with the pixels of Qt's line edit and label; TRUE has Qt
// draw everything (tests compare the two). Gives the number of paints that drew their
// text themselves since the last call.
int DrawTextsWithQt(BOOL on);

// The Qt widget of a window (drawing tests grab it). Declared opaquely.
class QWidgetRef;
void* WidgetOf(HWND h);
// A number that changes whenever a window is created or destroyed, shown or hidden, or
// given another id or style: the same number means every window stands as it did.
unsigned long long WindowsChangeCount();
// The device screen's Qt widget: the one 240 x 320 window that shows every top-level window.
void* DeviceScreenWidget();
// Runs `then` from the message queue once the device screen, with the window h on it, is
// on the display: as soon as the display shows the device screen (exposed) and nothing the
// layer has to paint waits, what is out of date is put on the display (as UpdateWindow
// does), then `then` runs. Work that must not hold back what the user sees first comes
// after it. When the display has not shown the screen after maxWaitMs, `then` runs all
// the same. A later call replaces one that waits (a call without `then` only ends it).
void AfterShownOnDisplay(HWND h, std::function<void()> then, DWORD maxWaitMs);

} // namespace platform
