// The window layer's share of building screens, in-process and offscreen:
// - a screen of 14 bordered edits and 14 labels whose fonts are set afterwards, as the
//   log screen does, shown and painted once; against the same screen made of bare Qt
//   widgets (QLineEdit, QLabel) with the same fonts;
// - filling the list selection's view with 200 and 4 000 rows (transfer mark, name, date:
//   a row inserted, then two cells set) as the list selection does before it is first
//   shown, until the message loop is idle; against a bare hidden QTreeWidget given the
//   same rows and its columns sized once.
// Runs interleaved pairs and prints the medians and the median of the per-pair ratios
// with its spread. Then, once and without a yardstick, the program's own start in this
// process on a fresh device folder, and the time and resident memory that building its
// other screens after the main one takes (what the program does once the main screen is
// up); then the peak memory of the whole run.
#include "BenchSupport.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AutoListCtrl.h"
#include "PlatformSleep.h"
#include "WdlApp.h"
#include "WdlBoxes.h"
#include "afxwin.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEdits = 14;
constexpr UINT IDD_EDITS = 0x7C01;
constexpr UINT IDD_LIST = 0x7C02;
constexpr UINT IDC_LIST = 1001;
constexpr UINT IDC_FIRST = 1100;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

DlgTemplate EditsTemplate()
{
    DlgTemplate t{IDD_EDITS, L"", 0, 0, 0, 240, 320, {}};
    for (int i = 0; i < kEdits; ++i) {
        t.items.push_back(LTEXT(L"Priemer", IDC_FIRST + 2 * i, (i % 2) * 120, (i / 2) * 22, 50, 20));
        t.items.push_back(EDITTEXT(IDC_FIRST + 2 * i + 1, (i % 2) * 120 + 52, (i / 2) * 22, 64, 20));
    }
    return t;
}
const platform::DialogTemplateRegistration kEditsTemplate(EditsTemplate());
const platform::DialogTemplateRegistration kListTemplate({IDD_LIST, L"", 0, 0, 0, 240, 320,
    {CONTROL(L"", IDC_LIST, L"SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 0, 25, 240, 205)}});

CFont* Font(int height, bool bold)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wcscpy(lf.lfFaceName, L"Tahoma");
    auto* f = new CFont; // kept for the run, as the screens keep theirs
    f->CreatePointFontIndirect(&lf);
    return f;
}

double LayerEdits()
{
    static CFont* label = Font(110, true);
    static CFont* edit = Font(125, true);
    const auto t0 = Clock::now();
    CDialog dlg(IDD_EDITS);
    dlg.Create(IDD_EDITS);
    for (int i = 0; i < kEdits; ++i) {
        dlg.GetDlgItem(IDC_FIRST + 2 * i)->SetFont(label);
        dlg.GetDlgItem(IDC_FIRST + 2 * i + 1)->SetFont(edit);
        dlg.SetDlgItemText(IDC_FIRST + 2 * i + 1, L"12,5");
    }
    dlg.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    static_cast<QWidget*>(platform::WidgetOf(dlg.m_hWnd))->grab();
    const double ms = MsSince(t0);
    dlg.DestroyWindow();
    platform::PumpMessages();
    return ms;
}

double BareEdits()
{
    QFont label(QStringLiteral("DejaVu Sans")), edit(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(15);
    label.setBold(true);
    edit.setPixelSize(17);
    edit.setBold(true);
    const auto t0 = Clock::now();
    auto top = std::make_unique<QWidget>();
    top->setGeometry(0, 0, 240, 320);
    for (int i = 0; i < kEdits; ++i) {
        auto* l = new QLabel(QStringLiteral("Priemer"), top.get());
        l->setGeometry((i % 2) * 120, (i / 2) * 22, 50, 20);
        l->setFont(label);
        auto* e = new QLineEdit(top.get());
        e->setGeometry((i % 2) * 120 + 52, (i / 2) * 22, 64, 20);
        e->setFont(edit);
        e->setText(QStringLiteral("12,5"));
    }
    top->show();
    QCoreApplication::processEvents();
    top->grab();
    const double ms = MsSince(t0);
    top.reset();
    QCoreApplication::processEvents();
    return ms;
}

class ListDlg : public CDialog {
public:
    ListDlg() : CDialog(IDD_LIST) {}
    CAutoListCtrl list;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_LIST, list); }
};

std::wstring Name(int i) { return L"LES" + std::to_wstring(i); }

double LayerList(int rows)
{
    ListDlg dlg;
    dlg.Create(IDD_LIST);
    platform::PumpMessages();
    const auto t0 = Clock::now();
    CAutoListCtrl& l = dlg.list;
    l.InsertColumn(-1, L"", LVCFMT_LEFT, 50);
    l.InsertColumn(-1, L"Názov", LVCFMT_LEFT, 95);
    l.InsertColumn(-1, L"Dátum", LVCFMT_LEFT, 45);
    for (int i = 0; i < rows; ++i) {
        const int row = l.InsertItem(-1, L"  ");
        l.SetItemData(row, DWORD(i + 1));
        l.SetItemText(row, 1, Name(i + 1).c_str());
        l.SetItemText(row, 2, L"01.02.2024");
    }
    platform::PumpMessages();
    const double ms = MsSince(t0);
    dlg.DestroyWindow();
    platform::PumpMessages();
    return ms;
}

double BareList(int rows)
{
    QTreeWidget t;
    t.setGeometry(0, 25, 240, 205);
    t.setRootIsDecorated(false);
    t.setUniformRowHeights(true);
    QCoreApplication::processEvents();
    const auto t0 = Clock::now();
    t.setHeaderLabels({QString(), QStringLiteral("Názov"), QStringLiteral("Dátum")});
    for (int i = 0; i < rows; ++i) {
        auto* it = new QTreeWidgetItem;
        it->setText(0, QStringLiteral("  "));
        it->setData(0, Qt::UserRole, i + 1);
        it->setText(1, QString::fromStdWString(Name(i + 1)));
        it->setText(2, QStringLiteral("01.02.2024"));
        t.addTopLevelItem(it);
    }
    for (int c = 0; c < 3; ++c)
        t.resizeColumnToContents(c);
    QCoreApplication::processEvents();
    return MsSince(t0);
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The program started in this process; the time and memory of building its other screens.
void AllScreens()
{
    const std::string root = bench::TempFolder("wdl-screens-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/WDL_CE");
    platform::SetSleepScale(0);
    platform::SetModalHook([](HWND box) {
        for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
    if (!theApp.InitInstance())
        std::exit(1);
    // Built here rather than from the start's own zero timer, and the messages their
    // building posted handled (the first paint of the main screen among them).
    const long before = ResidentKb();
    const auto t0 = Clock::now();
    theApp.FinishStart();
    platform::PumpMessages();
    const double ms = MsSince(t0);
    std::printf("\nthe other 16 screens built after the main one (one run): %.1f ms, resident memory +%.1f MB\n", ms,
                double(ResidentKb() - before) / 1024);
    theApp.ExitInstance();
    platform::PumpMessages();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void Print(const char* what, const bench::PairResult& r)
{
    std::printf("%-34s  %10.3f  %10.3f  %s\n", what, r.a.median, r.b.median, bench::RatioText(r.ratio).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    constexpr int kPairs = 21;
    std::printf("window layer against bare Qt widgets, offscreen, in-process; %d interleaved pairs after one "
                "warm-up each\n\n",
                kPairs);
    std::printf("%-34s  %10s  %10s  %s\n", "", "layer ms", "bare ms", "ratio (lowest .. highest)");
    Print("screen of 14 edits, fonts set", bench::Pairs(kPairs, LayerEdits, BareEdits));
    for (int rows : {200, 4000}) {
        const std::string what = "list selection fill, " + std::to_string(rows) + " rows";
        Print(what.c_str(), bench::Pairs(kPairs, [rows] { return LayerList(rows); }, [rows] { return BareList(rows); }));
    }
    AllScreens();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("\npeak memory of the run: %ld kB\n", ru.ru_maxrss);
    return 0;
}
