/*
 * Hands the keyboard engine its key images, with ids of zero or less giving none.
 */
#include "Keyboards.h"

#include <QString>

QImage LoadKeyBitmap(int id)
{
    if (id <= 0)
        return {};
    return VellBitmapResource(id);
}

void RegisterKeyBitmaps()
{
    VellSetBitmapLoader(&LoadKeyBitmap);
}
