// The layer's window records, message queues, focus, activation, timers and pump.
#include "WndInternal.h"
#include "EditBox.h"
#include "WindowSet.h"
#include "Gdi.h"
#include "WindowClassIpc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <deque>
#include <map>
#include <utility>

using namespace platform::ui;

namespace {

struct Posted {
    HWND h;
    UINT msg;
    WPARAM w;
    LPARAM l;
    std::function<void()> fn = {};
};

struct InputItem {
    bool mouse = false;
    // Keys.
    UINT vk = 0;
    bool down = true;
    wchar_t ch = 0;      // the character of real input (0: from the key table)
    bool user = false;   // from Qt input (has its own character)
    quint64 time = 0;    // when it was made (the input event's time; 0: none)
    // Mouse.
    HWND h = nullptr;
    UINT msg = 0;
    POINT pt;
};

struct Timer {
    HWND h;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    int64_t due;
    unsigned pumpSerial = 0;
};

struct RegisteredClass {
    WNDPROC proc;
    HBRUSH brush;
    UINT style;
};

std::vector<HWND> g_windows;        // live windows in creation order
uint64_t g_windowOrder = 0;
// The windows that may need painting: the visible ones, and the ones whose paint waits for
// them to be shown (a hidden screen's controls), so that the pump looks at these few
// windows, not at every window of every screen.
std::vector<HWND> g_paintQueue;
std::vector<HWND> g_paintParked;
PointerSet<HWND__> g_live;          // asked for on every message
std::deque<Posted> g_posted;
std::deque<InputItem> g_input;
std::vector<Timer> g_timers;
std::vector<HWND> g_zorder;         // top-level windows in z-order, the topmost last
std::map<std::wstring, RegisteredClass> g_classes;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
bool g_quit = false;
int g_quitCode = 0;
int64_t g_clockOffset = 0;
unsigned g_pumpSerial = 0;
bool g_shift = false, g_ctrl = false, g_alt = false, g_caps = false;
int g_altCode = -1;                 // Alt + numeric-pad digits being typed
platform::RawKeyHook g_rawKeyHook;
std::bitset<256> g_keysDropped; // keys whose press was dropped (see ProcessKey)
UINT_PTR g_nextTimerId = 1;
int g_pumpDepth = 0;
int g_modalDepth = 0;               // modal loops running
bool g_nextFromQueue = false;       // the next Send dispatches a queued message
std::vector<bool> g_sentStack;      // per dispatch: sent (true) or taken off the queue
int g_wakesHeld = 0;                // PumpWakesHeld alive
bool g_heldWake = false;            // a wake-up came while they were

// Dispatches a message taken off a queue (posted, input, paint, timer).
LRESULT Dispatch(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    g_nextFromQueue = true;
    return platform::ui::Send(h, msg, w, l);
}

// A WM_PAINT, taken off the queue or sent (UpdateWindow); a handler that did not paint has
// the window validated, as the default processing does.
void Paint(HWND h, LRESULT (*deliver)(HWND, UINT, WPARAM, LPARAM))
{
    h->paintBegun = false;
    deliver(h, WM_PAINT, 0, 0);
    if (platform::ui::Alive(h) && !h->paintBegun) {
        h->needPaint = false;
        h->invalid = QRect();
    }
}

bool g_clockFrozen = false;
int64_t g_frozenAt = 0;

int64_t NowMs()
{
    using namespace std::chrono;
    if (g_clockFrozen)
        return g_frozenAt + g_clockOffset;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_clockOffset;
}

std::wstring Upper(std::wstring s)
{
    for (auto& c : s)
        c = wchar_t(towupper(c));
    return s;
}

// A QObject that receives the wake-up events and the timer wake-up.
class Pump : public QObject {
public:
    static constexpr QEvent::Type WakeType = QEvent::Type(QEvent::User + 0x57);
    bool wakePending = false;
    QTimer timer;
    explicit Pump(QObject* parent) : QObject(parent)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [] { WakePump(); });
    }
    bool event(QEvent* e) override
    {
        if (e->type() == WakeType) {
            wakePending = false;
            if (g_wakesHeld > 0) {
                g_heldWake = true;
                return true;
            }
            // Inside a pump the pump itself drains the queues; from a plain Qt loop, drain here.
            if (g_pumpDepth == 0)
                platform::PumpMessages();
            return true;
        }
        return QObject::event(e);
    }
};

Pump* ThePump()
{
    static Pump* p = nullptr;
    if (!p && QCoreApplication::instance()) {
        p = new Pump(QCoreApplication::instance()); // goes with the application
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { p = nullptr; });
    }
    return p;
}

void ArmTimerWake()
{
    Pump* p = ThePump();
    if (!p)
        return;
    if (g_timers.empty()) {
        p->timer.stop();
        return;
    }
    int64_t next = INT64_MAX;
    for (auto& t : g_timers)
        next = std::min(next, t.due);
    int64_t wait = std::max<int64_t>(0, next - NowMs());
    p->timer.start(int(std::min<int64_t>(wait, 24 * 3600 * 1000)));
}

bool IsOwnedBy(HWND h, HWND owner)
{
    for (HWND o = h->parent; o; o = o->parent)
        if (o == owner)
            return true;
    return false;
}

// Puts a top-level window on top of the z-order, and the windows it owns above it (an owned
// window always lies over its owner), then stacks the widgets so.
void BringToTop(HWND h)
{
    std::vector<HWND> moved{h};
    for (HWND o : g_zorder)
        if (o != h && IsOwnedBy(o, h))
            moved.push_back(o);
    std::erase_if(g_zorder, [&](HWND o) { return std::find(moved.begin(), moved.end(), o) != moved.end(); });
    g_zorder.insert(g_zorder.end(), moved.begin(), moved.end());
    Restack(g_zorder);
}

// Moves activation to a top-level window (or none) and the focus with it.
void Activate(HWND h)
{
    if (h == g_active)
        return;
    HWND old = g_active;
    if (old && Alive(old) && g_focus && (g_focus == old || IsChild(old, g_focus)))
        old->lastFocus = g_focus;
    g_active = h;
    if (h)
        BringToTop(h);
    if (old && Alive(old))
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(h));
    if (h && Alive(h) && g_active == h)
        Send(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), LPARAM(old));
    if (!h && g_focus)
        SetFocus(nullptr);
}

void ActivateOther(HWND hiding)
{
    for (auto it = g_zorder.rbegin(); it != g_zorder.rend(); ++it) {
        HWND c = *it;
        if (c != hiding && Alive(c) && c->visible && c->enabled) {
            Activate(c);
            return;
        }
    }
    Activate(nullptr);
}

// Whether some part of a shown top-level window lies on the display: not all of it is
// off the device screen or under the shown top-level windows above it.
bool UncoveredOnDisplay(HWND h)
{
    auto it = std::find(g_zorder.begin(), g_zorder.end(), h);
    if (!h->visible || it == g_zorder.end())
        return false;
    QRegion left = QRegion(h->geom) & QRect(0, 0, kDeviceWidth, kDeviceHeight);
    for (++it; it != g_zorder.end() && !left.isEmpty(); ++it)
        if ((*it)->visible)
            left -= (*it)->geom;
    return !left.isEmpty();
}

wchar_t UsKeyChar(UINT vk, bool shift, bool caps);

// Win32 character of a virtual key with the queue's modifier state (US layout).
wchar_t VkToChar(UINT vk)
{
    if (g_ctrl && !g_alt) {
        if (vk >= 'A' && vk <= 'Z')
            return wchar_t(vk - 'A' + 1);
        if (vk == VK_RETURN)
            return L'\n';
        return 0;
    }
    if (g_alt)
        return 0;
    return UsKeyChar(vk, g_shift, g_caps);
}

// The US layout's character of a virtual key with Shift and Caps Lock as given.
wchar_t UsKeyChar(UINT vk, bool shift, bool caps)
{
    bool upper = shift != caps;
    if (vk >= 'A' && vk <= 'Z')
        return upper ? wchar_t(vk) : wchar_t(vk + 32);
    if (vk >= '0' && vk <= '9')
        return shift ? L")!@#$%^&*("[vk - '0'] : wchar_t(vk);
    if (vk >= 0x60 && vk <= 0x69)
        return wchar_t(L'0' + (vk - 0x60));
    switch (vk) {
    case VK_SPACE: return L' ';
    case VK_RETURN: return L'\r';
    case VK_TAB: return L'\t';
    case VK_BACK: return L'\b';
    case VK_ESCAPE: return 0x1B;
    case 0x6A: return L'*';
    case 0x6B: return L'+';
    case 0x6D: return L'-';
    case 0x6E: return L'.';
    case 0x6F: return L'/';
    case 0xBA: return shift ? L':' : L';';
    case 0xBB: return shift ? L'+' : L'=';
    case 0xBC: return shift ? L'<' : L',';
    case 0xBD: return shift ? L'_' : L'-';
    case 0xBE: return shift ? L'>' : L'.';
    case 0xBF: return shift ? L'?' : L'/';
    case 0xC0: return shift ? L'~' : L'`';
    case 0xDB: return shift ? L'{' : L'[';
    case 0xDC: return shift ? L'|' : L'\\';
    case 0xDD: return shift ? L'}' : L']';
    case 0xDE: return shift ? L'"' : L'\'';
    default: return 0;
    }
}

// Windows-1250 upper half, for Alt + numeric-pad codes.
wchar_t Cp1250(int code)
{
    static const wchar_t hi[128] = {
        0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
    code &= 0xFF;
    return code < 128 ? wchar_t(code) : hi[code - 128];
}

// The showings of the shown top-level windows under h.
std::vector<uint64_t> ShowingsUnder(HWND h)
{
    std::vector<uint64_t> under;
    for (HWND o : g_zorder) {
        if (o == h)
            break;
        if (o->visible)
            under.push_back(o->showing);
    }
    return under;
}

// Offers a key message to PreTranslateMessage from the window up to its top level.
bool PreTranslate(MSG& m)
{
    for (HWND h = m.hwnd; h && Alive(h); h = h->parent) {
        CWnd* w = h->wnd;
        if (w && w->PreTranslateMessage(&m))
            return true;
        if (!(h->style & WS_CHILD))
            break;
    }
    return false;
}

void DeliverChar(HWND target, wchar_t ch)
{
    if (target && Alive(target))
        Dispatch(target, WM_CHAR, WPARAM(ch), 1);
}

void ProcessKey(const InputItem& in)
{
    UINT vk = in.vk;
    bool down = in.down;
    // Modifier state of the queue.
    if (vk == VK_SHIFT || vk == 0xA0 || vk == 0xA1)
        g_shift = down;
    else if (vk == VK_CONTROL || vk == 0xA2 || vk == 0xA3)
        g_ctrl = down;
    else if (vk == VK_MENU || vk == 0xA4 || vk == 0xA5) {
        if (down && !g_alt)
            g_altCode = -1;
        g_alt = down;
    } else if (vk == VK_CAPITAL && down)
        g_caps = !g_caps;

    if (g_rawKeyHook && g_rawKeyHook(vk, down ? TRUE : FALSE))
        return;

    HWND target = g_focus ? g_focus : g_active;
    if (!target || !Alive(target))
        return;
    // A key made before the focus's window was on the display, or while a window that has
    // gone since lay over the focus, is dropped; so is the release of a dropped press.
    const bool dropped = down ? !MadeOnDisplay(target, OnDeviceScreen(target), in.time, true) : g_keysDropped[vk & 0xFF];
    g_keysDropped[vk & 0xFF] = down && dropped;
    if (dropped)
        return;
    UserInputTaken(in.time);
    // A disabled window, and every window under a running modal box, gets no key.
    for (HWND w = target; w; w = (w->style & WS_CHILD) ? w->parent : nullptr)
        if (!w->enabled)
            return;

    // Alt with numeric-pad digits: the character comes when Alt is released. As on
    // Windows, the code counts modulo 256, however many digits are typed.
    if (g_alt && down && vk >= 0x60 && vk <= 0x69) {
        g_altCode = ((g_altCode < 0 ? 0 : g_altCode) * 10 + int(vk - 0x60)) % 256;
        return;
    }
    if (!down && (vk == VK_MENU || vk == 0xA4 || vk == 0xA5) && g_altCode >= 0) {
        int code = g_altCode;
        g_altCode = -1;
        Dispatch(target, WM_KEYUP, vk, LPARAM(0xC0000001));
        if (code > 0)
            DeliverChar(g_focus ? g_focus : g_active, Cp1250(code));
        return;
    }

    MSG m;
    m.hwnd = target;
    m.message = down ? WM_KEYDOWN : WM_KEYUP;
    m.wParam = vk;
    m.lParam = down ? 1 : LPARAM(0xC0000001);
    if (PreTranslate(m))
        return;
    if (down) {
        wchar_t ch = in.user ? in.ch : VkToChar(vk);
        if (ch) // TranslateMessage: the character follows the key-down before anything posted later
            g_posted.push_front(Posted{target, WM_CHAR, WPARAM(ch), 1});
    }
    Dispatch(target, m.message, m.wParam, m.lParam);
}

void ProcessMouse(const InputItem& in)
{
    HWND h = in.h;
    if (!Alive(h))
        return;
    QPoint pt(in.pt.x, in.pt.y);
    if (g_capture && g_capture != h && Alive(g_capture) && h->widget && g_capture->widget) {
        QPoint global = h->widget->mapToGlobal(pt);
        pt = g_capture->widget->mapFromGlobal(global);
        h = g_capture;
    }
    // The window's state when the press is taken off the queue decides, as when it was queued.
    h = MouseTarget(h, pt);
    if (!h)
        return;
    UserInputTaken(in.time);
    WPARAM keys = (in.msg == WM_LBUTTONDOWN || in.msg == WM_MOUSEMOVE) ? MK_LBUTTON : 0;
    if (g_shift)
        keys |= MK_SHIFT;
    if (g_ctrl)
        keys |= MK_CONTROL;
    // A click into an inactive top-level window activates it first.
    if (in.msg == WM_LBUTTONDOWN) {
        HWND top = h->topLevel();
        if (top != g_active && top->visible && top->enabled)
            Activate(top);
    }
    MSG m;
    m.hwnd = h;
    m.message = in.msg;
    m.wParam = keys;
    m.lParam = MAKELPARAM(pt.x(), pt.y());
    if (PreTranslate(m))
        return;
    Dispatch(h, m.message, m.wParam, m.lParam);
}

// The window whose WM_PAINT comes next: of the visible windows that need painting, the
// first created. Windows that no longer need painting leave the list; hidden ones wait aside
// until a window is shown.
HWND NextToPaint()
{
    HWND next = nullptr;
    size_t kept = 0;
    for (HWND h : g_paintQueue) {
        if (!h->needPaint) {
            h->inPaintQueue = false;
            continue;
        }
        if (!ReallyVisible(h)) {
            g_paintParked.push_back(h);
            continue;
        }
        g_paintQueue[kept++] = h;
        if (!h->destroying && (!next || h->order < next->order))
            next = h;
    }
    g_paintQueue.resize(kept);
    return next;
}

// Whether a posted message, an input or a window's WM_PAINT waits.
bool LayerBusy()
{
    if (!g_posted.empty() || !g_input.empty())
        return true;
    return NextToPaint() != nullptr;
}

bool DispatchOne(unsigned serial)
{
    if (g_quit)
        return false;
    if (!g_posted.empty()) {
        Posted p = g_posted.front();
        g_posted.pop_front();
        if (p.fn)
            p.fn();
        else if (p.h && Alive(p.h))
            Dispatch(p.h, p.msg, p.w, p.l);
        return true;
    }
    if (!g_input.empty()) {
        InputItem in = g_input.front();
        g_input.pop_front();
        if (in.mouse)
            ProcessMouse(in);
        else
            ProcessKey(in);
        return true;
    }
    if (HWND h = NextToPaint()) {
        Paint(h, Dispatch);
        return true;
    }
    int64_t now = NowMs();
    Timer* best = nullptr;
    for (auto& t : g_timers)
        if (t.due <= now && t.pumpSerial != serial && (!best || t.due < best->due))
            best = &t;
    if (best) {
        best->due = now + best->elapse;
        best->pumpSerial = serial;
        HWND h = best->h;
        UINT_PTR id = best->id;
        TIMERPROC proc = best->proc;
        if (proc)
            proc(h, WM_TIMER, id, DWORD(now));
        else if (Alive(h))
            Dispatch(h, WM_TIMER, id, 0);
        ArmTimerWake();
        return true;
    }
    return false;
}

} // namespace

// ---- internal services ------------------------------------------------------------------

namespace platform::ui {

bool Alive(HWND h) { return g_live.Contains(h); }

HWND MouseTarget(HWND h, QPoint& pt)
{
    if (!Alive(h) || !h->topLevel()->enabled)
        return nullptr;
    while (!h->enabled && (h->style & WS_CHILD) && h->parent) {
        pt += h->geom.topLeft();
        h = h->parent;
    }
    return h->enabled ? h : nullptr;
}

bool WantsDoubleClicks(HWND h) { return Alive(h) && (h->classStyle & CS_DBLCLKS); }

bool InModalLoop() { return g_modalDepth > 0; }

std::vector<HWND> AllWindows() { return g_windows; }

LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    bool fromQueue = g_nextFromQueue;
    g_nextFromQueue = false;
    if (!Alive(h))
        return 0;
    g_sentStack.push_back(!fromQueue);
    struct Pop {
        ~Pop() { g_sentStack.pop_back(); }
    } pop;
    if (h->wnd)
        return h->wnd->WindowProc(msg, w, l);
    if (h->userProc)
        return h->userProc(h, msg, w, l);
    return ClassProc(h, msg, w, l);
}

bool ReallyVisible(HWND h)
{
    for (; h; h = (h->style & WS_CHILD) ? h->parent : nullptr)
        if (!h->visible)
            return false;
    return true;
}

unsigned long long g_windowsChanges = 0;

void WindowsChanged() { ++g_windowsChanges; }

void VisibilityChanged()
{
    for (HWND h : g_paintParked)
        g_paintQueue.push_back(h);
    g_paintParked.clear();
}

void WakePump()
{
    Pump* p = ThePump();
    if (p && !p->wakePending) {
        p->wakePending = true;
        QCoreApplication::postEvent(p, new QEvent(Pump::WakeType));
    }
}

PumpWakesHeld::PumpWakesHeld() { ++g_wakesHeld; }

PumpWakesHeld::~PumpWakesHeld()
{
    if (--g_wakesHeld == 0 && std::exchange(g_heldWake, false))
        WakePump();
}

void KillWindowTimers(HWND h)
{
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [h](const Timer& t) { return t.h == h; }),
                   g_timers.end());
}

void OnWindowDestroyed(HWND h)
{
    WindowsChanged();
    g_live.Erase(h);
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), h), g_windows.end());
    if (h->inPaintQueue) {
        std::erase(g_paintQueue, h);
        std::erase(g_paintParked, h);
    }
    g_zorder.erase(std::remove(g_zorder.begin(), g_zorder.end(), h), g_zorder.end());
    KillWindowTimers(h);
    for (auto& p : g_posted)
        if (p.h == h)
            p.h = nullptr;
    for (auto& i : g_input)
        if (i.h == h)
            i.h = nullptr;
    if (g_focus == h)
        g_focus = nullptr;
    if (g_capture == h)
        g_capture = nullptr;
    if (g_active == h) {
        g_active = nullptr;
        ActivateOther(h);
    }
    for (HWND o : g_windows)
        if (o->lastFocus == h)
            o->lastFocus = nullptr;
}

void ReleaseAllWindows()
{
    // Nothing of the program runs any more: no window procedure is called. The windows go
    // dead first, as DestroyWindow has them, so that whatever Qt does while their widgets
    // go finds no record.
    std::vector<HWND> all;
    all.swap(g_windows);
    g_live.Clear();
    g_zorder.clear();
    g_paintQueue.clear();
    g_paintParked.clear();
    g_timers.clear();
    g_posted.clear();
    g_input.clear();
    g_focus = g_active = g_capture = nullptr;
    for (HWND h : all) {
        if (h->painter) {
            h->painter->end();
            delete h->painter;
            h->painter = nullptr;
        }
        delete h->widget.data(); // a child's widget may have gone with its parent's already
    }
    // What the widgets' last signals posted is for windows that are no more.
    g_posted.clear();
    g_input.clear();
    for (HWND h : all) {
        if (h->wnd)
            h->wnd->m_hWnd = nullptr;
        if (h->wrapper) {
            h->wrapper->m_hWnd = nullptr;
            delete h->wrapper;
        }
        delete h;
    }
}

void SyncEditsToQt()
{
    ApplyEditTexts();
    ApplyEditFocus();
}

void PostCallback(std::function<void()> fn)
{
    g_posted.push_back(Posted{nullptr, 0, 0, 0, std::move(fn)});
    WakePump();
}

void QueueUserKey(UINT vk, bool down, wchar_t ch, quint64 time)
{
    InputItem in;
    in.vk = vk;
    in.down = down;
    in.ch = ch;
    in.user = true;
    in.time = time;
    g_input.push_back(in);
    WakePump();
}

void QueueUserMouse(HWND h, UINT msg, QPoint client, quint64 time)
{
    InputItem in;
    in.mouse = true;
    in.time = time;
    in.h = h;
    in.msg = msg;
    in.pt.x = client.x();
    in.pt.y = client.y();
    g_input.push_back(in);
    WakePump();
}

} // namespace platform::ui

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    return Alive(h) ? GenericProc(h, msg, w, l) : 0;
}

// ---- window creation and destruction ---------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName)
        return 0;
    std::wstring name = Upper(wc->lpszClassName);
    if (g_classes.count(name))
        return 0; // ERROR_CLASS_ALREADY_EXISTS
    g_classes[name] = RegisteredClass{wc->lpfnWndProc, wc->hbrBackground, wc->style};
    return ATOM(0xC000 + g_classes.size());
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE)
{
    return className && g_classes.erase(Upper(className)) ? TRUE : FALSE;
}

static WndKind KindOf(const std::wstring& cls)
{
    std::wstring u = Upper(cls);
    if (u == L"EDIT") return WndKind::Edit;
    if (u == L"STATIC") return WndKind::Static;
    if (u == L"BUTTON") return WndKind::Button;
    if (u == L"COMBOBOX") return WndKind::Combo;
    if (u == L"SYSLISTVIEW32") return WndKind::ListView;
    if (u == L"MSCTLS_PROGRESS32") return WndKind::Progress;
    if (u == L"MSCTLS_TRACKBAR32") return WndKind::Slider;
    if (u == L"SYSDATETIMEPICK32") return WndKind::DateTime;
    if (u == L"#32770" || u == L"DIALOG") return WndKind::Dialog;
    return WndKind::Generic;
}

namespace platform::ui {
// Creates the record; the caller binds the object (if any) before WM_CREATE runs.
HWND NewWindow(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w,
               int hgt, HWND parent, UINT id, CWnd* bind)
{
    std::wstring cls = className ? className : L"";
    WndKind kind = KindOf(cls);
    WNDPROC userProc = nullptr;
    HBRUSH brush = nullptr;
    // The built-in classes that want double clicks; the dialog class does not.
    UINT classStyle = (kind == WndKind::Edit || kind == WndKind::Combo || kind == WndKind::ListView) ? CS_DBLCLKS : 0;
    if (kind == WndKind::Generic && !cls.empty()) {
        auto it = g_classes.find(Upper(cls));
        if (it == g_classes.end() && !bind)
            return nullptr; // unknown class
        if (it != g_classes.end()) {
            userProc = it->second.proc;
            brush = it->second.brush;
            classStyle = it->second.style;
        }
    }
    if (parent && !Alive(parent))
        return nullptr;
    HWND h = new HWND__;
    h->kind = kind;
    h->className = cls;
    h->userProc = userProc;
    h->classStyle = classStyle;
    h->classBrush = brush;
    h->style = style;
    h->exStyle = exStyle;
    h->id = (style & WS_CHILD) ? id : 0;
    h->parent = parent;
    h->text = windowName ? windowName : L"";
    h->geom = QRect(x, y, std::max(0, w), std::max(0, hgt));
    h->enabled = !(style & WS_DISABLED);
    h->wnd = bind;
    if (bind)
        bind->m_hWnd = h;
    h->order = ++g_windowOrder;
    WindowsChanged();
    g_windows.push_back(h);
    g_live.Insert(h);
    if (parent && (style & WS_CHILD))
        parent->children.push_back(h);
    else
        g_zorder.push_back(h); // a new top-level window lies on top
    CreateWidget(h);
    if (!(style & WS_CHILD))
        Restack(g_zorder);
    if (kind == WndKind::Button)
        h->check = 0;
    return h;
}
} // namespace platform::ui

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w,
                    int hgt, HWND parent, HMENU menu, HINSTANCE, void* param)
{
    HWND h = NewWindow(exStyle, className, windowName, style, x, y, w, hgt, parent,
                       UINT(uintptr_t(menu)), nullptr);
    if (!h)
        return nullptr;
    if (Send(h, WM_CREATE, 0, LPARAM(param)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        h->style &= ~WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return h;
}

BOOL DestroyWindow(HWND h)
{
    if (!Alive(h) || h->destroying)
        return FALSE;
    h->destroying = true;
    if (h->visible && !(h->style & WS_CHILD))
        ShowWindow(h, SW_HIDE);
    if (g_focus && (g_focus == h || IsChild(h, g_focus)))
        g_focus = nullptr;
    Send(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = h->children;
    for (HWND c : kids)
        if (Alive(c)) {
            c->style &= ~WS_CHILD; // the parent's widget goes with it
            c->parent = nullptr;
            DestroyWindow(c);
        }
    if (h->parent) {
        auto& sib = h->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    }
    bool main = IsMainWindow(h);
    CWnd* wnd = h->wnd;
    CWnd* wrapper = h->wrapper;
    OnWindowDestroyed(h);
    if (h->widget) {
        QWidget* w = h->widget;
        h->widget = nullptr;
        w->hide();
        delete w;
    }
    if (wnd) {
        wnd->m_hWnd = nullptr;
        wnd->PostNcDestroy();
    }
    if (wrapper) {
        wrapper->m_hWnd = nullptr;
        delete wrapper;
    }
    delete h;
    if (main)
        PostQuitMessage(0);
    return TRUE;
}

BOOL IsWindow(HWND h) { return Alive(h) ? TRUE : FALSE; }

BOOL InSendMessage() { return !g_sentStack.empty() && g_sentStack.back() ? TRUE : FALSE; }

// ---- messages ---------------------------------------------------------------------------

LRESULT SendMessage(HWND h, UINT msg, WPARAM w, LPARAM l) { return Send(h, msg, w, l); }

BOOL PostMessage(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (h && !Alive(h))
        return FALSE;
    if (!h) {
        if (msg == WM_QUIT)
            PostQuitMessage(int(w));
        return TRUE;
    }
    g_posted.push_back(Posted{h, msg, w, l});
    WakePump();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_quit = true;
    g_quitCode = exitCode;
    WakePump();
}

UINT RegisterWindowMessage(LPCWSTR name)
{
    // The same number as other processes compute for the name (platform/ipc).
    return platform::RegisteredMessageNumber(name);
}

// ---- focus, capture, activation --------------------------------------------------------

HWND SetFocus(HWND h)
{
    if (h && !Alive(h))
        return nullptr;
    HWND old = g_focus;
    if (h == old)
        return old;
    if (h) {
        HWND top = h->topLevel();
        if (top != g_active && top->visible && !top->destroying) {
            // Focusing a window of another top-level window activates that one.
            g_focus = h;
            Activate(top);
            if (g_focus != h)
                return old;
            g_focus = old;
        }
    }
    g_focus = h;
    if (old && Alive(old))
        Send(old, WM_KILLFOCUS, WPARAM(h), 0);
    if (g_focus != h)
        return old; // changed by the kill-focus handler
    if (h && Alive(h))
        Send(h, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus() { return g_focus; }

HWND SetCapture(HWND h)
{
    HWND old = g_capture;
    g_capture = Alive(h) ? h : nullptr;
    return old;
}
BOOL ReleaseCapture()
{
    g_capture = nullptr;
    return TRUE;
}
HWND GetCapture() { return g_capture; }

HWND SetActiveWindow(HWND h)
{
    HWND old = g_active;
    if (h && Alive(h))
        Activate(h->topLevel());
    return old;
}
HWND GetActiveWindow() { return g_active; }
BOOL SetForegroundWindow(HWND h)
{
    if (!Alive(h))
        return FALSE;
    SetActiveWindow(h);
    ForegroundDeviceScreen();
    return TRUE;
}
HWND GetForegroundWindow() { return g_active; }
BOOL BringWindowToTop(HWND h)
{
    if (!Alive(h))
        return FALSE;
    if (h->widget && (h->style & WS_CHILD))
        h->widget->raise();
    if (!(h->style & WS_CHILD)) {
        BringToTop(h);
        if (h->visible)
            Activate(h);
    }
    return TRUE;
}

BOOL IsChild(HWND parent, HWND h)
{
    if (!Alive(parent) || !Alive(h))
        return FALSE;
    for (HWND p = (h->style & WS_CHILD) ? h->parent : nullptr; p; p = (p->style & WS_CHILD) ? p->parent : nullptr)
        if (p == parent)
            return TRUE;
    return FALSE;
}

// ---- showing, moving -------------------------------------------------------------------

BOOL ShowWindow(HWND h, int cmd)
{
    if (!Alive(h))
        return FALSE;
    bool was = h->visible;
    bool show = cmd != SW_HIDE && cmd != SW_MINIMIZE;
    if (show == was) {
        if (show && !(h->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE)
            Activate(h);
        return was ? TRUE : FALSE;
    }
    Send(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!Alive(h))
        return was;
    // A top-level window that goes from the display leaves it at once, so that a box that
    // has closed is not seen while its caller works on.
    const bool leavesDisplay = !show && !(h->style & WS_CHILD) && UncoveredOnDisplay(h);
    h->visible = show;
    WindowsChanged();
    if (!(h->style & WS_CHILD)) {
        if (show)
            TopLevelShown(h);
        else
            TopLevelHidden(h, ShowingsUnder(h));
    }
    if (show) {
        VisibilityChanged();
        h->style |= WS_VISIBLE;
    } else {
        h->style &= ~WS_VISIBLE;
    }
    if (h->widget) {
        if (show)
            h->widget->show();
        else
            h->widget->hide();
    }
    if (show && !(h->style & WS_CHILD))
        ShowDeviceScreen();
    if (show) {
        InvalidateRect(h, nullptr, TRUE);
        if (!(h->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(h->exStyle & WS_EX_NOACTIVATE))
            Activate(h);
    } else {
        if (g_focus && (h->style & WS_CHILD) && (g_focus == h || IsChild(h, g_focus)))
            SetFocus(h->parent);
        if (!(h->style & WS_CHILD) && g_active == h)
            ActivateOther(h);
        if (h->parent)
            InvalidateRect(h->parent, nullptr, TRUE);
        if (leavesDisplay)
            SyncDisplay();
    }
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND h) { return Alive(h) && ReallyVisible(h) ? TRUE : FALSE; }
BOOL IsWindowEnabled(HWND h) { return Alive(h) && h->enabled ? TRUE : FALSE; }

BOOL EnableWindow(HWND h, BOOL enable)
{
    if (!Alive(h))
        return FALSE;
    bool wasDisabled = !h->enabled;
    if (bool(enable) == h->enabled)
        return wasDisabled;
    h->enabled = enable != FALSE;
    if (enable)
        h->style &= ~WS_DISABLED;
    else
        h->style |= WS_DISABLED;
    // A top-level window keeps its look when disabled (the layer drops its input); a control
    // shows its state.
    if (h->widget && (h->style & WS_CHILD))
        h->widget->setEnabled(h->enabled);
    if (!enable && g_capture && (g_capture == h || IsChild(h, g_capture)))
        g_capture = nullptr; // WM_CANCELMODE's default: the capture ends
    if (!enable && g_focus && (g_focus == h || IsChild(h, g_focus)))
        SetFocus(nullptr);
    Send(h, WM_ENABLE, enable, 0);
    if (h->style & WS_CHILD)
        InvalidateRect(h, nullptr, TRUE); // a control shows its state; a screen under a box is not redrawn
    return wasDisabled;
}

BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint)
{
    if (!Alive(h))
        return FALSE;
    QRect old = h->geom;
    h->geom = QRect(x, y, std::max(0, w), std::max(0, hgt));
    SyncGeometry(h);
    if (old.size() != h->geom.size())
        Send(h, WM_SIZE, 0, MAKELPARAM(h->geom.width(), h->geom.height()));
    if (repaint) {
        InvalidateRect(h, nullptr, TRUE);
        if (h->parent && (h->style & WS_CHILD))
            InvalidateRect(h->parent, nullptr, TRUE);
    }
    return TRUE;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    if (!Alive(h))
        return FALSE;
    QRect g = h->geom;
    if (flags & SWP_NOMOVE) {
        x = g.x();
        y = g.y();
    }
    if (flags & SWP_NOSIZE) {
        cx = g.width();
        cy = g.height();
    }
    MoveWindow(h, x, y, cx, cy, !(flags & SWP_NOREDRAW));
    if (!(flags & SWP_NOZORDER)) {
        if (h->style & WS_CHILD) {
            if (h->widget) {
                if (after == HWND_BOTTOM)
                    h->widget->lower();
                else
                    h->widget->raise();
            }
        } else if (after == HWND_BOTTOM) {
            std::erase(g_zorder, h);
            g_zorder.insert(g_zorder.begin(), h);
            Restack(g_zorder);
        } else {
            BringToTop(h);
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    return TRUE;
}

BOOL GetWindowRect(HWND h, LPRECT r)
{
    if (!Alive(h) || !r)
        return FALSE;
    QPoint p = h->geom.topLeft();
    for (HWND q = (h->style & WS_CHILD) ? h->parent : nullptr; q; q = (q->style & WS_CHILD) ? q->parent : nullptr)
        p += q->geom.topLeft();
    r->left = p.x();
    r->top = p.y();
    r->right = p.x() + h->geom.width();
    r->bottom = p.y() + h->geom.height();
    return TRUE;
}

BOOL GetClientRect(HWND h, LPRECT r)
{
    if (!Alive(h) || !r)
        return FALSE;
    r->left = r->top = 0;
    r->right = h->geom.width();
    r->bottom = h->geom.height();
    return TRUE;
}

HWND GetParent(HWND h) { return Alive(h) ? h->parent : nullptr; }

HWND GetWindow(HWND h, UINT cmd)
{
    if (!Alive(h))
        return nullptr;
    if (cmd == GW_CHILD)
        return h->children.empty() ? nullptr : h->children.front();
    if (cmd == GW_OWNER)
        return (h->style & WS_CHILD) ? nullptr : h->parent;
    if (!h->parent || !(h->style & WS_CHILD))
        return nullptr;
    const auto& sib = h->parent->children;
    switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        // A walk over the children asks for the neighbour of the one it got last: the place
        // kept from that step is checked before the list is searched.
        size_t i = h->parent->childHint;
        if (i >= sib.size() || sib[i] != h)
            i = size_t(std::find(sib.begin(), sib.end(), h) - sib.begin());
        if (i == sib.size())
            return nullptr;
        const size_t next = cmd == GW_HWNDNEXT ? i + 1 : i - 1; // i - 1 wraps past the first
        if (next >= sib.size())
            return nullptr;
        h->parent->childHint = next;
        return sib[next];
    }
    default: return nullptr;
    }
}

HWND GetDlgItem(HWND h, int id)
{
    if (!Alive(h))
        return nullptr;
    for (HWND c : h->children)
        if (int(c->id) == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND h) { return Alive(h) ? int(h->id) : 0; }

HWND FindWindow(LPCWSTR className, LPCWSTR windowName)
{
    for (HWND h : g_windows) {
        if (h->style & WS_CHILD)
            continue;
        if (className && Upper(className) != Upper(h->className))
            continue;
        if (windowName && h->text != windowName)
            continue;
        return h;
    }
    return nullptr;
}

BOOL SetWindowText(HWND h, LPCWSTR text)
{
    if (!Alive(h))
        return FALSE;
    return Send(h, WM_SETTEXT, 0, LPARAM(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowText(HWND h, LPWSTR buf, int max)
{
    if (!Alive(h) || !buf || max <= 0)
        return 0;
    return int(Send(h, WM_GETTEXT, WPARAM(max), LPARAM(buf)));
}

int GetWindowTextLength(HWND h) { return Alive(h) ? int(Send(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

LONG_PTR GetWindowLong(HWND h, int index)
{
    if (!Alive(h))
        return 0;
    switch (index) {
    case GWL_STYLE: return LONG_PTR(h->style);
    case GWL_EXSTYLE: return LONG_PTR(h->exStyle);
    case GWL_ID: return LONG_PTR(h->id);
    case GWL_USERDATA: return h->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value)
{
    if (!Alive(h))
        return 0;
    LONG_PTR old = GetWindowLong(h, index);
    if (index == GWL_STYLE || index == GWL_ID)
        WindowsChanged();
    switch (index) {
    case GWL_STYLE: {
        bool vis = (DWORD(value) & WS_VISIBLE) != 0;
        h->style = (DWORD(value) & ~WS_VISIBLE) | (h->style & WS_VISIBLE);
        VisibilityChanged(); // a window made a child or top-level one
        if (vis != h->visible)
            ShowWindow(h, vis ? SW_SHOWNA : SW_HIDE);
        if (h->widget && h->kind == WndKind::Edit)
            ApplyFont(h); // style-dependent look (read-only, alignment)
        break;
    }
    case GWL_EXSTYLE: h->exStyle = DWORD(value); break;
    case GWL_ID: h->id = UINT(value); break;
    case GWL_USERDATA: h->userData = value; break;
    default: break;
    }
    return old;
}

// ---- painting ---------------------------------------------------------------------------

BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase)
{
    if (!Alive(h))
        return FALSE;
    QRect all(0, 0, h->geom.width(), h->geom.height());
    QRect add = r ? QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)) & all : all;
    if (add.isEmpty() && !all.isEmpty())
        return TRUE;
    h->invalid = h->invalid.isNull() ? add : (h->invalid | add);
    h->needPaint = true;
    if (!h->inPaintQueue) {
        h->inPaintQueue = true;
        g_paintQueue.push_back(h);
    }
    if (erase)
        h->erase = true;
    if (h->widget && h->kind != WndKind::Generic && h->kind != WndKind::Dialog)
        h->widget->update();
    WakePump();
    return TRUE;
}

BOOL ValidateRect(HWND h, LPCRECT r)
{
    if (!Alive(h))
        return FALSE;
    if (!r) {
        h->invalid = QRect();
        h->needPaint = false;
        h->erase = false;
    } else {
        QRect v(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1));
        if (v.contains(h->invalid)) {
            h->invalid = QRect();
            h->needPaint = false;
            h->erase = false;
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND h)
{
    if (!Alive(h))
        return FALSE;
    if (!ReallyVisible(h))
        return TRUE;
    // The window and the windows inside it that wait for a paint, each once, in creation
    // order (as the pump sends them); then all of it onto the display, though the caller
    // may not come back to the message loop for a long time.
    std::vector<HWND> waiting;
    for (HWND w : g_paintQueue)
        if (w->needPaint && !w->destroying && (w == h || IsChild(h, w)))
            waiting.push_back(w);
    std::sort(waiting.begin(), waiting.end(), [](HWND a, HWND b) { return a->order < b->order; });
    for (HWND w : waiting)
        if (Alive(w) && w->needPaint && ReallyVisible(w))
            Paint(w, Send);
    SyncDisplay();
    return TRUE;
}

// ---- timers -----------------------------------------------------------------------------

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (h && !Alive(h))
        return 0;
    if (!h)
        id = g_nextTimerId++;
    int64_t due = NowMs() + elapse;
    for (auto& t : g_timers)
        if (t.h == h && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            ArmTimerWake();
            return id ? id : 1;
        }
    g_timers.push_back(Timer{h, id, elapse, proc, due, 0});
    ArmTimerWake();
    return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT_PTR id)
{
    auto n = g_timers.size();
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [h, id](const Timer& t) { return t.h == h && t.id == id; }),
                   g_timers.end());
    ArmTimerWake();
    return n != g_timers.size() ? TRUE : FALSE;
}

// ---- input ------------------------------------------------------------------------------

void keybd_event(BYTE vk, BYTE, DWORD flags, uintptr_t)
{
    InputItem in;
    in.vk = vk;
    in.down = !(flags & KEYEVENTF_KEYUP);
    g_input.push_back(in);
    WakePump();
}

short GetKeyState(int vk)
{
    bool down = false;
    if (vk == VK_SHIFT || vk == 0xA0 || vk == 0xA1)
        down = g_shift;
    else if (vk == VK_CONTROL || vk == 0xA2 || vk == 0xA3)
        down = g_ctrl;
    else if (vk == VK_MENU || vk == 0xA4 || vk == 0xA5)
        down = g_alt;
    else if (vk == VK_CAPITAL)
        return g_caps ? 1 : 0;
    return down ? short(0x8000) : 0;
}
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

short VkKeyScan(WCHAR ch)
{
    // The main block's keys before the numeric pad's, unshifted before shifted.
    for (bool shift : {false, true})
        for (UINT vk = 1; vk < 256; ++vk)
            if ((vk < 0x60 || vk > 0x6F) && UsKeyChar(vk, shift, false) == ch)
                return short(vk | (shift ? 0x100 : 0));
    return -1;
}

// ---- pump -------------------------------------------------------------------------------

namespace platform {

void PumpMessages()
{
    unsigned serial = ++g_pumpSerial;
    ++g_pumpDepth;
    struct Depth {
        ~Depth() { --g_pumpDepth; }
    } depth;
    for (int guard = 0; guard < 1000000; ++guard) {
        // Qt's own posted work (above all the widgets' repaints) runs when the layer has no
        // message, input or WM_PAINT waiting, as a paint comes after them: the controls one
        // message handler after another changes are drawn once, in their final state. Queued
        // calls are not held back.
        if (QCoreApplication::instance()) {
            const bool busy = LayerBusy();
            if (!busy)
                SyncEditsToQt(); // before the repaints: edits are drawn in their last state
            QCoreApplication::sendPostedEvents(nullptr, busy ? int(QEvent::MetaCall) : 0);
        }
        if (g_quit)
            return;
        if (!DispatchOne(serial)) {
            if (QCoreApplication::instance()) {
                SyncEditsToQt();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            if (g_quit || !DispatchOne(serial)) {
                // Qt's own handlers (a request from another process) may have moved the focus.
                if (QCoreApplication::instance())
                    SyncEditsToQt();
                return;
            }
        }
    }
}

BOOL QuitPosted() { return g_quit ? TRUE : FALSE; }
int QuitCode() { return g_quitCode; }
void ResetQuit()
{
    g_quit = false;
    g_quitCode = 0;
}

int RunMessageLoop()
{
    while (!g_quit) {
        PumpMessages();
        if (g_quit)
            break;
        ArmTimerWake();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return g_quitCode;
}

void FreezeTimerClock(BOOL freeze)
{
    if (freeze && !g_clockFrozen)
        g_frozenAt = NowMs() - g_clockOffset;
    g_clockFrozen = freeze != FALSE;
    ArmTimerWake();
}

void AdvanceTimerClock(DWORD milliseconds)
{
    g_clockOffset += milliseconds;
    ArmTimerWake();
}

void SetRawKeyHook(RawKeyHook hook) { g_rawKeyHook = std::move(hook); }

unsigned long long WindowsChangeCount() { return g_windowsChanges; }

void* WidgetOf(HWND h)
{
    if (!Alive(h))
        return nullptr;
    ApplyEditText(h); // the widget as the program left it
    ApplyEditFocus();
    return static_cast<void*>(h->widget.data());
}

} // namespace platform

// Runs a modal loop until the dialog ends (used by DoModal and message boxes).
namespace platform::ui {
void RunModalLoop(HWND h)
{
    ++g_modalDepth;
    struct Depth {
        ~Depth() { --g_modalDepth; }
    } depth;
    while (Alive(h) && !h->modalEnded && !g_quit) {
        PumpMessages();
        if (!Alive(h) || h->modalEnded || g_quit)
            break;
        ArmTimerWake();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
} // namespace platform::ui
