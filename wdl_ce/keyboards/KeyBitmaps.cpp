#include "Keyboards.h"

#include <QString>

QImage LoadKeyBitmap(int id)
{
    if (id <= 0)
        return {};
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

void RegisterKeyBitmaps()
{
    VellSetBitmapLoader(&LoadKeyBitmap);
}
