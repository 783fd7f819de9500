#pragma once
// The widget of an edit control (private to platform/ui).
#include <QBrush>
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QTextLayout>

namespace platform::ui {

// The colour an edit's box is filled with: the application's window colour.
QBrush EditBackground();
// Whether Qt draws every control text (platform::DrawTextsWithQt), and the count of
// texts drawn by the controls themselves.
bool QtDrawsTexts();
void CountOwnTextPaint();

// An edit control: a frameless line edit on the system's window colour, with a 1-pixel
// black box when the window has a border (WS_BORDER, WS_EX_CLIENTEDGE, WS_EX_STATICEDGE)
// and the text 1 pixel inside it. Its own painting, not a style sheet, gives that look,
// so that creating an edit or changing its font costs no style sheet pass.
//
// Text that fits, left-aligned, in an edit without the focus or a selection is drawn here
// from a layout kept while text and font stay, with the pixels Qt's line edit gives (its
// layout, placing and style calls); everything else is left to the line edit. A repaint
// that reaches only the box's outline (a neighbour's or a label's edge over it) draws
// the outline alone. Every paint covers all it is asked to draw with opaque colours, so Qt
// draws nothing under an edit (not the dialog, nor a label's edge beneath it).
class EditBox : public QLineEdit {
public:
    explicit EditBox(QWidget* parent);
    void SetBorder(bool border);

    // The program's text (WM_SETTEXT: caret at the start, nothing selected) and selection
    // (EM_SETSEL) reach the line edit when anything else is asked of it (ApplyText), or
    // before Qt repaints (ApplyEditTexts): a text set and set back before then costs the
    // line edit no layout and no repaint, the last of several is the only one laid out, and
    // a selection set again and again (a field left and entered in one handler) is made once.
    void SetTextLater(const QString& text);
    void SetSelectionLater(int anchor, int caret);
    void ApplyText();
    // The text the edit holds: the one set last.
    QString HeldText() const { return m_pending ? m_pendingText : text(); }
    // The selection it holds (start <= end) and its caret.
    void HeldSelection(int& start, int& end, int& caret) const;
    // Selects from anchor to caret (caret may lie before the anchor) in the line edit, at once.
    void Select(int anchor, int caret);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool DrawPlainText(QPainter& p);
    void DrawBorder(QPainter& p) const;
    void Layout(const QString& text);

    void HoldBack();

    bool m_border = false;
    bool m_pending = false;
    QString m_pendingText;
    bool m_selPending = false;
    int m_selAnchor = 0, m_selCaret = 0;
    // Qt's line edit keeps the horizontal scroll of its last paint (taps are placed by it):
    // set when it drew text that did not fit, cleared when it drew fitting left-aligned
    // text (scroll 0, which the text drawn here also has).
    bool m_qtScrolled = false;
    // The text laid out as the line edit lays it out.
    QTextLayout m_layout;
    QString m_layoutText;
    QFont m_layoutFont;
    bool m_laidOut = false;
    int m_ascent = 0;          // of the laid-out line, rounded
    int m_widthUsed = 0;       // its natural width, rounded, + 1
    int m_textHeight = 0;      // of the text's bounding box
};

// Every edit's program text to its line edit (the message pump, before Qt's repaints).
void ApplyEditTexts();

} // namespace platform::ui
