// The device screen: one 240 x 320 Qt window that hosts every top-level window of the
// layer, as the handheld's display hosts its windows. Screens, boxes and the status window
// are child widgets of it at their own coordinates, stacked in the layer's z-order.
#include "WndInternal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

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
} // namespace platform
