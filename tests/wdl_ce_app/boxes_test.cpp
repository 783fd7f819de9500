// The warning and question boxes and the status window.
#include "AppTestSupport.h"

#include "Dlg.h"
#include "Sounds.h"

#include <QImage>
#include <QWidget>

namespace {

// Drives the modal boxes without a user. A test first calls Answer, which installs a modal hook,
// and then raises a box; while the box is open the hook copies its texts, place and controls into
// the fixture's fields and clicks a button. The checks run on those copies after the box call has
// returned, and the fields hold the latest box only. The remaining tests look at the status
// window, at the active screen after a box, and at the colours of a title control.
class Boxes : public AppFixture {
protected:
    // Answers the next box with the button id after recording its lines; before
    // that, optionally tries the back key.
    void Answer(int id, bool tryBack = false)
    {
        // The hook runs after Answer has returned, so id and tryBack are captured by value; the
        // results go out through this.
        platform::SetModalHook([this, id, tryBack](HWND box) {
            lines.clear();
            for (int l : {IDC_BOX_LINE1, IDC_BOX_LINE2, IDC_BOX_LINE3}) {
                wchar_t buf[128] = {};
                GetWindowText(GetDlgItem(box, l), buf, 127);
                lines.push_back(CString(buf));
            }
            wchar_t cap[64] = {};
            GetWindowText(box, cap, 63);
            caption = cap;
            wchar_t yes[32] = {}, no[32] = {};
            // A warning box has neither button, so its texts stay empty here instead of keeping
            // those of an earlier box.
            if (HWND y = GetDlgItem(box, IDC_BOX_YES))
                GetWindowText(y, yes, 31);
            if (HWND n = GetDlgItem(box, IDC_BOX_NO))
                GetWindowText(n, no, 31);
            yesText = yes;
            noText = no;
            RECT r;
            GetWindowRect(box, &r);
            rect = r;
            controls.clear();
            CWnd* dlg = CWnd::FromHandle(box);
            // The order of this list is the order of controls, which ExpectControls compares by
            // index; an id the box lacks is skipped and so changes the count.
            for (int c : {IDC_BOX_LINE1, IDC_BOX_LINE2, IDC_BOX_LINE3, IDC_BOX_OK, IDC_BOX_YES, IDC_BOX_NO}) {
                CWnd* ctl = dlg->GetDlgItem(c);
                if (!ctl)
                    continue;
                CRect cr;
                ctl->GetWindowRect(&cr);
                // Client coordinates make the expected places independent of where the box stands
                // on the screen.
                dlg->ScreenToClient(&cr);
                LOGFONT lf{};
                if (CFont* f = ctl->GetFont())
                    f->GetLogFont(&lf);
                controls.push_back({c, cr, int(lf.lfWeight), int(lf.lfHeight)});
            }
            // The box is painted before it is grabbed. The path stays set, so a second box in the
            // same test would overwrite the picture.
            if (!shot.isEmpty()) {
                UpdateWindow(box);
                static_cast<QWidget*>(platform::WidgetOf(box))->grab().toImage().save(shot);
            }
            // Tried only after everything is recorded, since the box could close here; without
            // tryBack, stillOpen keeps its earlier value.
            if (tryBack) {
                SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                stillOpen = IsWindow(box) && IsWindowVisible(box);
            }
            // Comes last because the click ends the box and its handle can't be relied on
            // afterwards.
            platform::ClickDlgButton(box, id);
        });
    }
    struct Control {
        int id;
        CRect rect;
        int weight, height;
        bool operator==(const Control&) const = default;
    };
    // Every line and button: place in the box and font (bold, 11 points at 96 DPI).
    void ExpectControls(std::vector<std::pair<int, CRect>> want)
    {
        // The height is 96 * 110 / 720 = 14.67, rounded by MulDiv to 15; the minus sign means
        // character height in a LOGFONT.
        std::vector<Control> expected;
        for (auto& [id, r] : want)
            expected.push_back({id, r, FW_BOLD, -MulDiv(96, 110, 720)});
        // Guards the indexing below; a failure leaves only this helper, and the calling test goes
        // on.
        ASSERT_EQ(controls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(controls[i] == expected[i]) << "control " << expected[i].id;
    }
    QString shot; // where to save a picture of the next box
    std::vector<Control> controls;
    std::vector<CString> lines;
    CString caption, yesText, noText;
    CRect rect;
    bool stillOpen = false;
};

TEST_F(Boxes, WarningShowsThreeLinesPlaysItsSoundAndReturnsOne)
{
    platform::ClearSoundLog();
    shot = QString::fromStdString(ArtifactDir() + "/warning_box.png");
    Answer(IDC_BOX_OK, true);
    EXPECT_EQ(theApp.ShowWarning(L"Chýba názov!", nullptr, nullptr), 1);
    // The two null lines must come out as empty texts.
    EXPECT_EQ(lines, (std::vector<CString>{L"Chýba názov!", L"", L""}));
    EXPECT_EQ(caption, CString(L"Pozor!"));
    EXPECT_EQ(rect, CRect(10, 85, 230, 200));
    EXPECT_TRUE(stillOpen) << "the back key must not close the box";
    ExpectControls({{IDC_BOX_LINE1, CRect(5, 5, 215, 25)}, {IDC_BOX_LINE2, CRect(5, 25, 215, 45)},
                    {IDC_BOX_LINE3, CRect(5, 45, 215, 65)}, {IDC_BOX_OK, CRect(70, 70, 150, 110)}});
    auto log = platform::SoundLog();
    // back() on an empty log would be undefined, so the test stops here if nothing was played.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().sound, CString(L"\\Windows\\exclam.wav"));
    EXPECT_EQ(log.back().flags & SND_ASYNC, SND_ASYNC);
}

TEST_F(Boxes, QuestionReturnsSixForYesAndSevenForNo)
{
    platform::ClearSoundLog();
    Answer(IDC_BOX_YES, true);
    EXPECT_EQ(theApp.AskYesNo(L"Vymazať zoznam?", L"druhý", L"tretí"), IDYES);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(lines, (std::vector<CString>{L"Vymazať zoznam?", L"druhý", L"tretí"}));
    EXPECT_EQ(caption, CString(L"Otázka"));
    EXPECT_EQ(yesText, CString(L"Áno"));
    EXPECT_EQ(noText, CString(L"Nie"));
    ExpectControls({{IDC_BOX_LINE1, CRect(5, 5, 215, 25)}, {IDC_BOX_LINE2, CRect(5, 25, 215, 45)},
                    {IDC_BOX_LINE3, CRect(5, 45, 215, 65)}, {IDC_BOX_YES, CRect(15, 70, 105, 110)},
                    {IDC_BOX_NO, CRect(115, 70, 205, 110)}});
    EXPECT_EQ(platform::SoundLog().back().sound, CString(L"\\Windows\\question.wav"));

    Answer(IDC_BOX_NO);
    EXPECT_EQ(theApp.AskYesNo(L"Ukončiť program?"), IDNO);

    // Other captions for the new list screen's question.
    Answer(IDC_BOX_NO);
    // Only the captions differ: the buttons keep their ids, so IDC_BOX_NO still ends the box with
    // IDNO.
    CQuestionDlg q(L"Kopírovať", nullptr, nullptr, L"Hlavičku", L"Kmene");
    EXPECT_EQ(q.DoModal(), IDNO);
    EXPECT_EQ(yesText, CString(L"Hlavičku"));
    EXPECT_EQ(noText, CString(L"Kmene"));
}

TEST_F(Boxes, StatusWindowShowsItsTextAtOnceAndTheActiveScreenIsFullScreenAfterABox)
{
    ASSERT_TRUE(Start());
    theApp.ShowStatus(SW_SHOW, L"Export...");
    ASSERT_TRUE(theApp.m_pInfoDlg->IsWindowVisible());
    CString text;
    // Read without pumping messages after ShowStatus, so the text must already be set when that
    // call returns.
    theApp.m_pInfoDlg->GetDlgItemText(IDC_BOX_LINE1, text);
    EXPECT_EQ(text, CString(L"Export..."));
    CRect r;
    theApp.m_pInfoDlg->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(10, 85, 230, 200));
    theApp.HideStatus();
    EXPECT_FALSE(theApp.m_pInfoDlg->IsWindowVisible());

    CVellBaseDlg* main = theApp.GetActiveDlg();
    ASSERT_NE(main, nullptr);
    // Moves the screen out of place first, so that the full 240 by 320 found below must come from
    // the handling of the box.
    main->MoveWindow(5, 6, 100, 100, TRUE);
    Answer(IDC_BOX_OK);
    theApp.ShowWarning(L"x");
    main->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 240, 320));
}

constexpr UINT IDD_TITLED = 9201, IDC_TITLE = 1001, IDC_OTHER = 1002;
// Registered by the constructor of a namespace-scope object, so the template is in place before
// TitledScreen asks for it by its id.
const platform::DialogTemplateRegistration kTitled({IDD_TITLED, L"", 0, 0, 0, 240, 320,
    {
        CTEXT(L"NADPIS", IDC_TITLE, 0, 0, 240, 22),
        LTEXT(L"iný text", IDC_OTHER, 0, 40, 240, 22),
    }});

class TitledScreen : public CVellBaseDlg {
public:
    TitledScreen() : CVellBaseDlg(IDD_TITLED) {}
    // pWnd is tested before use. Controls other than the title get the base class's colours, which
    // gives the test its contrast.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override
    {
        if (pWnd && pWnd->GetDlgCtrlID() == int(IDC_TITLE))
            return TitleCtlColor(pDC);
        return CVellBaseDlg::OnCtlColor(pDC, pWnd, nCtlColor);
    }
};

TEST_F(Boxes, TitleControlIsWhiteOnTheBlackTitleBrush)
{
    TitledScreen screen;
    ASSERT_TRUE(screen.Create());
    screen.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    auto grab = [&](int id) {
        auto* w = static_cast<QWidget*>(platform::WidgetOf(screen.GetDlgItem(id)->m_hWnd));
        return w->grab().toImage();
    };
    QImage title = grab(IDC_TITLE), other = grab(IDC_OTHER);
    // A pixel near the corner stands for the background, as the centred text does not reach it.
    EXPECT_EQ(QColor(title.pixel(2, 2)), QColor(Qt::black));
    bool white = false;
    // Where the letters fall depends on the font, so the whole picture is searched; one fully
    // white pixel is enough, since the edges of letters may be blended.
    for (int x = 0; x < title.width() && !white; ++x)
        for (int y = 0; y < title.height() && !white; ++y)
            white = QColor(title.pixel(x, y)) == QColor(Qt::white);
    EXPECT_TRUE(white) << "the title text is white";
    EXPECT_NE(QColor(other.pixel(2, 2)), QColor(Qt::black));
    title.save(QString::fromStdString(ArtifactDir() + "/title_brush.png"));
    screen.DestroyWindow();
}

} // namespace
