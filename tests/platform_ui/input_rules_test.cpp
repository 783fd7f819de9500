// Win32's input rules through Qt's raw input, and the one device screen that shows every
// top-level window: disabled windows and windows under a modal box get nothing, double
// clicks only for CS_DBLCLKS classes, edits hide their selection without the focus.
#include "Probe.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

namespace {

QWidget* Widget(HWND h) { return static_cast<QWidget*>(platform::WidgetOf(h)); }
QWidget* Screen() { return static_cast<QWidget*>(platform::DeviceScreenWidget()); }

// A Qt mouse event on a window's widget, as the platform delivers the user's stylus.
void Mouse(HWND h, QEvent::Type type, int x, int y)
{
    QWidget* w = Widget(h);
    const QPointF local(x, y);
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Tap(HWND h, int x, int y)
{
    Mouse(h, QEvent::MouseButtonPress, x, y);
    Mouse(h, QEvent::MouseButtonRelease, x, y);
    platform::PumpMessages();
}

std::vector<UINT> Clicks(const void* who)
{
    std::vector<UINT> out;
    for (const Rec& r : ProbeLog())
        if (r.who == who && (r.msg == WM_LBUTTONDOWN || r.msg == WM_LBUTTONUP || r.msg == WM_LBUTTONDBLCLK))
            out.push_back(r.msg);
    return out;
}

class InputRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PumpMessages();
        ProbeLog().clear();
    }
    void TearDown() override
    {
        platform::SetModalHook(nullptr);
        platform::PumpMessages();
        ProbeLog().clear();
    }
};

TEST_F(InputRules, ModalBoxBlocksEveryInputOfItsOwner)
{
    ProbeWnd owner;
    CreateProbe(owner, WS_POPUP | WS_VISIBLE);
    std::vector<UINT> underBox;
    platform::SetModalHook([&](HWND box) {
        // Taps and a key while the box runs: the owner gets none of them.
        Tap(owner.m_hWnd, 20, 300);
        Mouse(owner.m_hWnd, QEvent::MouseButtonPress, 20, 300);
        Mouse(owner.m_hWnd, QEvent::MouseButtonDblClick, 20, 300);
        Mouse(owner.m_hWnd, QEvent::MouseButtonRelease, 20, 300);
        keybd_event('A', 0, 0, 0);
        keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
        platform::PumpMessages();
        for (const Rec& r : ProbeLog())
            if (r.who == &owner && (r.msg == WM_LBUTTONDOWN || r.msg == WM_LBUTTONUP ||
                                    r.msg == WM_LBUTTONDBLCLK || r.msg == WM_KEYDOWN || r.msg == WM_CHAR))
                underBox.push_back(r.msg);
        PostMessage(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageBox(owner.m_hWnd, L"Ukončiť program?", L"Otázka", MB_YESNO), IDNO);
    EXPECT_TRUE(underBox.empty());
    // The box has ended: the owner takes taps again.
    ProbeLog().clear();
    Tap(owner.m_hWnd, 20, 300);
    EXPECT_EQ(Clicks(&owner), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputRules, PressesOfDisabledWindows)
{
    // A press queued while its window was enabled is dropped when the window is disabled by
    // the time the press leaves the queue; a disabled control's press goes to its parent.
    ProbeWnd top, child;
    CreateProbe(top, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(child.CreateEx(0, L"", L"", WS_CHILD | WS_VISIBLE, 30, 40, 50, 50, top.m_hWnd, nullptr));

    Mouse(top.m_hWnd, QEvent::MouseButtonPress, 5, 5); // queued, not yet taken
    top.EnableWindow(FALSE);
    Mouse(top.m_hWnd, QEvent::MouseButtonRelease, 5, 5);
    platform::PumpMessages();
    EXPECT_TRUE(Clicks(&top).empty());
    top.EnableWindow(TRUE);

    child.EnableWindow(FALSE);
    ProbeLog().clear();
    Tap(child.m_hWnd, 2, 3);
    EXPECT_TRUE(Clicks(&child).empty());
    std::vector<Rec> downs;
    for (const Rec& r : ProbeLog())
        if (r.msg == WM_LBUTTONDOWN)
            downs.push_back(r);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].who, &top);
    EXPECT_EQ(downs[0].l, MAKELPARAM(32, 43));
}

LRESULT DblClkProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK)
        ProbeLog().push_back(Rec{h, msg, Via::Posted, w, l});
    return DefWindowProc(h, msg, w, l);
}

TEST_F(InputRules, DoubleClicksOnlyForClassesThatAskForThem)
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DblClkProc;
    wc.lpszClassName = L"DblClkProbe";
    RegisterClass(&wc);
    HWND wants = CreateWindow(L"DblClkProbe", L"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
    ProbeWnd plain;
    CreateProbe(plain, WS_POPUP | WS_VISIBLE);

    // Qt's sequence of a quick second tap: press, release, double click, release.
    for (HWND h : {wants, plain.m_hWnd}) {
        Mouse(h, QEvent::MouseButtonPress, 10, 10);
        Mouse(h, QEvent::MouseButtonRelease, 10, 10);
        Mouse(h, QEvent::MouseButtonDblClick, 10, 10);
        Mouse(h, QEvent::MouseButtonRelease, 10, 10);
        platform::PumpMessages();
    }
    EXPECT_EQ(Clicks(wants), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(Clicks(&plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    DestroyWindow(wants);
    UnregisterClass(L"DblClkProbe", nullptr);
}

constexpr UINT IDD_SEL = 9011;
constexpr UINT IDC_HIDES = 1001, IDC_KEEPS = 1002, IDC_OTHER = 1003;
const platform::DialogTemplateRegistration kSelDialog({IDD_SEL, L"Sel", 0, 0, 0, 240, 320,
    {
        EDITTEXT(IDC_HIDES, 10, 10, 100, 20),
        EDITTEXT(IDC_KEEPS, 10, 40, 100, 20, ES_AUTOHSCROLL | ES_NOHIDESEL),
        EDITTEXT(IDC_OTHER, 10, 70, 100, 20),
    }});

// Share of black pixels in an edit: the selection is drawn white on black.
double BlackShare(HWND edit)
{
    QImage img = Widget(edit)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            black += qGray(img.pixel(x, y)) < 64;
    return double(black) / ((img.width() - 4) * (img.height() - 4));
}

TEST_F(InputRules, EditHidesItsSelectionWithoutTheFocusUnlessNoHideSel)
{
    CDialog dlg(IDD_SEL);
    ASSERT_TRUE(dlg.Create(IDD_SEL));
    dlg.ShowWindow(SW_SHOW);
    for (UINT id : {IDC_HIDES, IDC_KEEPS}) {
        HWND e = ::GetDlgItem(dlg.m_hWnd, int(id));
        ::SetWindowText(e, L"12345678");
        ::SetFocus(e);
        ::SendMessage(e, EM_SETSEL, 0, -1);
        platform::PumpMessages();
        EXPECT_GT(BlackShare(e), 0.15) << id; // focused: the selection shows
    }
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDC_OTHER));
    platform::PumpMessages();
    HWND hides = ::GetDlgItem(dlg.m_hWnd, IDC_HIDES), keeps = ::GetDlgItem(dlg.m_hWnd, IDC_KEEPS);
    EXPECT_LT(BlackShare(hides), 0.08);
    EXPECT_GT(BlackShare(keeps), 0.15);
    // Hidden, not lost: the selection is still there and shows again with the focus.
    DWORD s = 0, e = 0;
    ::SendMessage(hides, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 8u);
    ::SetFocus(hides);
    platform::PumpMessages();
    EXPECT_GT(BlackShare(hides), 0.15);
    dlg.DestroyWindow();
}

// Counts the Qt focus events of the widgets it watches.
class FocusEvents : public QObject {
public:
    std::map<QObject*, std::vector<QEvent::Type>> seen;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // (A focus-out of the window's kind only hides the caret of an edit without the focus.)
        if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
            seen[o].push_back(e->type());
        return false;
    }
};

TEST_F(InputRules, FocusMovesOfOneHandlerReachQtOnceWithTheSelectionsKept)
{
    CDialog dlg(IDD_SEL);
    ASSERT_TRUE(dlg.Create(IDD_SEL));
    dlg.ShowWindow(SW_SHOW);
    // Qt gives its focus only inside the active window; a popup closed by an earlier test
    // of this program may have left none active.
    Screen()->activateWindow();
    HWND a = ::GetDlgItem(dlg.m_hWnd, IDC_HIDES), b = ::GetDlgItem(dlg.m_hWnd, IDC_KEEPS),
         c = ::GetDlgItem(dlg.m_hWnd, IDC_OTHER);
    for (HWND e : {a, b, c})
        ::SetWindowText(e, L"12345678");
    ::SetFocus(a);
    ::SendMessage(a, EM_SETSEL, 2, 5);
    platform::PumpMessages();
    QWidget *wa = Widget(a), *wb = Widget(b), *wc = Widget(c);
    ASSERT_TRUE(wa->hasFocus());
    FocusEvents spy;
    for (QWidget* w : {wa, wb, wc})
        w->installEventFilter(&spy);
    auto sel = [](HWND e) {
        DWORD s = 0, end = 0;
        ::SendMessage(e, EM_GETSEL, WPARAM(&s), LPARAM(&end));
        return std::pair{int(s), int(end)};
    };

    // As a screen's Enter does: away from the edit, through another that selects its text,
    // and back. Every window hears of every move at once; Qt's focus never leaves the edit.
    ::SetFocus(b);
    ::SendMessage(b, EM_SETSEL, 0, -1);
    EXPECT_EQ(sel(b), (std::pair{0, 8}));
    ::SetFocus(c);
    EXPECT_EQ(sel(b), (std::pair{0, 8}));
    EXPECT_EQ(::GetFocus(), c);
    ::SetFocus(a);
    platform::PumpMessages();
    EXPECT_EQ(::GetFocus(), a);
    EXPECT_TRUE(wa->hasFocus());
    EXPECT_TRUE(spy.seen.empty());
    EXPECT_EQ(sel(a), (std::pair{2, 5}));
    EXPECT_EQ(sel(b), (std::pair{0, 8}));

    // A move that stays: Qt's focus follows once, the edit left keeps its selection.
    ::SetFocus(c);
    ::SendMessage(c, EM_SETSEL, 1, 3);
    EXPECT_EQ(sel(a), (std::pair{2, 5}));
    platform::PumpMessages();
    EXPECT_TRUE(wc->hasFocus());
    EXPECT_EQ(spy.seen[wa], (std::vector<QEvent::Type>{QEvent::FocusOut}));
    EXPECT_EQ(spy.seen[wc], (std::vector<QEvent::Type>{QEvent::FocusIn}));
    EXPECT_TRUE(spy.seen[wb].empty());
    EXPECT_EQ(sel(a), (std::pair{2, 5}));
    EXPECT_EQ(sel(c), (std::pair{1, 3}));

    // Keys typed now go to the edit with the focus and replace its selection.
    keybd_event('9', 0, 0, 0);
    keybd_event('9', 0, KEYEVENTF_KEYUP, 0);
    platform::PumpMessages();
    wchar_t text[16] = {};
    ::GetWindowText(c, text, 16);
    EXPECT_STREQ(text, L"1945678");
    for (QWidget* w : {wa, wb, wc})
        w->removeEventFilter(&spy);
    dlg.DestroyWindow();
}

TEST_F(InputRules, AnEditWithoutTheFocusKeepsTheSelectionItIsGiven)
{
    // (Qt's line edit had queued work of its new text that dropped the selection later.)
    CDialog dlg(IDD_SEL);
    ASSERT_TRUE(dlg.Create(IDD_SEL));
    dlg.ShowWindow(SW_SHOW);
    HWND a = ::GetDlgItem(dlg.m_hWnd, IDC_HIDES), b = ::GetDlgItem(dlg.m_hWnd, IDC_KEEPS);
    for (HWND e : {a, b})
        ::SetWindowText(e, L"12345678");
    ::SetFocus(a);
    platform::PumpMessages();
    ::SendMessage(b, EM_SETSEL, 0, -1);
    platform::PumpMessages();
    DWORD s = 0, end = 0;
    ::SendMessage(b, EM_GETSEL, WPARAM(&s), LPARAM(&end));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(end, 8u);
    dlg.DestroyWindow();
}

constexpr UINT IDD_BOXES = 9012;
constexpr UINT IDC_BORDER = 1001, IDC_EDGE = 1002, IDC_PLAIN = 1003, IDC_OFF = 1004;
const platform::DialogTemplateRegistration kBoxesDialog({IDD_BOXES, L"Boxes", 0, 0, 0, 240, 320,
    {
        EDITTEXT(IDC_BORDER, 10, 10, 200, 24),
        CONTROL(L"", IDC_EDGE, L"EDIT", WS_TABSTOP, 10, 40, 200, 24, WS_EX_CLIENTEDGE),
        CONTROL(L"", IDC_PLAIN, L"EDIT", WS_TABSTOP, 10, 70, 200, 24),
        EDITTEXT(IDC_OFF, 10, 100, 200, 24),
    }});

bool Black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 64; }
bool White(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

TEST_F(InputRules, EditsDrawTheirBoxOnWhiteAndTheirFontAsGiven)
{
    CDialog dlg(IDD_BOXES);
    ASSERT_TRUE(dlg.Create(IDD_BOXES));
    CFont mono;
    ASSERT_TRUE(mono.CreatePointFont(110, L"Lucida Console"));
    const wchar_t* text = L"MMMMMMMMMM";
    for (UINT id : {IDC_BORDER, IDC_EDGE, IDC_PLAIN, IDC_OFF}) {
        ::SetWindowText(::GetDlgItem(dlg.m_hWnd, int(id)), text);
        ::SendMessage(::GetDlgItem(dlg.m_hWnd, int(id)), WM_SETFONT, WPARAM(mono.m_hObject), TRUE);
    }
    ::EnableWindow(::GetDlgItem(dlg.m_hWnd, IDC_OFF), FALSE);
    dlg.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    // The dialog's own font is the narrow sans; the edits draw the monospaced font at
    // its own width, not narrowed after the dialog's.
    const int wide = QFontMetrics(*static_cast<const QFont*>(platform::FontOf(mono))).horizontalAdvance(QString::fromWCharArray(text));
    struct Case {
        UINT id;
        bool box;
    } cases[] = {{IDC_BORDER, true}, {IDC_EDGE, true}, {IDC_PLAIN, false}, {IDC_OFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QImage img = Widget(::GetDlgItem(dlg.m_hWnd, int(c.id)))->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = img.width(), h = img.height();
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, h - 1}, {0, h / 2}, {w / 2, 0}, {w - 1, h / 2}})
            EXPECT_EQ(Black(img, x, y), c.box) << x << "," << y;
        // Inside the box: white, a disabled edit too.
        EXPECT_TRUE(White(img, 1, 1));
        EXPECT_TRUE(White(img, w - 2, h - 2));
        int left = w, right = -1;
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                if (qGray(img.pixel(x, y)) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        EXPECT_NEAR(right - left + 1, wide, wide / 10);
    }
    dlg.DestroyWindow();
}

TEST_F(InputRules, EveryTopLevelWindowLiesOnTheOneDeviceScreen)
{
    ProbeWnd screen, other;
    CreateProbe(screen, WS_POPUP | WS_VISIBLE);
    CreateProbe(other, WS_POPUP | WS_VISIBLE);
    ProbeWnd box;
    ASSERT_TRUE(box.CreateEx(0, L"", L"box", WS_POPUP | WS_VISIBLE, 10, 85, 220, 115, screen.m_hWnd, nullptr));
    QWidget* device = Screen();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->windowTitle(), QString("WDL_CE"));
    EXPECT_EQ(device->size(), QSize(240, 320));
    EXPECT_TRUE(device->isVisible());
    for (HWND h : {screen.m_hWnd, other.m_hWnd, box.m_hWnd}) {
        EXPECT_EQ(Widget(h)->window(), device);
        EXPECT_FALSE(Widget(h)->isWindow());
    }
    EXPECT_EQ(Widget(box.m_hWnd)->geometry(), QRect(10, 85, 220, 115));

    // What lies on top at a point of the box: the box; bringing its owner to the front
    // brings the box along over it; the other screen covers both when it comes forward.
    auto topAt = [&](int x, int y) { return device->childAt(x, y); };
    screen.SetActiveWindow();
    EXPECT_EQ(topAt(100, 150), Widget(box.m_hWnd));
    EXPECT_EQ(topAt(100, 20), Widget(screen.m_hWnd));
    other.SetActiveWindow();
    EXPECT_EQ(topAt(100, 150), Widget(other.m_hWnd));
    screen.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(topAt(100, 150), Widget(box.m_hWnd));
    box.DestroyWindow();
}

} // namespace
