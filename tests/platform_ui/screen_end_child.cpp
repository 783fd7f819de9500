// A program that ends with its windows still open: a screen with an edit that has the
// focus, a window the layer wraps, shown on the device screen. When the application object
// goes, no window procedure may run, the objects must forget their windows and the widgets
// must be gone. Exit code 0 when all held; what failed goes to stderr.
#include "afxwin.h"
#include "Wnd.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool g_ending = false;
int g_lateMessages = 0;

class Screen : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (g_ending)
            ++g_lateMessages;
        return CWnd::WindowProc(msg, w, l);
    }
};

Screen g_screen; // outlives the application object, as the program's screens do
CWnd g_edit;

int Fail(const char* what)
{
    std::fprintf(stderr, "screen_end_child: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto app = std::make_unique<QApplication>(argc, argv);
    if (!g_screen.CreateEx(0, L"", L"screen", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr))
        return Fail("no screen");
    if (!g_edit.CreateEx(0, L"EDIT", L"12", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, g_screen.m_hWnd, nullptr))
        return Fail("no edit");
    HWND plain = CreateWindowEx(0, L"STATIC", L"plain", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    if (!plain || !CWnd::FromHandle(plain))
        return Fail("no wrapped window");
    g_edit.SetFocus();
    platform::PumpMessages();
    QPointer<QWidget> screenWidget = static_cast<QWidget*>(platform::DeviceScreenWidget());
    if (!screenWidget || !screenWidget->isVisible())
        return Fail("device screen not shown");

    g_ending = true;
    app.reset();

    if (g_lateMessages)
        return Fail("a window procedure ran while the application object went");
    if (g_screen.m_hWnd || g_edit.m_hWnd)
        return Fail("an object still names its window");
    if (screenWidget)
        return Fail("the device screen was not released");
    if (IsWindow(plain))
        return Fail("a window outlived the application object");
    return 0;
}
