// Putting the device screen on the display while the UI thread does not return to the
// event loop. Qt draws its widgets into the window's backing store and hands that to the
// window system only when its event loop runs (an update request); a handler that works
// for seconds after UpdateWindow would leave the display as it was. The sync here runs
// Qt's own repaint of what is out of date at once and then waits until the X server has
// taken the image, so what the layer and the controls hold is on the display when it
// returns.
#include "WndInternal.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Until the device screen's window is first exposed, Qt draws nothing into it (its widgets
// count as unmapped). A sync that comes before (the status window of the start) waits for
// that expose: the window system's events are taken, user input and timers are left for
// later and the layer's pump does not run meanwhile, so nothing of the program runs inside.
// A window that was exposed once and is not now (minimised) is not waited for, nor one
// whose first wait came to nothing.
bool WaitForFirstExpose(QWidget* screen)
{
    static QPointer<QWidget> exposedOnce, givenUp;
    if (screen->testAttribute(Qt::WA_Mapped)) {
        exposedOnce = screen;
        return true;
    }
    if (exposedOnce == screen || givenUp == screen || !screen->isVisible())
        return false;
    platform::ui::PumpWakesHeld held;
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!screen->testAttribute(Qt::WA_Mapped) && screen->isVisible()) {
        if (Clock::now() > until) {
            givenUp = screen;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
        if (!screen->testAttribute(Qt::WA_Mapped))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (screen->testAttribute(Qt::WA_Mapped))
        exposedOnce = screen;
    return screen->testAttribute(Qt::WA_Mapped);
}

// A round trip to the X server: every request sent before it (the image puts of the
// repaint) has been carried out when the answer comes. Nothing on other platforms.
void WaitForXServer()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool g_syncing = false;

} // namespace

namespace platform::ui {

void SyncDisplay()
{
    QWidget* screen = DeviceScreen();
    if (g_syncing || !screen || !screen->isVisible() || QCoreApplication::closingDown())
        return;
    // Not from inside one of Qt's paints (the backing store is being drawn).
    if (QBackingStore* store = screen->backingStore())
        if (QPaintDevice* device = store->paintDevice(); device && device->paintingActive())
            return;
    g_syncing = true;
    struct Done {
        ~Done() { g_syncing = false; }
    } done;
    SyncEditsToQt(); // the edits' texts and focus as the program left them
    if (!WaitForFirstExpose(screen))
        return;
    // What Qt itself would do on the update request it has posted: repaint every out-of-date
    // part of the screen into the backing store and put those parts on the window.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(screen, &request);
    WaitForXServer();
}

} // namespace platform::ui
