// A second yardstick of the start benchmark: the bare Qt window of bare_qt_window.cpp
// with one text label on it, so that it pays, as WDL_CE does, for the font database and
// the drawing of text. Prints "WDL_SHOWN <steady clock ns>" when its event loop runs.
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
    QLabel label(QStringLiteral("Inicializácia..."), &w);
    label.move(10, 10);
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
