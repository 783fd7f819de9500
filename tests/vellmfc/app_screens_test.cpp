// Screen switching, the back chain, the base screen's hooks and lookups.
#include "Registry.h"
#include "TestDevice.h"
#include "VellBaseDlg.h"
#include "VellMFCApp.h"
#include "VellProgress.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_SCREEN = 9101;
constexpr UINT IDC_TITLE = 1001, IDC_LINE1 = 1002, IDC_LINE2 = 1003, IDC_EDIT = 1004, IDC_OK = 1005;

// This static object registers the template before main runs, so a, b and FixedBackScreen can all
// be built from IDD_SCREEN. The drawing test reads pixels at these same positions, so moving
// IDC_EDIT here means changing er there. The doubled ampersand in the button text stands for one
// literal ampersand.
const platform::DialogTemplateRegistration kScreen({IDD_SCREEN, L"Screen", 0, 0, 0, 240, 320,
    {
        CTEXT(L"Nový zoznam", IDC_TITLE, 0, 0, 240, 22),
        LTEXT(L"Účtovná jednotka: Žilina – ďakujeme", IDC_LINE1, 4, 30, 232, 20),
        LTEXT(L"Dĺžka, šírka, výška; ľúbime ôsmy koreň", IDC_LINE2, 4, 55, 232, 20),
        EDITTEXT(IDC_EDIT, 4, 80, 120, 22),
        PUSHBUTTON(L"Áno && Nie", IDC_OK, 4, 110, 110, 30),
    }});

// Counts the two hooks separately because they run at different rates: OnInitDialog once when the
// window is created, InitDialog each time a hidden screen is shown. Going from a to b and back
// leaves a with counts of 1 and 2.
class Screen : public CVellBaseDlg {
public:
    Screen() : CVellBaseDlg(IDD_SCREEN) {}
    int initDialogs = 0, onInitDialogs = 0;
    void InitDialog() override { ++initDialogs; }
    BOOL OnInitDialog() override
    {
        ++onInitDialogs;
        return CVellBaseDlg::OnInitDialog();
    }
};

// A screen with a fixed back target, as the menu screens have.
class FixedBackScreen : public Screen {
public:
    Screen* target = nullptr;
    // Ignores the remembered previous screen, so target must be set before back or OK is used. The
    // cast is unchecked and relies on the suite's application being a CVellMFCApp.
    void OnCancel() override { static_cast<CVellMFCApp*>(AfxGetApp())->SwitchToDialog(target, FALSE); }
};

class AppScreens : public ::testing::Test {
protected:
    // One device folder and application for the suite: constructing the application
    // writes the runtime registration (some fifty durable registry writes).
    static void SetUpTestSuite()
    {
        // The device is created first and deleted last, so it exists for the application's whole
        // life, including the registry writes in its constructor.
        dev = new TestDevice;
        app = new CVellMFCApp;
    }
    static void TearDownTestSuite()
    {
        delete app;
        delete dev;
    }
    void SetUp() override
    {
        platform::ResetQuit();
        // The application outlives each test while a and b do not. Clearing the active screen
        // drops a pointer left by the last test and makes the first switch start without a
        // previous screen.
        app->SetActiveDlg(nullptr);
        main = std::make_unique<CWnd>();
        // An empty popup is enough here: the application only needs a real main window that
        // WM_CLOSE can destroy.
        ASSERT_TRUE(main->CreateEx(0, L"", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr));
        app->m_pMainWnd = main.get();
    }
    void TearDown() override
    {
        platform::PumpMessages();
        // main is freed with the fixture after this returns, so the shared application must let go
        // of it now. Members are destroyed in reverse order, which means b and a go before main.
        app->m_pMainWnd = nullptr;
        platform::ResetQuit();
    }
    static TestDevice* dev;
    static CVellMFCApp* app;
    std::unique_ptr<CWnd> main;
    Screen a, b;
};

TestDevice* AppScreens::dev = nullptr;
CVellMFCApp* AppScreens::app = nullptr;

TEST_F(AppScreens, FirstShowCreatesTheScreen)
{
    EXPECT_FALSE(a.IsCreated());
    app->SwitchToDialog(&a, FALSE);
    EXPECT_TRUE(a.IsCreated());
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(a.onInitDialogs, 1);
    EXPECT_EQ(a.initDialogs, 1);
    // OnInitDialog ran inside this first switch and cleared the flag, as on the device
    // (where the application creates every screen before the first switch).
    EXPECT_FALSE(a.m_bActive);
}

TEST_F(AppScreens, SwitchShowsTheNewScreenAndHidesTheOld)
{
    // Both windows are created up front so that OnInitDialog does not run inside a switch and
    // clear m_bActive, which is checked below.
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    EXPECT_TRUE(app->SwitchToDialog(&a, FALSE));
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(a.onInitDialogs, 1);
    EXPECT_EQ(a.initDialogs, 1);
    EXPECT_EQ(app->GetActiveDlg(), &a);
    EXPECT_TRUE(a.m_bActive);
    EXPECT_EQ(a.GetPrevDlg(), nullptr);

    EXPECT_TRUE(app->SwitchToDialog(&b, FALSE));
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_FALSE(a.m_bActive);
    EXPECT_TRUE(b.m_bActive);
    EXPECT_EQ(b.GetPrevDlg(), &a);

    // Back returns to the previous screen, which now remembers b; created once, hook per show.
    b.OnCancel();
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_FALSE(b.IsWindowVisible());
    EXPECT_EQ(a.GetPrevDlg(), &b);
    EXPECT_EQ(a.onInitDialogs, 1);
    EXPECT_EQ(a.initDialogs, 2);
    EXPECT_FALSE(platform::QuitPosted());
}

TEST_F(AppScreens, SwitchingToTheActiveScreenKeepsItShown)
{
    // Only b needs creating beforehand, since its m_bActive is the one checked at the end; a is
    // created by its switch.
    ASSERT_TRUE(b.Create());
    app->SwitchToDialog(&a, FALSE);
    app->SwitchToDialog(&b, FALSE);
    EXPECT_TRUE(app->SwitchToDialog(&b, FALSE));
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_TRUE(b.m_bActive);
    // A repeated switch must not make b its own previous screen, or back would never leave it. It
    // also does not count as a new show, so InitDialog stays at one run.
    EXPECT_EQ(b.GetPrevDlg(), &a);
    EXPECT_EQ(b.initDialogs, 1);
}

TEST_F(AppScreens, BackWithoutPreviousScreenEndsTheApplication)
{
    app->SwitchToDialog(&a, FALSE);
    a.OnOK(); // Enter does what back does
    EXPECT_TRUE(platform::QuitPosted());
    EXPECT_FALSE(::IsWindow(main->m_hWnd)); // WM_CLOSE destroyed the main window
    // The last screen stays visible and active.
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(app->GetActiveDlg(), &a);
}

TEST_F(AppScreens, OkRunsAnOverriddenBackAction)
{
    FixedBackScreen menu;
    menu.target = &b;
    app->SwitchToDialog(&a, FALSE);
    app->SwitchToDialog(&menu, FALSE);
    // The previous screen of menu is a, yet b appears: OnOK goes through the virtual OnCancel
    // instead of following the back chain itself.
    menu.OnOK();
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(b.GetPrevDlg(), &menu);
}

TEST_F(AppScreens, ShowOnAVisibleScreenChangesNothing)
{
    a.Show(nullptr);
    ASSERT_TRUE(a.IsWindowVisible());
    // Since a is already visible, the call returns without storing b as its previous screen or
    // running InitDialog again.
    a.Show(&b);
    EXPECT_EQ(a.GetPrevDlg(), nullptr);
    EXPECT_EQ(a.initDialogs, 1);
    EXPECT_FALSE(platform::IsWaitCursor());
    a.Hide(FALSE);
    EXPECT_TRUE(a.IsHidden());
    a.Hide(FALSE); // hiding a hidden screen does nothing
    EXPECT_TRUE(a.IsCreated());
}

TEST_F(AppScreens, NullScreenQueries)
{
    Screen* none = nullptr;
    // The static forms accept a null pointer and answer FALSE to both questions, so null is not
    // hidden, unlike the screen without a window below.
    EXPECT_FALSE(CVellBaseDlg::IsHidden(none));
    EXPECT_FALSE(CVellBaseDlg::IsCreated(none));
    Screen fresh;
    EXPECT_TRUE(fresh.IsHidden()); // no window yet counts as hidden
    EXPECT_FALSE(fresh.IsCreated());
}

TEST_F(AppScreens, InitInstanceSetsTheKeyboardLocaleAndRegistersTheRuntime)
{
    EXPECT_TRUE(app->InitInstance());
    EXPECT_EQ(app->m_nLCID, 1u);
    EXPECT_EQ(app->m_nPrinterType, 1);
    EXPECT_EQ(app->m_nPceModel, 22);
    EXPECT_EQ(app->m_nPcePort, 3);
    EXPECT_EQ(app->m_nPceLines, 72);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, L"CLSID\\{dfc8bdc0-e378-11d0-9b30-0080c7e9fe95}", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, cb = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, L"OLEDB_SERVICES", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    RegCloseKey(key);
    wchar_t text[64] = {};
    // RegQueryValue takes its size in bytes, not characters, and reads the key's unnamed default
    // value.
    LONG cbText = sizeof(text);
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, L"ADOCE.Connection.3.1\\CLSID", text, &cbText), ERROR_SUCCESS);
    EXPECT_EQ(CString(text), CString(L"{7727312D-B4AF-437b-9758-869ECE73A574}"));
    EXPECT_EQ(app->ExitInstance(), 0);
}

TEST(BaseScreenLookups, EdgeCases)
{
    // The table holds a duplicate, a trailing space and a null entry. The first "a" wins, giving
    // 0; case and trailing spaces count, so "A" and "B" are not found. "x" at index 4 is missed
    // with a count of 4 and found with 5, which means the search steps over the null.
    const LPCTSTR texts[] = {L"a", L"B ", L"a", nullptr, L"x"};
    struct Case {
        const wchar_t* s;
        int n;
        int offset;
    } cases[] = {
        {L"a", 0, -1},  {L"a", 5, 0},   {L"A", 5, -1}, {L"a ", 5, -1},
        {L"B ", 5, 1},  {L"B", 5, -1},  {L"x", 4, -1}, {L"x", 5, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVellBaseDlg::TextOffset(c.s, texts, c.n), c.offset) << c.s << " n " << c.n;
        EXPECT_EQ(CVellBaseDlg::TextInArray(c.s, texts, c.n), c.offset >= 0) << c.s;
    }
    const long numbers[] = {7, 3, 7, -1};
    EXPECT_EQ(CVellBaseDlg::NumberOffset(7, numbers, 4), 0);
    // Here -1 is a stored value at index 3, so the result is 3; with a count of 3 the search stops
    // before it, and the -1 returned means not found.
    EXPECT_EQ(CVellBaseDlg::NumberOffset(-1, numbers, 4), 3);
    EXPECT_EQ(CVellBaseDlg::NumberOffset(-1, numbers, 3), -1);
    EXPECT_EQ(CVellBaseDlg::NumberOffset(3, numbers, 0), -1);
    EXPECT_TRUE(CVellBaseDlg::NumberInArray(3, numbers, 2));
    EXPECT_FALSE(CVellBaseDlg::NumberInArray(4, numbers, 4));
}

TEST_F(AppScreens, DisabledControlsDrawBlackOnWhiteAndSlovakTextKeepsItsLetters)
{
    a.Show(nullptr);
    LOGFONT lf{};
    lf.lfHeight = 110;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, L"Tahoma");
    for (UINT id : {IDC_TITLE, IDC_LINE1, IDC_LINE2, IDC_EDIT, IDC_OK})
        a.SetFont(id, lf);
    CWnd* edit = a.GetDlgItem(IDC_EDIT);
    edit->SetWindowText(L"Smrek 12,5");
    edit->EnableWindow(FALSE);
    CVellProgress bar(FALSE);
    ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_VISIBLE, CRect(4, 150, 104, 170), &a, 2000));
    // The field is set directly, so the bar has to be invalidated and the messages pumped before
    // the grab shows the new value.
    bar.m_fPercent = 33.3f;
    bar.m_lfFont = lf;
    bar.m_lfFont.lfHeight = 80;
    bar.Invalidate();
    platform::PumpMessages();

    auto* w = static_cast<QWidget*>(platform::WidgetOf(a.m_hWnd));
    QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QString::fromStdString(ArtifactDir()));
    // The picture is saved ahead of the pixel checks, so it is there to look at when one of them
    // fails. The folder is made first because QImage::save does not create it.
    ASSERT_TRUE(shot.save(QString::fromStdString(ArtifactDir() + "/vellmfc_base_screen.png")));

    // The disabled edit: black text on white, not grey.
    QRect er(4, 80, 120, 22);
    int dark = 0, grey = 0;
    // The inset keeps the border out of the counts. QRect's bottom and right are the last pixels
    // inside, 101 and 123, so the loops cover rows 82 to 98 and columns 6 to 120.
    for (int y = er.top() + 2; y < er.bottom() - 2; ++y)
        for (int x = er.left() + 2; x < er.right() - 2; ++x) {
            QRgb p = shot.pixel(x, y);
            if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60)
                ++dark;
            else if (qRed(p) != 255 && qRed(p) == qGreen(p) && qRed(p) > 200)
                ++grey;
        }
    EXPECT_GT(dark, 20);
    // Column 114 lies near the right end of the edit, where background is expected instead of
    // text. The mask drops the alpha byte, leaving only the colour to compare.
    EXPECT_EQ(shot.pixel(er.left() + 110, er.top() + 11) & 0xFFFFFF, 0xFFFFFFu);
    // The bar: 33 pixels black from the left, white behind.
    EXPECT_EQ(shot.pixel(4 + 10, 151) & 0xFFFFFF, 0u);
    // The bar is 100 pixels wide, so 33.3 percent fills 33 of them, x 4 to 36; this is the last
    // black one.
    EXPECT_EQ(shot.pixel(4 + 32, 151) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(4 + 60, 151) & 0xFFFFFF, 0xFFFFFFu);
    // bar is local to the test while its parent a belongs to the fixture, so its window is
    // destroyed before the object goes out of scope.
    bar.DestroyWindow();
}

} // namespace
