// The device screen: one 240 x 320 Qt window that hosts every top-level window of the
// layer, as the handheld's display hosts its windows. Screens, boxes and the status window
// are child widgets of it at their own coordinates, stacked in the layer's z-order.
#include "WndInternal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace {

class ScreenWindow : public QWidget {
public:
    ScreenWindow()
    {
        setWindowTitle(QStringLiteral("WDL_CE"));
        setFixedSize(platform::ui::kDeviceWidth, platform::ui::kDeviceHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool event(QEvent* e) override
    {
        // Qt puts what is out of date on the display as it takes an update request.
        if (e->type() != QEvent::UpdateRequest)
            return QWidget::event(e);
        platform::ui::BeforeScreenToDisplay();
        const bool done = QWidget::event(e);
        platform::ui::AfterScreenToDisplay();
        return done;
    }
    void paintEvent(QPaintEvent*) override
    {
        // The display where no window lies.
        QPainter(this).fillRect(rect(), Qt::black);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // Closing the window (a window manager's close button) ends the program as its own
        // end does: WM_CLOSE to the main window. Inside a modal box it is refused, so that no
        // box returns an answer the user never gave.
        e->ignore();
        if (!platform::ui::InModalLoop())
            platform::ui::CloseMainWindow();
    }
};

// The display's exposure of the screen, which Qt answers with the screen's whole image: the
// exposure is handed on from here, so that the times are taken around Qt's answer.
class ExposeStamp : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Expose || !static_cast<QWindow*>(o)->isExposed())
            return false;
        platform::ui::BeforeScreenToDisplay();
        o->event(e);
        platform::ui::AfterScreenToDisplay();
        return true;
    }
};

QWidget* g_screen = nullptr;
bool g_releasing = false;

// Runs in QApplication's destructor before it takes the widgets' windows down.
void ReleaseDeviceScreen()
{
    g_releasing = true; // no new screen while the old one goes
    platform::ui::ReleaseAllWindows();
    delete g_screen;
    g_screen = nullptr;
    g_releasing = false;
}

bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// The wait of AfterShownOnDisplay: a step that looks whether the display shows the device
// screen (run by a 0 ms timer, so after every paint the layer has waiting), the display's
// exposure of the screen that runs the step again, and the deadline.
struct DisplayWait {
    HWND h = nullptr;
    std::function<void()> then;
    UINT_PTR step = 0, deadline = 0;
    QPointer<QWindow> watched;
    QObject* watch = nullptr;
};
DisplayWait g_wait;

void WaitStep(HWND, UINT, UINT_PTR, DWORD);

class ExposeWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Qt paints the screen and hands it to the display while it takes this exposure.
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed() && !g_wait.step)
            g_wait.step = SetTimer(nullptr, 0, 0, WaitStep);
        return false;
    }
};

void EndWait()
{
    if (g_wait.step)
        KillTimer(nullptr, g_wait.step);
    if (g_wait.deadline)
        KillTimer(nullptr, g_wait.deadline);
    if (g_wait.watched && g_wait.watch)
        g_wait.watched->removeEventFilter(g_wait.watch);
    delete g_wait.watch;
    g_wait = DisplayWait{};
}

void RunThen()
{
    std::function<void()> then = std::move(g_wait.then);
    EndWait();
    if (then)
        then();
}

void WaitStep(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, g_wait.step);
    g_wait.step = 0;
    QWidget* screen = g_screen;
    QWindow* window = screen && screen->isVisible() ? screen->windowHandle() : nullptr;
    if (!platform::ui::Alive(g_wait.h) || !window)
        return RunThen(); // nothing on the display to wait for
    if (window->isExposed()) {
        platform::ui::SyncDisplay(); // what is out of date on the display first
        return RunThen();
    }
    if (!g_wait.watch) {
        g_wait.watch = new ExposeWatch;
        g_wait.watched = window;
        window->installEventFilter(g_wait.watch);
    }
}

void WaitDeadline(HWND, UINT, UINT_PTR, DWORD) { RunThen(); }

} // namespace

namespace platform::ui {

QWidget* DeviceScreen()
{
    if (!g_screen && qApp && !g_releasing) {
        g_screen = new ScreenWindow;
        qAddPostRoutine(ReleaseDeviceScreen);
    }
    return g_screen;
}

void ShowDeviceScreen()
{
    QWidget* s = DeviceScreen();
    if (!s || s->isVisible())
        return;
    s->show();
    if (QWindow* w = s->windowHandle(); w && !w->findChild<ExposeStamp*>())
        w->installEventFilter(new ExposeStamp(w));
    if (!Offscreen()) {
        s->raise();
        s->activateWindow();
    }
}

void ForegroundDeviceScreen()
{
    QWidget* s = DeviceScreen();
    if (!s || !s->isVisible() || Offscreen())
        return;
    s->raise();
    s->activateWindow();
}

void Restack(const std::vector<HWND>& bottomToTop)
{
    for (HWND h : bottomToTop)
        if (h->widget)
            h->widget->raise();
}

} // namespace platform::ui

namespace platform {
void* DeviceScreenWidget()
{
    ui::SyncEditsToQt(); // the screen as the program left it
    return ui::DeviceScreen();
}

void AfterShownOnDisplay(HWND h, std::function<void()> then, DWORD maxWaitMs)
{
    EndWait();
    if (!then)
        return;
    g_wait.h = h;
    g_wait.then = std::move(then);
    g_wait.step = SetTimer(nullptr, 0, 0, WaitStep);
    g_wait.deadline = SetTimer(nullptr, 0, maxWaitMs, WaitDeadline);
}
} // namespace platform
