// Input goes to what the display showed when it was made. Qt hands a tap to the widget under
// it when its loop next reads input, which after blocking work may be a box that opened
// since, or the box a status window lay over. The layer therefore keeps, for each top-level
// window, when the X server had its image, and for the windows that have gone, when they
// lay there; the times are read from the X server's clock, the clock of the input events'
// own times, just after the device screen's image has gone to the display. Off X there is
// no such clock and every input is taken as before.
//
// A screen (a top-level window that fills the display) that the handling of an input brought
// up, before any other window came up, takes the keys made after that input even before its
// image reached the display: the user types on into the screen that the tap opened. Taps go
// by the image they were made on, and boxes and status windows take only what was made on
// them.
#include "ServerTime.h"
#include "WndInternal.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>

namespace {

// A test setting: WDL_TEST_SERVER_CLOCK_SPEED=n makes every X server time that the layer reads
// or gets with an input count n times as fast from the first one on, as if the server's clock
// ran so, so that a test sees a display left on for weeks through the real input path.
uint32_t AsSeen(uint32_t t)
{
    static const int64_t speed = [] {
        const char* v = std::getenv("WDL_TEST_SERVER_CLOCK_SPEED");
        return v ? std::max<int64_t>(1, std::atoll(v)) : 1;
    }();
    static const uint32_t base = t;
    return speed == 1 ? t : uint32_t(base + uint64_t(int64_t(int32_t(t - base)) * speed));
}

// The X server's time: the time of a property change on a window of a connection of the
// layer's own (Qt reads the events of its connection on a thread of its own, so that an
// answer cannot be waited for there).
class ServerClock {
public:
    ~ServerClock()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    // The server's time now.
    bool Read(uint32_t& now) { return Open() && Change(m_c, m_ownSelection) && Notified(now); }
    // The server's time once it has carried out every request that Qt's connection sent so
    // far (the change is made through that connection, after them).
    bool ReadAfterQt(uint32_t& now)
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
        return Open() && qt && Change(qt, m_qtSelection) && Notified(now);
    }
    // Whether input times can be compared with the display's: the clock has been read.
    bool Known() const { return m_read && !m_failed; }
    // Whether there is a clock to read (on X, its connection made).
    bool Open()
    {
        if (m_c || m_failed)
            return m_c && !m_failed;
        m_failed = true;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return false; // not on X
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        // Selections of the layer's own, one for each connection that reads the clock (the
        // answers are also the round trip after which the window is there for Qt's connection).
        m_ownSelection = Atom(c, "_WDL_CLOCK_OWN");
        m_qtSelection = Atom(c, "_WDL_CLOCK_QT");
        m_c = c;
        m_failed = false;
        return true;
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return atom;
    }
    // An empty append to a property of the own window: the server answers the own
    // connection with a notification that carries its time. The server keeps that time
    // only as fresh as its last look at its clock; taking a selection makes it look.
    bool Change(xcb_connection_t* through, xcb_atom_t selection)
    {
        xcb_set_selection_owner(through, m_window, selection, XCB_CURRENT_TIME);
        xcb_change_property(through, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        return xcb_flush(through) > 0;
    }
    bool Notified(uint32_t& now)
    {
        // The notification comes at once; a change that the server refused on Qt's
        // connection gives none, and the wait ends after a while.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!xcb_connection_has_error(m_c)) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_c);
            if (!e) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
                if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0)
                    break;
                continue;
            }
            const uint8_t type = e->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY)
                now = AsSeen(reinterpret_cast<xcb_property_notify_event_t*>(e)->time);
            std::free(e);
            if (type == XCB_PROPERTY_NOTIFY) {
                m_read = true;
                return true;
            }
            if (type == 0)
                break; // the change was refused: no notification will come
        }
        m_failed = true; // the connection broke, or the server refused the change
        return false;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_ownSelection = XCB_ATOM_NONE, m_qtSelection = XCB_ATOM_NONE;
    bool m_failed = false, m_read = false;
};

ServerClock g_clock;
platform::ui::ServerTimeLine g_line;

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A top-level window that lay on the display and has gone: where, from when until when, and
// the windows (their showings) it lay over. `leaving`: the image without it is on its way.
struct Gone {
    QRect where;
    uint64_t showing = 0;
    std::vector<uint64_t> over;
    uint64_t from = 0, until = 0;
    bool leaving = false, untilKnown = false;
};
std::deque<Gone> g_gone;
// Enough for the windows that come and go while input waits to be read.
constexpr size_t kGoneKept = 64;

// Shown top-level windows not yet on the display (the showing each was shown with), and
// those whose image is on its way to it.
std::vector<std::pair<HWND, uint64_t>> g_comingUp, g_goingUp;
uint64_t g_showings = 0;

// The time of the last user input taken off the queue, until a top-level window comes up.
uint32_t g_lastInput = 0;
bool g_lastInputPending = false;

void Forget()
{
    g_comingUp.clear();
    g_goingUp.clear();
    g_gone.clear();
}

// The server's time now, widened; false when its connection broke (nothing more is compared).
bool ReadNow(uint64_t* now = nullptr)
{
    uint32_t t = 0;
    if (!g_clock.Read(t)) {
        Forget();
        return false;
    }
    const uint64_t wide = g_line.Read(t, SteadyMs());
    if (now)
        *now = wide;
    return true;
}

bool FillsDisplay(HWND h)
{
    return !h->modal && h->geom.contains(QRect(0, 0, platform::ui::kDeviceWidth, platform::ui::kDeviceHeight));
}

} // namespace

namespace platform::ui {

void TopLevelShown(HWND h)
{
    if (!g_clock.Open())
        return; // nothing is kept where no input time can be compared
    // The first window that comes up after an input was brought up by it.
    h->openedBy = 0;
    if (g_lastInputPending) {
        g_lastInputPending = false;
        if (ReadNow())
            h->openedBy = g_line.Widen(g_lastInput);
    }
    // Hidden and shown again before the display took either: it never left the display.
    auto back = std::find_if(g_gone.begin(), g_gone.end(),
                             [h](const Gone& g) { return g.showing == h->showing && !g.leaving; });
    if (h->showing && back != g_gone.end()) {
        g_gone.erase(back);
        return;
    }
    h->showing = ++g_showings;
    h->shownKnown = false;
    g_comingUp.emplace_back(h, h->showing);
}

void TopLevelHidden(HWND h, std::vector<uint64_t> over)
{
    if (!h->showing)
        return; // shown while nothing was kept
    if (!h->shownKnown) { // it never reached the display
        std::erase_if(g_comingUp, [h](const auto& c) { return c.first == h; });
        std::erase_if(g_goingUp, [h](const auto& c) { return c.first == h; });
        return;
    }
    g_gone.push_back(Gone{h->geom, h->showing, std::move(over), h->shownAt});
    if (g_gone.size() > kGoneKept)
        g_gone.pop_front();
}

void UserInputTaken(quint64 time)
{
    if (!time)
        return; // the program's own input
    g_lastInput = AsSeen(uint32_t(time));
    g_lastInputPending = true;
}

void BeforeScreenToDisplay()
{
    QWidget* screen = DeviceScreen();
    QWindow* window = screen ? screen->windowHandle() : nullptr;
    if (!window || !window->isExposed())
        return;
    g_goingUp.insert(g_goingUp.end(), g_comingUp.begin(), g_comingUp.end());
    g_comingUp.clear();
    for (Gone& g : g_gone)
        g.leaving = true;
}

void AfterScreenToDisplay()
{
    if (g_goingUp.empty() && std::none_of(g_gone.begin(), g_gone.end(), [](const Gone& g) { return g.leaving && !g.untilKnown; }))
        return;
    uint32_t t = 0;
    if (!g_clock.ReadAfterQt(t)) { // the display's connection broke: nothing more is compared
        Forget();
        return;
    }
    const uint64_t now = g_line.Read(t, SteadyMs());
    for (auto [h, showing] : g_goingUp)
        if (Alive(h) && h->showing == showing && h->visible) {
            h->shownAt = now;
            h->shownKnown = true;
        }
    g_goingUp.clear();
    for (Gone& g : g_gone)
        if (g.leaving && !g.untilKnown) {
            g.until = now;
            g.untilKnown = true;
        }
}

bool MadeOnDisplay(HWND h, const QRect& where, quint64 time, bool key)
{
    if (!time || !g_clock.Known())
        return true; // input without a time (the program's own, a test's) is taken as now
    HWND top = h->topLevel();
    if (!top->showing)
        return true; // shown before it was a top-level window: nothing is known of it
    if (!ReadNow())
        return true;
    const uint64_t t = g_line.Widen(AsSeen(uint32_t(time)));
    const bool typedOn = key && top->openedBy && t >= top->openedBy && FillsDisplay(top);
    if (!typedOn && (!top->shownKnown || t < top->shownAt))
        return false; // made before the window was on the display
    for (const Gone& g : g_gone)
        if (t >= g.from && (!g.untilKnown || t < g.until) && g.where.intersects(where) &&
            std::find(g.over.begin(), g.over.end(), top->showing) != g.over.end())
            return false; // made on a window that lay over it then
    return true;
}

QRect OnDeviceScreen(HWND h)
{
    QWidget* screen = DeviceScreen();
    if (h->widget && screen && screen->isAncestorOf(h->widget))
        return QRect(h->widget->mapTo(screen, QPoint(0, 0)), h->widget->size());
    return h->topLevel()->geom;
}

} // namespace platform::ui
