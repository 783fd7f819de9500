/*
 * Drives the settings screens with synthetic input and reads back the files they leave. Open makes
 * a screen active; Control and TapControl look ids up in whichever dialog is active. Each input
 * helper pumps messages before returning, so results can be checked at once.
 */
#include "SetupTest.h"

#include "PdfText.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void Mouse(QWidget* w, QEvent::Type type, QPointF p)
{
    // Qt's buttons state excludes the button just released, so a release carries NoButton there.
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    platform::PumpMessages();
}

} // namespace

void SetupApp::SetUp()
{
    NavApp::SetUp();
    Start();
}

void SetupApp::Open(int slot, int mode)
{
    CVellBaseDlg* screen = theApp.Screen(slot);
    ASSERT_NE(screen, nullptr);
    // A negative mode leaves m_nMode as it was; otherwise it is set before the switch.
    if (mode >= 0)
        screen->m_nMode = mode;
    theApp.SwitchToDialog(screen, FALSE);
    platform::PumpMessages();
    ASSERT_EQ(theApp.GetActiveDlg(), screen);
}

CWnd* SetupApp::Control(int id)
{
    CWnd* w = theApp.GetActiveDlg()->GetDlgItem(id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void SetupApp::TapControl(int id)
{
    CWnd* c = Control(id);
    ASSERT_NE(c, nullptr);
    auto* w = static_cast<QWidget*>(platform::WidgetOf(c->m_hWnd));
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    Mouse(w, QEvent::MouseButtonPress, p);
    Mouse(w, QEvent::MouseButtonRelease, p);
}

void SetupApp::DeviceKey(UINT vk)
{
    keybd_event(BYTE(vk), 0, 0, 0);
    keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
    platform::PumpMessages();
}

std::string SetupApp::DeviceFileText(const std::string& rel)
{
    std::ifstream in(dev.path(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without the leading :: the name would find this member and recurse.
std::string SetupApp::PdfText(const std::string& rel) { return ::PdfText(dev.path(rel)); }
