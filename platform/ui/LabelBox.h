#pragma once
// The widget of a static text control (private to platform/ui).
#include <QFont>
#include <QSize>
#include <QLabel>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace platform::ui {

// A static control's text laid out as Qt's label lays out its first line, for one text,
// font and size.
struct LabelLine {
    QString text;
    QFont font;
    QSize size;
    QTextLayout layout;
    bool whole = false; // the first line is all the label shows
};

// A static control's text. Plain text in one line (or whose first line already reaches the
// label's bottom), top-left aligned and wrapped in an enabled label without frame, margin
// or indent, is drawn here with the pixels of Qt's label (the same layout and placing as
// its text drawing); everything else is left to the label. The last few layouts are kept
// for every label, so a text moved from one label to another of the same font and size
// (the history lines) is not laid out again.
class LabelBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool DrawPlainText();

    std::shared_ptr<const LabelLine> m_line;
};

} // namespace platform::ui
