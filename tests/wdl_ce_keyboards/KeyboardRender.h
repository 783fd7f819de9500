#pragma once
// A plain renderer of a keyboard chain for screenshots: frames, labels, bitmaps,
// as the keyboard engine draws them on a 240 x 320 screen.
#include <QImage>

#include "VellKeyboard.h"

QImage RenderKeyboard(const CVellKeyboard& kb);
