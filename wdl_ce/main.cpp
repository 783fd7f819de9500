#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel w(QString::fromUtf8("Inicializácia..."));
    w.setFixedSize(240, 320);
    w.show();
    return app.exec();
}
