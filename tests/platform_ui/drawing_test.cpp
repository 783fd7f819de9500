// Drawing through device contexts: fonts, text, blits, painting on WM_PAINT.
#include "FontConfigReadAhead.h"
#include "Probe.h"
#include "TestDevice.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace {

class Painted : public CWnd {
public:
    std::function<void(CDC&)> paint;
    int paints = 0;
    void OnPaint() override
    {
        CPaintDC dc(this);
        ++paints;
        if (paint)
            paint(dc);
    }
};

QImage Grab(CWnd& w)
{
    auto* widget = static_cast<QWidget*>(platform::WidgetOf(w.m_hWnd));
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window system holds of the device screen: Qt's image of it as last handed over
// (on the offscreen platform, the backing store's contents at its last flush).
QImage Shown()
{
    auto* screen = static_cast<QWidget*>(platform::DeviceScreenWidget());
    return QGuiApplication::primaryScreen()->grabWindow(screen->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsBlack(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }
bool IsWhite(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

// The start reads the fonts on a thread beside it; a program that ends before its window
// system is up (nothing to list) must not wait for it forever, and a text measured while the
// thread reads the configuration (or before it begins) waits for it or reads it itself.
TEST(Drawing, FontsReadAheadEndWhetherOrNotTheyAreListedOrATextComesFirst)
{
    for (bool textFirst : {true, false})
        for (bool list : {false, true}) {
            SCOPED_TRACE(testing::Message() << "text first " << textFirst << ", listed " << list);
            platform::StartReadingFontConfiguration();
            if (textFirst) {
                CDC dc;
                CFont f;
                ASSERT_TRUE(f.CreatePointFont(120, L"Tahoma"));
                dc.SelectObject(&f);
                CRect r(0, 0, 0, 0);
                dc.DrawText(CString(L"Nový zoznam"), &r, DT_CALCRECT | DT_SINGLELINE);
                EXPECT_GT(r.Width(), 40);
            }
            if (list)
                platform::ListFontsAhead();
            platform::FinishReadingFonts();
        }
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
}

TEST(Drawing, DrawTextDrawsDoubleAmpersandAsOne)
{
    CDC dc;
    CFont f;
    ASSERT_TRUE(f.CreatePointFont(110, L"Tahoma"));
    dc.SelectObject(&f);
    CRect one(0, 0, 0, 0), two(0, 0, 0, 0), plain(0, 0, 0, 0);
    dc.DrawText(CString(L"A&&B"), &two, DT_CALCRECT | DT_SINGLELINE);
    dc.DrawText(CString(L"A&B"), &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc.DrawText(CString(L"AB"), &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(two.Width(), one.Width());
    EXPECT_GT(two.Width(), plain.Width());
}

TEST(Drawing, PointFontsAreSizedAt96Dpi)
{
    CFont f;
    ASSERT_TRUE(f.CreatePointFont(110, L"Tahoma"));
    LOGFONT lf;
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -15); // 11 pt at 96 DPI
    auto* q = static_cast<const QFont*>(platform::FontOf(f));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->family(), QString("DejaVu Sans"));
    CFont mono;
    mono.CreatePointFont(90, L"Courier New");
    EXPECT_EQ(static_cast<const QFont*>(platform::FontOf(mono))->family(), QString("DejaVu Sans Mono"));
}

TEST(Drawing, PaintRunsFromThePumpAndBlitsInvert)
{
    Painted w;
    ASSERT_TRUE(w.CreateEx(0, L"", L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr));
    w.paint = [](CDC& dc) {
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 10, 10);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
        dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
        dc.BitBlt(0, 0, 10, 10, &mem, 0, 0, SRCCOPY);   // white on white
        dc.BitBlt(20, 0, 10, 10, &mem, 0, 0, SRCINVERT); // white XOR white = black
        mem.SelectObject(old);
    };
    w.ShowWindow(SW_SHOW);
    EXPECT_EQ(w.paints, 0); // painting waits for the pump
    platform::PumpMessages();
    EXPECT_EQ(w.paints, 1);
    QImage img = Grab(w);
    EXPECT_TRUE(IsWhite(img, 5, 5));
    EXPECT_TRUE(IsBlack(img, 25, 5));
    EXPECT_TRUE(IsWhite(img, 35, 5));
    // Invalidating part of the window paints once more, clipped to the part.
    w.paint = [](CDC& dc) { dc.FillSolidRect(0, 0, 40, 20, RGB(0, 0, 0)); };
    CRect part(0, 0, 10, 10);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 2);
    img = Grab(w);
    EXPECT_TRUE(IsBlack(img, 5, 5));
    EXPECT_TRUE(IsWhite(img, 35, 15));
    w.DestroyWindow();
}

// UpdateWindow hands the window, and the windows in it that wait for a paint, to the
// window system before it returns, and a top-level window that is hidden or destroyed
// leaves it at once: the caller may work on without returning to the message loop.
TEST(Drawing, UpdateWindowAndAClosingBoxReachTheDisplayWithoutTheMessageLoop)
{
    const auto grey = [](const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0x808080; };
    Painted screen;
    ASSERT_TRUE(screen.CreateEx(0, L"", L"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr));
    screen.paint = [](CDC& dc) { dc.FillSolidRect(0, 0, 240, 320, RGB(128, 128, 128)); };
    screen.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    ASSERT_TRUE(grey(Shown(), 120, 140));

    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        Painted box, inside;
        ASSERT_TRUE(box.CreateEx(0, L"", L"", WS_POPUP, 10, 85, 220, 115, screen.m_hWnd, nullptr));
        ASSERT_TRUE(inside.CreateEx(0, L"", L"", WS_CHILD | WS_VISIBLE, 100, 40, 20, 20, box.m_hWnd, nullptr));
        box.paint = [](CDC& dc) { dc.FillSolidRect(0, 0, 220, 115, RGB(255, 255, 255)); };
        inside.paint = [](CDC& dc) { dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0)); };
        box.ShowWindow(SW_SHOW);
        box.UpdateWindow();
        EXPECT_EQ(inside.paints, 1);
        QImage shown = Shown();
        EXPECT_TRUE(IsWhite(shown, 20, 95));   // the box
        EXPECT_TRUE(IsBlack(shown, 120, 135)); // the window inside it
        EXPECT_TRUE(grey(shown, 5, 95));       // the screen beside it
        platform::PumpMessages();
        if (destroy)
            box.DestroyWindow();
        else
            box.ShowWindow(SW_HIDE);
        EXPECT_TRUE(grey(Shown(), 20, 95)) << "the box is still shown";
        if (!destroy)
            box.DestroyWindow();
        platform::PumpMessages();
    }
    screen.DestroyWindow();
}

} // namespace
