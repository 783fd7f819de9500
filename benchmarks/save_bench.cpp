// A durable piece save as the user makes it: the device Enter on the log screen of the
// running program (in-process) until the log's row is committed, the screen's work
// included (Calc, Test, the save with its flush, history lines, the next record).
// The yardstick: one INSERT and COMMIT on a bare SQLite file in the same folder with the
// same durability (journal DELETE, synchronous FULL). Both wait the same pause before,
// as the user types between two saves, and run in interleaved pairs.
// Prints the medians and the median of the per-pair ratios with its spread (target <= 1.3).
#include "BenchSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <time.h>
#include <vector>

#include "Keyboards.h"
#include "PlatformSleep.h"
#include "VyrezyDlg.h"
#include "WdlApp.h"
#include "WdlBoxes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 41;
constexpr int kPauseMs = 150;

void Key(UINT vk)
{
    keybd_event(BYTE(vk), 0, 0, 0);
    keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
}

void TapLabel(CVellKeybDlg* scr, const wchar_t* label)
{
    for (CVellKeyboard* kb = scr->GetKeyboard(); kb; kb = kb->m_pNext)
        for (CVellKey* k = kb->m_pKeys; k && !k->m_bEnd; ++k)
            if (k->m_pszLabel && CString(k->m_pszLabel) == label) {
                auto* w = static_cast<QWidget*>(platform::WidgetOf(scr->m_hWnd));
                const QPointF p(CVellKeybDlg::KeyRect(*kb, *k).CenterPoint().x,
                                CVellKeybDlg::KeyRect(*kb, *k).CenterPoint().y);
                for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(w, &e);
                    platform::PumpMessages();
                }
                return;
            }
    std::fprintf(stderr, "no key %s\n", CString(label).ToUtf8().c_str());
    std::exit(1);
}

// CPU time of this thread: the work of a side without its waits for the disk.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long Count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = bench::TempFolder("wdl-save-bench");
    setenv("WDL_DEVICE_ROOT", root.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(root + "/WDL_CE");
    QApplication qt(argc, argv);
    platform::SetSleepScale(0);
    bool boxShown = false;
    platform::SetModalHook([&](HWND box) {
        boxShown = true;
        for (int id : {IDOK, int(IDC_BOX_OK), int(IDC_BOX_YES)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
    if (!theApp.InitInstance())
        return 1;
    const std::string dbFile = root + "/WDL_CE/WDL_CE.cdb";
    sqlite3* watch = nullptr;
    sqlite3_open_v2(dbFile.c_str(), &watch, SQLITE_OPEN_READWRITE, nullptr);
    bench::Exec(watch, "INSERT INTO WDL_Hlavicka (ID_File, Nazov, Prenos, Typ, Riadok28) VALUES (1, 'L1', 0, ' ', 'Bench')");

    CVyrezyDlg* scr = theApp.m_pVyrezyDlg;
    CurrentFileId = 1;
    theApp.SwitchToDialog(scr, FALSE);
    platform::PumpMessages();
    TapLabel(scr, L"SM");
    // The first log sets length and diameter in one go ("430": 4 m, 30 cm).
    for (wchar_t c : std::wstring(L"430"))
        Key(c);
    Key(VK_RETURN);
    platform::PumpMessages();
    if (Count(watch, "SELECT COUNT(*) FROM WDL_Vyrezy") != 1 || boxShown) {
        std::fprintf(stderr, "the first log was not saved\n");
        return 1;
    }

    const std::string bareFile = root + "/WDL_CE/bare.db";
    std::filesystem::copy_file(dbFile, bareFile);
    sqlite3* bare = nullptr;
    sqlite3_open_v2(bareFile.c_str(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    bench::Exec(bare, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(bare, "INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Sortiment, Akost, Dlzka, Priemer, "
                             "Kubatura) VALUES (?1, 1, ?1, 'SM', 'Vy', '1  ', 400, 30, 26)", -1, &ins, nullptr);

    long saved = 1, bareId = 1000;
    std::vector<double> enterCpu, bareCpu;
    auto r = bench::Pairs(
        kPairs,
        [&] {
            // The user types the next diameter, pauses, presses Enter.
            Key('3');
            Key('0');
            platform::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
            auto t0 = Clock::now();
            double c0 = CpuMs();
            Key(VK_RETURN);
            platform::PumpMessages();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            enterCpu.push_back(CpuMs() - c0);
            if (Count(watch, "SELECT COUNT(*) FROM WDL_Vyrezy") != ++saved || boxShown) {
                std::fprintf(stderr, "a log was not saved\n");
                std::exit(1);
            }
            return ms;
        },
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
            auto t0 = Clock::now();
            double c0 = CpuMs();
            bench::Exec(bare, "BEGIN");
            sqlite3_bind_int64(ins, 1, ++bareId);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            bench::Exec(bare, "COMMIT");
            bareCpu.push_back(CpuMs() - c0);
            return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        });
    std::printf("durable save of a log: device Enter on the log screen to the committed row, against one bare\n"
                "INSERT + COMMIT (journal DELETE, synchronous FULL), %d ms pause before each, %d interleaved pairs\n\n",
                kPauseMs, r.pairs);
    std::printf("  Enter on the log screen  %8.2f ms (%.2f .. %.2f)\n", r.a.median, r.a.low, r.a.high);
    std::printf("  bare commit              %8.2f ms (%.2f .. %.2f)\n", r.b.median, r.b.low, r.b.high);
    std::printf("  ratio                    %s   target <= 1.3\n", bench::RatioText(r.ratio).c_str());
    // Extra, outside the yardstick: the same two sides in CPU time of this thread (the
    // screen's own work shows here without the disk's noise).
    std::printf("  extra: CPU time          Enter %.2f ms, bare commit %.2f ms (medians)\n",
                bench::Summarise(enterCpu).median, bench::Summarise(bareCpu).median);
    sqlite3_finalize(ins);
    sqlite3_close(bare);
    sqlite3_close(watch);
    theApp.ExitInstance();
    std::filesystem::remove_all(root);
    return 0;
}
