// The yardsticks of the start benchmark: a bare Qt program that shows one 240 x 320
// window and ends as soon as its event loop runs, printing that moment
// ("WDL_SHOWN <steady clock ns>") as WDL_CE does under WDL_EXIT_AFTER_START=1.
// Built a second time with BARE_WITH_LABEL: the same window with one text label, so that
// it pays, as WDL_CE does, for the font database and the drawing of text.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setFixedSize(240, 320);
#ifdef BARE_WITH_LABEL
    QLabel label(QStringLiteral("Inicializácia..."), &w);
    label.move(10, 10);
#endif
    w.show();
    QTimer::singleShot(0, &app, [&app] {
        std::printf("WDL_SHOWN %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()));
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
