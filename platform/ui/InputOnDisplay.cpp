// Input goes to what the display showed when it was made. Qt hands a tap to the widget under
// it when its loop next reads input, which after blocking work may be a box that opened
// since, or the box a status window lay over. The layer therefore keeps, for each top-level
// window, when it reached the display, and for the windows that have gone, when they lay
// there; the times are read from the X server's clock, the clock of the input events' own
// times, just before the device screen goes to the display. Off X there is no such clock
// and every input is taken as before.
#include "WndInternal.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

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
    bool Read(uint32_t& now)
    {
        if (!Open())
            return false;
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(m_c)) {
            const uint8_t type = e->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY)
                now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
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
        m_c = c;
        m_failed = false;
        return true;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    bool m_failed = false, m_read = false;
};

ServerClock g_clock;

// X times count milliseconds modulo 2^32.
bool Earlier(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

// A top-level window that lay on the display and has gone: where, from when until when, and
// the windows (their showings) it lay over.
struct Gone {
    QRect where;
    uint64_t showing = 0;
    std::vector<uint64_t> over;
    uint32_t from = 0, until = 0;
    bool untilKnown = false;
};
std::deque<Gone> g_gone;
// Enough for the windows that come and go while input waits to be read.
constexpr size_t kGoneKept = 64;

// Shown top-level windows not yet on the display (the showing each was shown with).
std::vector<std::pair<HWND, uint64_t>> g_comingUp;
uint64_t g_showings = 0;

} // namespace

namespace platform::ui {

void TopLevelShown(HWND h)
{
    if (!g_clock.Open())
        return; // nothing is kept where no input time can be compared
    // Hidden and shown again before the display took either: it never left the display.
    auto back = std::find_if(g_gone.begin(), g_gone.end(),
                             [h](const Gone& g) { return g.showing == h->showing && !g.untilKnown; });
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
        return;
    }
    g_gone.push_back(Gone{h->geom, h->showing, std::move(over), h->shownAt});
    if (g_gone.size() > kGoneKept)
        g_gone.pop_front();
}

void BeforeScreenToDisplay()
{
    if (g_comingUp.empty() && (g_gone.empty() || g_gone.back().untilKnown))
        return;
    QWidget* screen = DeviceScreen();
    QWindow* window = screen ? screen->windowHandle() : nullptr;
    uint32_t now = 0;
    if (!window || !window->isExposed())
        return;
    if (!g_clock.Read(now)) { // the display's connection broke: nothing more is compared
        g_comingUp.clear();
        g_gone.clear();
        return;
    }
    for (auto [h, showing] : g_comingUp)
        if (Alive(h) && h->showing == showing && h->visible) {
            h->shownAt = now;
            h->shownKnown = true;
        }
    g_comingUp.clear();
    for (Gone& g : g_gone)
        if (!g.untilKnown) {
            g.until = now;
            g.untilKnown = true;
        }
}

bool MadeOnDisplay(HWND h, const QRect& where, quint64 time)
{
    if (!time || !g_clock.Known())
        return true; // input without a time (the program's own, a test's) is taken as now
    const uint32_t t = uint32_t(time);
    HWND top = h->topLevel();
    if (!top->showing)
        return true; // shown before it was a top-level window: nothing is known of it
    if (!top->shownKnown || Earlier(t, top->shownAt))
        return false; // made before the window was on the display
    for (const Gone& g : g_gone)
        if (!Earlier(t, g.from) && (!g.untilKnown || Earlier(t, g.until)) && g.where.intersects(where) &&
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
