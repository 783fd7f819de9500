// Edits and static texts drawing their plain text themselves give the very pixels of Qt's
// line edit and label, and a repaint of a strip of an edit's box leaves the edit as a full
// repaint draws it.
#include "Probe.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace {

// Checks that edits and static texts which draw their own text look exactly as Qt would draw them,
// and that partial repaints match full ones. Most tests grab a control twice, first with
// platform::DrawTextsWithQt(TRUE) for the reference, then with FALSE for the layer's own drawing,
// and compare the images pixel by pixel. The return value of that switch also serves as a count of
// the texts the layer drew itself since the previous call, so an extra call in between loses the
// count. Texts and selections are set first and reach the widgets when the messages are pumped.
QWidget* Widget(HWND h) { return static_cast<QWidget*>(platform::WidgetOf(h)); }

// Paints the widget afresh into an image instead of copying the screen, so the drawing mode in
// force at the call decides who draws. The format has no alpha, which leaves only colours to
// compare.
QImage Grab(HWND h) { return Widget(h)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// "" when the two images are the same, else where they first differ.
std::string Difference(const QImage& a, const QImage& b)
{
    // The loop below reads both images at the same coordinates, so the sizes have to agree first.
    if (a.size() != b.size())
        return "sizes differ";
    int n = 0;
    std::string first;
    // The counter is raised only for pixels that differ, because && stops before it otherwise, and
    // the place is noted only while it is still 0. Differences at 3,0 and 1,2 give "2 pixels
    // differ, first at 3,0".
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = "at " + std::to_string(x) + "," + std::to_string(y);
    return n ? std::to_string(n) + " pixels differ, first " + first : "";
}

constexpr UINT IDD_EDITS = 9021;
constexpr UINT IDC_LEFT = 1001, IDC_CENTER = 1002, IDC_RIGHT = 1003, IDC_OFF = 1004, IDC_EDGE = 1005,
               IDC_BARE = 1006, IDC_NARROW = 1007, IDC_READONLY = 1008, IDC_TALL = 1009, IDC_LINE = 1010,
               IDC_UNDER1 = 1011, IDC_UNDER2 = 1012, IDC_TALLTEXT = 1013, IDC_NARROWTEXT = 1014,
               IDC_CENTERTEXT = 1015, IDC_OFFTEXT = 1016;
// The repaint tests repeat these positions as pixels, so a control moved here must be moved there
// too. IDC_LINE covers rows 200 to 214 and the edits under it start at row 214; IDC_UNDER1 covers
// columns 0 to 50 and IDC_UNDER2 starts at column 50. One row and one column are therefore shared.
const platform::DialogTemplateRegistration kEdits({IDD_EDITS, L"Edits", 0, 0, 0, 240, 320,
    {
        EDITTEXT(IDC_LEFT, 0, 0, 67, 28),
        EDITTEXT(IDC_CENTER, 0, 30, 90, 28, ES_CENTER),
        EDITTEXT(IDC_RIGHT, 0, 60, 90, 28, ES_RIGHT),
        EDITTEXT(IDC_OFF, 0, 90, 51, 28, ES_AUTOHSCROLL | WS_DISABLED),
        CONTROL(L"", IDC_EDGE, L"EDIT", WS_TABSTOP, 100, 0, 120, 24, WS_EX_CLIENTEDGE),
        CONTROL(L"", IDC_BARE, L"EDIT", WS_TABSTOP, 100, 30, 120, 20),
        EDITTEXT(IDC_NARROW, 100, 60, 16, 28, ES_AUTOHSCROLL | WS_DISABLED),
        EDITTEXT(IDC_READONLY, 100, 90, 120, 28, ES_AUTOHSCROLL | ES_READONLY),
        EDITTEXT(IDC_TALL, 0, 130, 200, 60),
        // A line whose last row the edits' top edges cover, and two edits sharing a column.
        LTEXT(L"", IDC_LINE, 0, 200, 240, 15),
        EDITTEXT(IDC_UNDER1, 0, 214, 51, 28),
        EDITTEXT(IDC_UNDER2, 50, 214, 41, 28, ES_AUTOHSCROLL | WS_DISABLED),
        LTEXT(L"", IDC_TALLTEXT, 0, 245, 240, 40),
        LTEXT(L"", IDC_NARROWTEXT, 0, 290, 60, 15),
        CTEXT(L"", IDC_CENTERTEXT, 100, 290, 100, 15),
        LTEXT(L"", IDC_OFFTEXT, 100, 305, 100, 15, WS_DISABLED),
    }});

// The nine edits that overlap no other control, so each can be grabbed alone. IDC_UNDER1 and
// IDC_UNDER2 are left to the test that repaints parts of the dialog.
const UINT kAll[] = {IDC_LEFT, IDC_CENTER, IDC_RIGHT, IDC_OFF, IDC_EDGE, IDC_BARE, IDC_NARROW, IDC_READONLY, IDC_TALL};

// Colours as the screens give them: disabled edits black on white, one edit in red.
class ColouringDialog : public CDialog {
public:
    using CDialog::CDialog;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override
    {
        // Covers disabled static texts as well as edits. The returned brush fills the background,
        // and the transparent mode lets it show behind the letters.
        if (wnd && !wnd->IsWindowEnabled()) {
            dc->SetTextColor(RGB(0, 0, 0));
            dc->SetBkMode(TRANSPARENT);
            return white;
        }
        if (wnd && wnd->GetDlgCtrlID() == int(IDC_EDGE))
            dc->SetTextColor(RGB(200, 0, 0));
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    }
    // A stock object, which belongs to the system and is not deleted.
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
};

// A font given to the controls under test; no face: the dialog's own font.
struct FontCase {
    const wchar_t* face;
    // Size in tenths of a point: 100 is 10 pt.
    int tenths;
    LONG weight;
};

class EditPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_EDITS));
        dlg.ShowWindow(SW_SHOW);
        platform::PumpMessages();
    }
    void TearDown() override
    {
        // The switch is not part of the dialog and outlives it; a test that stops halfway could
        // leave it on for the next one.
        platform::DrawTextsWithQt(FALSE);
        dlg.DestroyWindow();
        platform::PumpMessages();
    }
    // Serves the static texts too, despite its name.
    HWND Edit(UINT id) { return ::GetDlgItem(dlg.m_hWnd, int(id)); }
    // Makes the font (when the case names a face) and gives it to each control.
    template <size_t N> bool SetFont(CFont& font, const FontCase& f, const UINT (&ids)[N])
    {
        // Nothing is sent to the controls here, so they keep the font they have. A case without a
        // face therefore has to come first in its table, before another font has been set.
        if (!f.face)
            return true;
        LOGFONT lf{};
        // CreatePointFontIndirect reads the height as tenths of a point, not as the pixels or
        // negative values an ordinary LOGFONT holds.
        lf.lfHeight = f.tenths;
        lf.lfWeight = f.weight;
        // One character less than the field holds: the structure starts zeroed, so a face name cut
        // short still ends in a zero.
        wcsncpy(lf.lfFaceName, f.face, LF_FACESIZE - 1);
        if (!font.CreatePointFontIndirect(&lf))
            return false;
        // The controls only borrow the handle; the font stays with the caller, who passes it in so
        // that it outlives this call.
        for (UINT id : ids)
            ::SendMessage(Edit(id), WM_SETFONT, WPARAM(font.m_hObject), TRUE);
        return true;
    }
    ColouringDialog dlg{IDD_EDITS};
};

} // namespace

TEST_F(EditPixels, PlainTextIsDrawnAsTheLineEditDrawsIt)
{
    const FontCase fonts[] = {
        {nullptr, 0, 0}, {L"Tahoma", 100, FW_BOLD}, {L"Tahoma", 140, FW_NORMAL}, {L"Courier New", 90, FW_NORMAL}};
    // Leading and trailing spaces, descenders, accents, a tab, a control character and a text too
    // long for any edit: the places where simple drawing could part from Qt's.
    const wchar_t* texts[] = {L"", L"     7", L" 4.00", L"KK", L"  1", L"0 ", L"gjpqy|", L"Čerešňa ÁÉŽ",
                              L"a\tb", L"x\x01y", L"a very long text that cannot fit into any of these edits"};
    int own = 0;
    for (const FontCase& f : fonts) {
        CFont font;
        ASSERT_TRUE(SetFont(font, f, kAll));
        for (const wchar_t* text : texts) {
            // All the edits are set first and pumped once, so every grab below finds its text
            // already in the widget.
            for (UINT id : kAll)
                ::SetWindowText(Edit(id), text);
            platform::PumpMessages();
            for (UINT id : kAll) {
                SCOPED_TRACE(std::to_string(id) + " " + CString(text).ToUtf8() + " " + (f.face ? CString(f.face).ToUtf8() : "dialog font"));
                platform::DrawTextsWithQt(TRUE);
                const QImage qt = Grab(Edit(id));
                // Besides switching back, this drops the count so far, so that the call after the
                // comparison returns only what the second grab drew.
                platform::DrawTextsWithQt(FALSE);
                EXPECT_EQ(Difference(Grab(Edit(id)), qt), "");
                own += platform::DrawTextsWithQt(FALSE);
            }
        }
    }
    // Without this the test would pass even if the layer never drew anything, since both images
    // would then be Qt's. There are 4 fonts, 11 texts and 9 edits, so 396 comparisons.
    EXPECT_GT(own, 150); // most of the left-aligned ones drew their text themselves
}

TEST_F(EditPixels, AnEditWithTheFocusASelectionOrScrolledTextIsTheLineEdits)
{
    HWND left = Edit(IDC_LEFT);
    struct Case {
        const char* what;
        const wchar_t* text;
        bool focus;
        int selStart, selEnd;
    } cases[] = {
        {"focus", L"123", true, 3, 3},
        {"focus and a selection", L"123", true, 0, -1},
        {"kept selection without the focus", L"123", false, 0, -1},
        {"scrolled to its end", L"123456789012345678901234567890", true, 30, 30},
        {"the text fits again", L"12", false, 0, 0},
    };
    // The cases run on the same edit and build on each other: the last one has to follow the
    // scrolled one, to show that no scroll offset is left once a short text fits again. Where a
    // case has no focus, IDC_EDGE takes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SetWindowText(left, c.text);
        ::SetFocus(c.focus ? left : Edit(IDC_EDGE));
        ::SendMessage(left, EM_SETSEL, WPARAM(c.selStart), LPARAM(c.selEnd));
        platform::PumpMessages();
        platform::DrawTextsWithQt(TRUE);
        const QImage qt = Grab(left);
        platform::DrawTextsWithQt(FALSE);
        EXPECT_EQ(Difference(Grab(left), qt), "");
    }
}

TEST_F(EditPixels, AStripOfTheBoxRepaintedLeavesTheEditAsAFullRepaint)
{
    HWND edit = Edit(IDC_LEFT);
    ::SetWindowText(edit, L"     7");
    ::SetFocus(Edit(IDC_EDGE));
    platform::PumpMessages();
    QWidget* w = Widget(edit);
    const int wd = w->width(), ht = w->height();
    const QImage full = Grab(edit);
    // Strips one pixel wide along each edge, then combinations. The top and right edges form an L
    // of two rectangles, the second starting at row 1 so that they do not overlap; its bounding
    // rectangle is the whole edit, though most of the edit must stay untouched.
    struct Case {
        const char* what;
        QRegion strip;
    } cases[] = {
        {"top edge", QRegion(0, 0, wd, 1)},
        {"left edge", QRegion(0, 0, 1, ht)},
        {"right edge", QRegion(wd - 1, 0, 1, ht)},
        {"bottom edge", QRegion(0, ht - 1, wd, 1)},
        {"top and right edges", QRegion(0, 0, wd, 1) + QRegion(wd - 1, 1, 1, ht - 1)},
        {"two columns, one inside", QRegion(wd - 2, 0, 2, ht)},
        {"the middle", QRegion(10, 10, 20, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = full;
        {
            // Red is in neither the box nor its text, so a pixel the repaint misses shows up in
            // the comparison. The inner block ends this painter before render() starts its own on
            // the same image.
            QPainter p(&img); // what stood there before: not the edit
            for (const QRect& r : c.strip)
                p.fillRect(r, Qt::red);
        }
        // The offset is where the top left corner of the region's bounding rectangle lands: the
        // middle strip goes back to 10,10, its own place. With no flags, Qt adds no window
        // background, so the edit has to fill the strip itself.
        w->render(&img, c.strip.boundingRect().topLeft(), c.strip, QWidget::RenderFlags());
        EXPECT_EQ(Difference(img, full), "");
    }
}

TEST_F(EditPixels, AnyPartOfTheDialogRepaintedGivesThePixelsOfAFullRepaint)
{
    ::SetWindowText(Edit(IDC_LINE), L"12 SM Vy 1 4.00 30 0.26 gjpq");
    ::SetWindowText(Edit(IDC_UNDER1), L" 4.00");
    ::SetWindowText(Edit(IDC_UNDER2), L"30");
    ::SetWindowText(Edit(IDC_LEFT), L"     7");
    ::SetFocus(Edit(IDC_EDGE));
    platform::PumpMessages();
    QWidget* w = Widget(dlg.m_hWnd);
    const QImage full = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Parts that cut through controls which overlap: row 214 belongs to the line and both edits,
    // column 50 to both edits. The block from 20,205 to 59,224 takes in some of the line, the
    // inside of the first edit and the left edge of the second.
    struct Case {
        const char* what;
        QRegion part;
    } cases[] = {
        {"an edit", QRegion(0, 214, 51, 28)},
        {"two edits", QRegion(0, 214, 91, 28)},
        {"the line", QRegion(0, 200, 240, 15)},
        {"the row the line shares with the edits", QRegion(0, 214, 240, 1)},
        {"the column the edits share", QRegion(50, 214, 1, 28)},
        {"an edit's inside and its neighbour's edge", QRegion(20, 205, 40, 20)},
        {"everything", QRegion(0, 0, 240, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = full;
        {
            QPainter p(&img);
            for (const QRect& r : c.part)
                p.fillRect(r, Qt::red);
        }
        // The default flags stay on here, since the dialog's background and its child controls
        // must be drawn as well.
        w->render(&img, c.part.boundingRect().topLeft(), c.part);
        EXPECT_EQ(Difference(img, full), "");
    }
}

TEST_F(EditPixels, TextsSetBeforeARepaintAreDrawnOnceInTheirLastState)
{
    HWND edit = Edit(IDC_LEFT);
    struct Case {
        // Texts set one after the other with no pump between them.
        std::vector<const wchar_t*> sets;
        // How many times the layer should draw the text itself once the messages are pumped.
        int paints;
    } cases[] = {
        {{L"B", L"A"}, 0}, // set and set back: nothing to draw
        {{L"B"}, 1},
        {{L"B", L"C", L"D"}, 1},
        {{L"A"}, 0},
    };
    for (const Case& c : cases) {
        ::SetWindowText(edit, L"A");
        ::SetFocus(Edit(IDC_EDGE));
        platform::PumpMessages();
        platform::PumpMessages(); // the edit that lost the focus is redrawn after a queued call
        // Drops the draws made while setting up, so that the count below belongs to this case
        // alone.
        platform::DrawTextsWithQt(FALSE);
        for (const wchar_t* t : c.sets)
            ::SetWindowText(edit, t);
        const CString last = c.sets.back();
        SCOPED_TRACE(last.ToUtf8() + " after " + std::to_string(c.sets.size()));
        wchar_t buf[16] = {};
        ::GetWindowText(edit, buf, 16);
        EXPECT_EQ(CString(buf), last); // read back before anything is drawn
        EXPECT_EQ(::GetWindowTextLength(edit), last.GetLength());
        platform::PumpMessages();
        // Three texts in a row still cost one draw, and B followed by A costs none, because A is
        // what the edit already shows.
        EXPECT_EQ(platform::DrawTextsWithQt(FALSE), c.paints);
        platform::DrawTextsWithQt(TRUE);
        const QImage qt = Grab(edit);
        platform::DrawTextsWithQt(FALSE);
        EXPECT_EQ(Difference(Grab(edit), qt), "");
        // By now Qt's widget holds the last text too, even when nothing had to be drawn.
        EXPECT_EQ(static_cast<QLineEdit*>(Widget(edit))->text(), QString::fromWCharArray(last.c_str()));
    }
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison adds 1 for a paint and 0 for any other event.
        n += e->type() == QEvent::Paint;
        // FALSE lets the event go on to the widget; TRUE would stop it from painting.
        return false;
    }
};

TEST_F(EditPixels, SelectionsSetBeforeARepaintAreMadeOnceInTheirLastState)
{
    // As a screen's Enter leaves and enters a field: texts and selections set again and
    // again are read back at once and reach the line edit once, in their last state.
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "without the focus");
        HWND edit = Edit(IDC_LEFT);
        ::SetFocus(focused ? edit : Edit(IDC_EDGE));
        ::SetWindowText(edit, L"12345");
        platform::PumpMessages();
        platform::PumpMessages();
        auto* line = static_cast<QLineEdit*>(Widget(edit));
        Paints paints;
        // Installed only after both pumps, so that the paints from the first text and the focus
        // change are not counted.
        line->installEventFilter(&paints);
        // Asks the window layer, not the line edit, which still holds the old state. The start
        // comes first even for a selection made backwards, so the side of the caret cannot be seen
        // here.
        auto sel = [&] {
            DWORD s = 0, e = 0;
            ::SendMessage(edit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
            return std::pair{int(s), int(e)};
        };
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        EXPECT_EQ(sel(), (std::pair{0, 5}));
        ::SetWindowText(edit, L"678");
        EXPECT_EQ(sel(), (std::pair{0, 0})); // a new text: the caret at its start
        ::SendMessage(edit, EM_SETSEL, 1, 2);
        ::SendMessage(edit, EM_SETSEL, WPARAM(-1), 0); // no selection, the caret stays
        // The selection from 1 to 2 had its caret at 2, and that is where it stays.
        EXPECT_EQ(sel(), (std::pair{2, 2}));
        ::SendMessage(edit, EM_SETSEL, 3, 0); // backwards: the caret at the start
        EXPECT_EQ(sel(), (std::pair{0, 3}));
        ::SendMessage(edit, EM_SETSEL, 1, 99); // past the end: to the end
        EXPECT_EQ(sel(), (std::pair{1, 3}));
        ::SendMessage(edit, EM_SETSEL, 3, 0);
        EXPECT_EQ(line->text(), QStringLiteral("12345")); // nothing has reached it yet
        platform::PumpMessages();
        // Two texts were set and six selections made in all, yet the line edit is painted once.
        EXPECT_EQ(paints.n, 1);
        EXPECT_EQ(line->text(), QStringLiteral("678"));
        EXPECT_EQ(line->selectionStart(), 0);
        EXPECT_EQ(line->selectedText(), QStringLiteral("678"));
        // The last selection went from 3 to 0. Qt reports the same start and text for either
        // direction; only the caret tells that it was made backwards.
        EXPECT_EQ(line->cursorPosition(), 0);
        EXPECT_EQ(sel(), (std::pair{0, 3}));
        line->removeEventFilter(&paints);
    }
}

TEST_F(EditPixels, PlainStaticTextIsDrawnAsTheLabelDrawsIt)
{
    const UINT labels[] = {IDC_LINE, IDC_TALLTEXT, IDC_NARROWTEXT, IDC_CENTERTEXT, IDC_OFFTEXT};
    const FontCase fonts[] = {
        {nullptr, 0, 0}, {L"Tahoma", 110, FW_NORMAL}, {L"Tahoma", 90, FW_BOLD}, {L"Courier New", 100, FW_NORMAL}};
    // Besides plain lines, these hold a doubled ampersand, a line break and a text that needs
    // wrapping, each of which the label treats in its own way.
    const wchar_t* texts[] = {L"", L"dl", L"m3", L"12 SM Vy 1  4.00  30  0.26 gjpq",
                              L"Čerešňa ÁÉŽ ľťď", L"Zoznam: Bench", L"a && b", L"two\nlines",
                              L"a line long enough to be wrapped by every one of these labels, twice over"};
    // Labels are grabbed as a piece of the dialog, so the background behind them and the edits
    // that cover the last row of IDC_LINE are in the picture.
    QWidget* screen = Widget(dlg.m_hWnd);
    int own = 0;
    for (const FontCase& f : fonts) {
        CFont font;
        ASSERT_TRUE(SetFont(font, f, labels));
        for (const wchar_t* text : texts) {
            for (UINT id : labels)
                ::SetWindowText(Edit(id), text);
            platform::PumpMessages();
            for (UINT id : labels) {
                SCOPED_TRACE(std::to_string(id) + " " + CString(text).ToUtf8() + " " + (f.face ? CString(f.face).ToUtf8() : "dialog font"));
                // The position within the dialog, which is what grab() on the dialog takes.
                const QRect at = Widget(Edit(id))->geometry();
                platform::DrawTextsWithQt(TRUE);
                const QImage qt = screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
                platform::DrawTextsWithQt(FALSE);
                EXPECT_EQ(Difference(screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32), qt), "");
                own += platform::DrawTextsWithQt(FALSE);
            }
        }
    }
    // As with the edits, a guard against comparing Qt with itself; 5 labels, 9 texts and 4 fonts
    // make 180 comparisons.
    EXPECT_GT(own, 40); // the one-line left-aligned ones drew their text themselves

    // The same wrapping text in a label made taller: now two lines, Qt's to draw.
    HWND line = Edit(IDC_LINE);
    ::SetWindowText(line, texts[std::size(texts) - 1]);
    // Back to 15 at the end: who draws has to be decided again when the label shrinks as well as
    // when it grows.
    for (int height : {15, 40, 15}) {
        SCOPED_TRACE(height);
        ::MoveWindow(line, 0, 200, 240, height, TRUE);
        platform::PumpMessages();
        // Read again after each move, since the area to compare has changed its height.
        const QRect at = Widget(line)->geometry();
        platform::DrawTextsWithQt(TRUE);
        const QImage qt = screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
        platform::DrawTextsWithQt(FALSE);
        EXPECT_EQ(Difference(screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32), qt), "");
    }
}

TEST_F(EditPixels, AStaticTextSetAgainIsDrawnAgainOnlyWhenItsLookChanged)
{
    // A screen sets its lines again after every save, often to what they show: the label is
    // not laid out and drawn again for that, and is for a new text or another alignment.
    HWND line = Edit(IDC_LINE);
    // Clears the low five bits, which hold the type of a static control, so that each case can put
    // in its own and keep the other styles.
    const DWORD base = DWORD(::GetWindowLong(line, GWL_STYLE)) & ~DWORD(0x1F);
    // Each case is judged against the one before it, so the order matters. The first is drawn
    // because the label starts empty; the last changes only the wrapping, with text and alignment
    // the same, and still has to be drawn.
    struct Case {
        const wchar_t* text;
        DWORD type; // SS_LEFT, SS_CENTER, SS_LEFTNOWORDWRAP
        bool drawn;
    } cases[] = {
        {L"12 SM Vy 1  4.00  30  0.26", SS_LEFT, true},
        {L"12 SM Vy 1  4.00  30  0.26", SS_LEFT, false},
        {L"13 SM Vy 1  4.00  31  0.27", SS_LEFT, true},
        {L"13 SM Vy 1  4.00  31  0.27", SS_CENTER, true},
        {L"13 SM Vy 1  4.00  31  0.27", SS_CENTER, false},
        {L"13 SM Vy 1  4.00  31  0.27", SS_LEFTNOWORDWRAP, true},
        {L"13 SM Vy 1  4.00  31  0.27", SS_LEFT, true},
    };
    QWidget* label = Widget(line);
    QWidget* screen = Widget(dlg.m_hWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8() + " type " + std::to_string(c.type));
        Paints paints;
        label->installEventFilter(&paints);
        ::SetWindowLong(line, GWL_STYLE, LONG_PTR(base | c.type));
        ::SetWindowText(line, c.text);
        platform::PumpMessages();
        // Removed before the grabs below, which paint the label too and would make every case look
        // drawn.
        label->removeEventFilter(&paints);
        EXPECT_EQ(paints.n > 0, c.drawn);
        const QRect at = label->geometry();
        platform::DrawTextsWithQt(TRUE);
        const QImage qt = screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
        platform::DrawTextsWithQt(FALSE);
        EXPECT_EQ(Difference(screen->grab(at).toImage().convertToFormat(QImage::Format_RGB32), qt), "");
        EXPECT_EQ(static_cast<QLabel*>(label)->wordWrap(), c.type != SS_LEFTNOWORDWRAP);
        // The mask leaves out the vertical alignment, which the styles tried here are not meant to
        // decide.
        EXPECT_EQ(static_cast<QLabel*>(label)->alignment() & Qt::AlignHorizontal_Mask,
                  c.type == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    }
}
