#include "LabelBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include "EditBox.h"

namespace platform::ui {

void LabelBox::paintEvent(QPaintEvent* e)
{
    if (!QtDrawsTexts() && DrawPlainText()) {
        CountOwnTextPaint();
        return;
    }
    QLabel::paintEvent(e);
}

// The label's drawing of its text (the style's item text, a text layout with the label's
// width as line width, placed at the top left, clipped to the label when it reaches
// beyond) for one line of plain text. False (nothing drawn) for any other case.
bool LabelBox::DrawPlainText()
{
    const QString t = text();
    if (t.isEmpty() || !pixmap().isNull() || frameWidth() != 0 || margin() != 0 || indent() > 0 || !isEnabled() ||
        !wordWrap() || alignment() != (Qt::AlignTop | Qt::AlignLeft) ||
        layoutDirection() != Qt::LeftToRight || t.isRightToLeft() || contentsMargins() != QMargins() ||
        textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(t)) || font().underline() || font().overline() ||
        font().strikeOut() || style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return false;
    for (QChar c : t)
        if (c == u'&' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x9c) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    const QRect r = contentsRect();
    if (t != m_layoutText || font() != m_layoutFont || r.width() != m_layoutWidth) {
        m_layoutText = t;
        m_layoutFont = font();
        m_layoutWidth = r.width();
        m_layout.setText(t);
        m_layout.setFont(m_layoutFont);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        line.setLineWidth(qMax<qreal>(0, r.width()));
        line.setPosition(QPointF(0, 0));
        // The label lays out no line below one that reaches its bottom.
        m_oneLine = line.ascent() + line.descent() >= r.height() || !m_layout.createLine().isValid();
        m_layout.endLayout();
    }
    if (!m_oneLine)
        return false;
    const QTextLine line = m_layout.lineAt(0);
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    p.setPen(QPen(opt.palette.brush(foregroundRole()), p.pen().widthF()));
    const QRectF bounds(r.x(), r.y(), line.naturalTextWidth(), line.ascent() + line.descent());
    if (!QRectF(r).contains(bounds))
        p.setClipRect(QRectF(r), Qt::IntersectClip);
    line.draw(&p, QPointF(r.x(), r.y()));
    return true;
}

} // namespace platform::ui
