#pragma once
// The widget of a static text control (private to platform/ui).
#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextLayout>

namespace platform::ui {

// A static control's text. Plain text in one line (or whose first line already reaches the
// label's bottom), top-left aligned and wrapped in an enabled label without frame, margin
// or indent, is drawn here from a layout kept while text, font and width stay, with the
// pixels of Qt's label (the same layout and placing as its text drawing); everything else
// is left to the label.
class LabelBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool DrawPlainText();

    QTextLayout m_layout;
    QString m_layoutText;
    QFont m_layoutFont;
    int m_layoutWidth = -1;
    bool m_oneLine = false;
};

} // namespace platform::ui
