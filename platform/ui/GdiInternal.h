#pragma once
// GDI object and device-context records (private to platform/ui).
#include "Gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

enum class GdiType { Brush, Pen, Font, Bitmap };

struct HGDIOBJ__ {
    GdiType type = GdiType::Brush;
    bool stock = false;
    COLORREF color = 0;
    bool hollow = false; // NULL_BRUSH, NULL_PEN
    int penStyle = PS_SOLID;
    int penWidth = 1;
    LOGFONT lf;
    QFont font;
    QImage image;
    int selectedIn = 0; // memory DCs holding the bitmap
};

struct DcState {
    HWND hwnd = nullptr;        // window DC
    HGDIOBJ bitmap = nullptr;   // memory DC: the selected bitmap
    bool memory = false;
    QPainter* painter = nullptr;
    bool ownPainter = false;
    QRect clip;                 // paint DC: the invalid area
    COLORREF text = 0;
    bool textSet = false;
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    QPoint pos;
};

struct HDC__ {
    CDC* dc;
};

namespace platform::ui {
HGDIOBJ NewGdi(GdiType t);
// Starts drawing through the context (window backing or selected bitmap); nullptr if none.
QPainter* DcPainter(DcState* st);
}
