// The yardstick of the start benchmark: a bare Qt program that shows one 240 x 320 window
// at the display's origin with one text label, as WDL_CE shows its device screen, and runs
// its event loop until it is ended. Qt paints the window with its label when the display
// has exposed it and hands the frame to the X server then; the benchmark sees that frame on
// the server.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.setFixedSize(240, 320);
    w.move(0, 0);
    QLabel label(QStringLiteral("Inicializácia..."), &w);
    label.move(10, 10);
    w.show();
    return app.exec();
}
