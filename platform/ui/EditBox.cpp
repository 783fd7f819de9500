#include "EditBox.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <vector>

#include "Wnd.h"

namespace {

bool g_qtDrawsTexts = false;
std::vector<QPointer<platform::ui::EditBox>> g_textsPending;
int g_ownTextPaints = 0;

// The line edit's own spacing between its contents rectangle and the text.
constexpr int kVerticalMargin = 1;
constexpr int kHorizontalMargin = 2;

// The text the line edit shows: control characters and line breaks as spaces.
QString ShownText(QString t)
{
    for (QChar& c : t)
        if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = QChar(0x20);
    return t;
}

} // namespace

namespace platform {
int DrawTextsWithQt(BOOL on)
{
    g_qtDrawsTexts = on;
    return std::exchange(g_ownTextPaints, 0);
}
} // namespace platform

namespace platform::ui {

bool QtDrawsTexts() { return g_qtDrawsTexts; }
void CountOwnTextPaint() { ++g_ownTextPaints; }

QBrush EditBackground() { return QGuiApplication::palette().brush(QPalette::Active, QPalette::Base); }

EditBox::EditBox(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, EditBackground().isOpaque());
}

void EditBox::HoldBack()
{
    if (!m_pending && !m_selPending)
        g_textsPending.emplace_back(this);
}

void EditBox::SetTextLater(const QString& text)
{
    HoldBack();
    m_pending = true;
    m_pendingText = text;
    m_selPending = false; // a new text has its caret at the start
}

void EditBox::SetSelectionLater(int anchor, int caret)
{
    HoldBack();
    m_selPending = true;
    m_selAnchor = anchor;
    m_selCaret = caret;
}

void EditBox::HeldSelection(int& start, int& end, int& caret) const
{
    if (m_selPending) {
        start = std::min(m_selAnchor, m_selCaret);
        end = std::max(m_selAnchor, m_selCaret);
        caret = m_selCaret;
    } else if (m_pending) {
        start = end = caret = 0;
    } else if (hasSelectedText()) {
        start = selectionStart();
        end = start + int(selectedText().size());
        caret = cursorPosition();
    } else {
        start = end = caret = cursorPosition();
    }
}

void EditBox::ApplyText()
{
    if (m_pending) {
        m_pending = false;
        const QString t = std::move(m_pendingText);
        m_pendingText.clear();
        // The text it already shows, the caret at its start and nothing selected: the line
        // edit stays as it is (it would lay out and draw the same again).
        if (t != text() || cursorPosition() != 0 || hasSelectedText()) {
            const QSignalBlocker block(this);
            setText(t);
            if (!m_selPending) // a selection held places the caret next
                setCursorPosition(0);
        }
    }
    if (m_selPending) {
        m_selPending = false;
        Select(m_selAnchor, m_selCaret);
    }
}

void EditBox::Select(int anchor, int caret)
{
    // Qt's line edit may still hold queued work of its own from an earlier change (a new
    // text), which would drop a selection made before it runs: it runs first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const QSignalBlocker block(this);
    if (anchor == caret)
        setCursorPosition(caret);
    else
        setSelection(anchor, caret - anchor);
    // Qt's line edit shows its caret again on a new selection, with or without the focus,
    // and then never takes it away (it no longer blinks). A Win32 edit without the focus
    // shows none: a focus-out of the window's kind hides it and keeps the selection.
    if (!hasFocus() && hasSelectedText()) {
        QFocusEvent hide(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(this, &hide);
    }
}

void ApplyEditTexts()
{
    // Taken first: applying a text may run code that sets another.
    while (!g_textsPending.empty()) {
        std::vector<QPointer<EditBox>> edits;
        edits.swap(g_textsPending);
        for (const QPointer<EditBox>& e : edits)
            if (e)
                e->ApplyText();
    }
}

void EditBox::SetBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    setTextMargins(border, border, border, border);
    update();
}

void EditBox::paintEvent(QPaintEvent* e)
{
    ApplyText(); // a paint outside the pump's order (a grab, say) shows the text set last
    const int w = width(), hgt = height();
    if (m_border && w > 2 && hgt > 2 && !e->region().intersects(QRect(1, 1, w - 2, hgt - 2))) {
        QPainter p(this); // the outline covers all there is to draw
        DrawBorder(p);
        return;
    }
    {
        QPainter p(this);
        p.fillRect(rect(), EditBackground());
        if (!g_qtDrawsTexts && DrawPlainText(p)) {
            CountOwnTextPaint();
            DrawBorder(p);
            return;
        }
    }
    QLineEdit::paintEvent(e);
    if (m_border) {
        QPainter p(this);
        DrawBorder(p);
    }
}

void EditBox::DrawBorder(QPainter& p) const
{
    if (!m_border)
        return;
    // The 1-pixel outline drawRect gives, as four fills (a stroked rectangle costs as much
    // as the rest of the edit's painting).
    const int w = width(), hgt = height();
    if (w < 2 || hgt < 2) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    const QColor black(Qt::black);
    p.fillRect(QRect(0, 0, w, 1), black);
    p.fillRect(QRect(0, hgt - 1, w, 1), black);
    p.fillRect(QRect(0, 0, 1, hgt), black);
    p.fillRect(QRect(w - 1, 0, 1, hgt), black);
}

void EditBox::Layout(const QString& text)
{
    if (m_laidOut && text == m_layoutText && font() == m_layoutFont)
        return;
    m_layoutText = text;
    m_layoutFont = font();
    m_laidOut = true;
    m_layout.setText(ShownText(text));
    m_layout.setFont(m_layoutFont);
    QTextOption option = m_layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    m_layout.endLayout();
    m_ascent = qRound(line.ascent());
    m_widthUsed = qRound(line.naturalTextWidth()) + 1;
    m_textHeight = QFontMetrics(m_layoutFont).boundingRect(text).height();
}

// The line edit's painting for text without a caret, selection or scrolling: its panel,
// then the text at the place it gives it. False (nothing drawn) for any other case.
bool EditBox::DrawPlainText(QPainter& p)
{
    const QString t = text();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const bool simple = echoMode() == QLineEdit::Normal && inputMask().isEmpty() &&
                        layoutDirection() == Qt::LeftToRight && !t.isRightToLeft() &&
                        (horizontal == Qt::AlignLeft || horizontal == Qt::AlignJustify);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics fm = fontMetrics();
    bool fits = false;
    QRect lineRect;
    if (simple) {
        Layout(t);
        const int fmHeight = qMax(m_textHeight, fm.height());
        int top;
        switch (alignment() & Qt::AlignVertical_Mask) {
        case Qt::AlignBottom: top = r.y() + r.height() - fmHeight - kVerticalMargin; break;
        case Qt::AlignTop: top = r.y() + kVerticalMargin; break;
        default: top = r.y() + (r.height() - fmHeight + 1) / 2; break;
        }
        lineRect = QRect(r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, fmHeight);
        fits = m_widthUsed <= lineRect.width();
    }
    const bool plain = simple && fits && !hasFocus() && !hasSelectedText() && placeholderText().isEmpty();
    if (!plain || m_qtScrolled) {
        // The line edit draws it, and scrolls unless the text fits left-aligned.
        m_qtScrolled = !(simple && fits);
        return false;
    }
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    p.setClipRect(r);
    p.setPen(palette().text().color());
    m_layout.draw(&p, lineRect.topLeft() - QPoint(0, m_ascent - fm.ascent()), {}, r);
    p.setClipping(false);
    return true;
}

} // namespace platform::ui
