#pragma once
// Tapping a screen as the user does: Qt mouse events on the screen's widget, which the
// window layer turns into its own WM_LBUTTONDOWN/WM_LBUTTONUP.
#include "afxwin.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

inline void SendMouse(HWND h, QEvent::Type type, int x, int y)
{
    auto* w = static_cast<QWidget*>(platform::WidgetOf(h));
    const QPointF local(x, y);
    const bool down = type == QEvent::MouseButtonPress;
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    platform::PumpMessages();
}

// Press at (x, y), lift at (ux, uy) (the same point unless given).
inline void Tap(CWnd& screen, int x, int y, int ux = -1, int uy = -1)
{
    SendMouse(screen.m_hWnd, QEvent::MouseButtonPress, x, y);
    SendMouse(screen.m_hWnd, QEvent::MouseButtonRelease, ux < 0 ? x : ux, uy < 0 ? y : uy);
}
