// The combo box's drop-down list as the handheld shows it: a plain list under the box, as
// high as the rest of the height the window was made with (whole rows, no more than its
// entries need), and always on the device screen. Where it does not fit under the box it
// opens above it; where it fits on neither side it takes the side with more room and is
// shortened to whole rows that fit, scrolled with its scroll bar.
#include "WndInternal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

// The application's style without the "list over the current entry" drop-down of some
// styles (a menu-like pop-up with hover scrollers): a list under the box with a scroll bar.
class DropDownListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QStyle* DropDownStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropDownListStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp); // goes with the application, after every widget
    }
    return style;
}

class DeviceComboBox : public QComboBox {
public:
    DeviceComboBox(HWND h, QWidget* parent) : QComboBox(parent), m_h(h)
    {
        setStyle(DropDownStyle());
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The list is placed when it is about to show, before the display maps its window:
        // the display never shows it where Qt first put it (off the device screen, or
        // with a row cut by the screen's edge).
        if (QWidget* list = view()->window(); list && list != window())
            list->installEventFilter(this);
    }

    void showPopup() override
    {
        const int row = RowHeight();
        if (row > 0)
            setMaxVisibleItems(std::max(1, (m_h->geom.height() - height() - ListFrame()) / row));
        QComboBox::showPopup();
        PlaceList(row);
    }

    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::Show && obj == view()->window())
            PlaceList(RowHeight());
        return QComboBox::eventFilter(obj, e);
    }

private:
    int RowHeight() const { return count() > 0 ? view()->sizeHintForRow(0) : 0; }
    // The list's frame, above and below its rows.
    int ListFrame() const
    {
        const auto* list = qobject_cast<const QFrame*>(view()->parentWidget());
        return list ? 2 * list->frameWidth() : 0;
    }

    // Qt has placed the list on the X screen; it moves onto the device screen.
    void PlaceList(int row)
    {
        QWidget* list = view()->window();
        if (!list || list == window() || !list->isVisible())
            return;
        const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        const QRect box(mapToGlobal(QPoint(0, 0)), size());
        QRect r = list->geometry();
        const int frame = ListFrame();
        const int below = area.bottom() - box.bottom(), above = box.top() - area.top();
        // Whole rows, as many as the entries need up to the rows the box's height leaves: not
        // the height Qt gave, which the edge of the display may have cut within a row.
        if (row > 0)
            r.setHeight(frame + std::min(count(), maxVisibleItems()) * row);
        if (r.height() > below && r.height() > above) {
            // Whole rows in the larger room (at least one, over the box's edge if need be).
            const int room = std::max(below, above) - frame;
            r.setHeight(frame + (row > 0 ? std::max(1, room / row) * row : room));
        }
        if (r.height() <= below || below >= above)
            r.moveTop(box.bottom() + 1);
        else
            r.moveBottom(box.top() - 1);
        r.setWidth(std::min(r.width(), area.width()));
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
        list->setGeometry(r);
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::EnsureVisible);
    }

    HWND m_h;
};

} // namespace

namespace platform::ui {

QComboBox* NewComboBox(HWND h, QWidget* parent) { return new DeviceComboBox(h, parent); }

} // namespace platform::ui
