#include "LabelBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include "EditBox.h"

#include <deque>

namespace platform::ui {
namespace {

std::shared_ptr<const LabelLine> LaidOut(const QString& text, const QFont& font, const QSize& size)
{
    static auto* recent = new std::deque<std::shared_ptr<const LabelLine>>; // newest first
    for (const auto& l : *recent)
        if (l->text == text && l->size == size && l->font == font)
            return l;
    auto l = std::make_shared<LabelLine>();
    l->text = text;
    l->font = font;
    l->size = size;
    l->layout.setText(text);
    l->layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    l->layout.setTextOption(option);
    l->layout.setCacheEnabled(true);
    l->layout.beginLayout();
    QTextLine line = l->layout.createLine();
    line.setLineWidth(qMax<qreal>(0, size.width()));
    line.setPosition(QPointF(0, 0));
    // The label lays out no line below one that reaches its bottom.
    l->whole = line.ascent() + line.descent() >= size.height() || !l->layout.createLine().isValid();
    l->layout.endLayout();
    recent->push_front(l);
    if (recent->size() > 8)
        recent->pop_back();
    return l;
}

} // namespace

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
    if (!m_line || m_line->text != t || m_line->size != r.size() || m_line->font != font())
        m_line = LaidOut(t, font(), r.size());
    if (!m_line->whole)
        return false;
    const QTextLine line = m_line->layout.lineAt(0);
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
