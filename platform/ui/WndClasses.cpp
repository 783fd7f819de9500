// The built-in window classes over Qt widgets, and Qt input turned into window messages.
#include "Ctrls.h"
#include "EditBox.h"
#include "LabelBox.h"
#include "GdiInternal.h"
#include "WndInternal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <unordered_map>

using namespace platform::ui;

namespace {

// The window record of each layer widget, asked for on every event the filter sees (a
// hash instead of a named property, whose lookup searches the class's properties first).
// Never freed: a widget may go after static destruction.
std::unordered_map<const QObject*, HWND>& Records()
{
    static auto* records = new std::unordered_map<const QObject*, HWND>;
    return *records;
}
bool g_forwarding = false;
bool g_strokeDropped = false; // the last press was dropped: its moves and release go too

// An edit's colours: its box in the window colour, and what the palette leaves open taken
// from the application, not from the dialog (as for its font, see ApplyFont).
void SetEditBase(QPalette& pal)
{
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, EditBackground().color());
    pal.setResolveMask(~QPalette::ResolveMask(0));
}

class LayerWidget : public QWidget {
public:
    HWND h;
    explicit LayerWidget(HWND hw, QWidget* parent) : QWidget(parent), h(hw)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void paintEvent(QPaintEvent* e) override
    {
        // Only the parts to be drawn, each on its own: Qt splits a tall image copy over its
        // thread pool, whose sleeping threads take longer to wake than a control's strip
        // takes to copy (a control's repaint draws the window under it).
        QPainter p(this);
        const bool surface = Alive(h) && !h->backing.isNull();
        for (const QRect& r : e->region()) {
            if (surface)
                p.drawImage(r.topLeft(), h->backing, r);
            else
                p.fillRect(r, Qt::white);
        }
    }
};

HWND RecordOf(QObject* o)
{
    const auto& records = Records();
    for (; o; o = o->parent()) {
        auto it = records.find(o);
        if (it != records.end())
            return Alive(it->second) ? it->second : nullptr;
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

UINT QtKeyToVk(int key, const QString& text)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    default: break;
    }
    if (!text.isEmpty()) {
        QChar c = text.at(0).toUpper();
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            return c.unicode();
    }
    return 0;
}

// Routes Qt's raw input into the layer's queue.
class InputFilter : public QObject {
public:
    explicit InputFilter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (!obj->isWidgetType())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (g_forwarding)
                return false;
            // Every key of the device screen goes to the layer's queue, whichever widget Qt
            // gave it to; the layer delivers it to its own focus.
            QWidget* w = static_cast<QWidget*>(obj);
            if (!RecordOf(obj) && w->window() != DeviceScreen())
                return false;
            auto* ke = static_cast<QKeyEvent*>(e);
            bool down = e->type() == QEvent::KeyPress;
            UINT vk = QtKeyToVk(ke->key(), ke->text());
            wchar_t ch = 0;
            if (down && !ke->text().isEmpty()) {
                QChar c = ke->text().at(0);
                ch = c.unicode() == 0x7F ? 0 : wchar_t(c.unicode());
                if (ke->key() == Qt::Key_Enter)
                    ch = L'\r';
            }
            if (vk || ch)
                QueueUserKey(vk, down, ch, ke->timestamp());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            HWND h = RecordOf(obj);
            if (!h)
                return false;
            bool own = h->widget == obj;
            bool layerHandled = h->kind == WndKind::Generic || h->kind == WndKind::Dialog ||
                                h->kind == WndKind::Edit || h->kind == WndKind::Button ||
                                h->kind == WndKind::Static;
            // A window under a running modal box, or disabled, gets no input at all: the press
            // is dropped here, not queued. (A disabled control's press goes to its parent.)
            if (!h->topLevel()->enabled)
                return true;
            if (e->type() == QEvent::MouseMove && !(me->buttons() & Qt::LeftButton))
                return own;
            if (e->type() != QEvent::MouseMove && me->button() != Qt::LeftButton)
                return own;
            // A press made before its window was on the display, or on a window that lay over
            // it then and has gone since, is dropped, and the stroke it begins with it.
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
                QWidget* screen = DeviceScreen();
                const QPoint at = screen ? screen->mapFromGlobal(me->globalPosition().toPoint()) : QPoint();
                g_strokeDropped = !MadeOnDisplay(h, QRect(at, QSize(1, 1)), me->timestamp(), false);
            }
            if (g_strokeDropped)
                return true;
            // Qt turns the second press of a quick pair into a double click; Win32 gives
            // WM_LBUTTONDBLCLK only to a class with CS_DBLCLKS, every other window a second press.
            UINT msg = e->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                       : e->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                       : e->type() == QEvent::MouseButtonDblClick
                           ? (WantsDoubleClicks(h) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                           : WM_MOUSEMOVE;
            if (layerHandled) {
                if (!own)
                    return false;
                QPoint pt = me->position().toPoint();
                HWND target = MouseTarget(h, pt);
                if (target)
                    QueueUserMouse(target, msg, pt, me->timestamp());
                return true;
            }
            // Controls whose mouse handling Qt keeps: the layer sees the press for focus. A
            // disabled one is left to Qt, which passes the press on to its parent.
            if (!h->enabled)
                return false;
            if (msg == WM_LBUTTONDOWN && h->widget) {
                QPoint p = h->widget->mapFromGlobal(me->globalPosition().toPoint());
                QueueUserMouse(h, msg, p, me->timestamp());
            }
            return false;
        }
        case QEvent::Wheel: {
            HWND h = RecordOf(obj);
            return h && !h->topLevel()->enabled;
        }
        case QEvent::Paint: {
            HWND h = RecordOf(obj);
            if (h && h->widget == obj &&
                (h->kind == WndKind::Edit || h->kind == WndKind::Static || h->kind == WndKind::Button ||
                 h->kind == WndKind::Combo))
                ApplyCtlColor(h);
            return false;
        }
        case QEvent::Close: {
            HWND h = RecordOf(obj);
            if (h && h->widget == obj && !(h->style & WS_CHILD) && !h->destroying) {
                PostMessage(h, WM_CLOSE, 0, 0);
                e->ignore();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
};

void InstallFilter()
{
    static InputFilter* f = nullptr;
    if (!f && qApp) {
        f = new InputFilter(qApp); // goes with the application
        qApp->installEventFilter(f);
        QObject::connect(qApp, &QObject::destroyed, [] { f = nullptr; });
    }
}

// An edit's widget as it is, its program text possibly still to come (see EditBox).
EditBox* Box(HWND h)
{
    return h->kind == WndKind::Edit ? static_cast<EditBox*>(qobject_cast<QLineEdit*>(h->widget.data())) : nullptr;
}

// An edit's line edit, holding the text set last.
QLineEdit* Edit(HWND h)
{
    EditBox* b = Box(h);
    if (b)
        b->ApplyText();
    return b;
}

// Static text as Win32 draws it: "&&" is "&", a single "&" marks a mnemonic (dropped).
QString PrefixText(const std::wstring& t, bool noPrefix)
{
    QString s = QString::fromStdWString(t);
    if (noPrefix)
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

void ApplyStaticLook(HWND h)
{
    auto* l = qobject_cast<QLabel*>(h->widget.data());
    if (!l)
        return;
    DWORD type = h->style & 0x1F;
    if (type == SS_BITMAP) {
        const QImage* img = platform::BitmapImage(h->bitmap);
        l->setPixmap(img ? QPixmap::fromImage(*img) : QPixmap());
        return;
    }
    Qt::Alignment a = Qt::AlignTop;
    if (type == SS_CENTER)
        a |= Qt::AlignHCenter;
    else if (type == SS_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (h->style & SS_CENTERIMAGE)
        a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
    // Each of these lays the label out again and repaints it, even for what it has already.
    if (l->alignment() != a)
        l->setAlignment(a);
    if (l->wordWrap() != (type <= SS_RIGHT))
        l->setWordWrap(type <= SS_RIGHT);
    l->setText(PrefixText(h->text, h->style & SS_NOPREFIX));
}

void ApplyEditLook(HWND h)
{
    QLineEdit* e = Edit(h);
    if (!e)
        return;
    e->setReadOnly(h->style & ES_READONLY);
    e->setEchoMode((h->style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    DWORD al = h->style & 3;
    e->setAlignment((al == ES_CENTER ? Qt::AlignHCenter : al == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                    Qt::AlignVCenter);
    static_cast<EditBox*>(e)->SetBorder((h->style & WS_BORDER) ||
                                        (h->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)));
}

void EditGetSel(HWND h, int& s, int& e)
{
    int caret;
    if (EditBox* b = Box(h))
        b->HeldSelection(s, e, caret);
    else
        s = e = 0;
}

// Selects from anchor to caret (caret may lie before the anchor).
void EditSetSel(HWND h, int anchor, int caret)
{
    if (EditBox* b = Box(h)) {
        b->ApplyText();
        b->Select(anchor, caret);
    }
}

std::wstring EditText(HWND h)
{
    EditBox* b = Box(h);
    return b ? FromQt(b->HeldText()) : std::wstring();
}

void EditReplace(HWND h, int s, int e, const QString& with)
{
    QLineEdit* le = Edit(h);
    QString t = le->text();
    t.replace(s, e - s, with);
    const QSignalBlocker block(le);
    le->setText(t);
    le->setCursorPosition(s + int(with.size()));
}

void Beep() { MessageBeep(0); }

// Qt's focus among the edits follows the layer's, late: the edit whose WM_SETFOCUS came last
// (without a WM_KILLFOCUS since) gets it when the pump next lets Qt run (ApplyEditFocus). A
// handler that moves the focus from edit to edit and back costs Qt no focus change.
QPointer<EditBox> g_qtFocusWanted;
bool g_qtFocusPending = false;

void QtFocusLater(EditBox* wanted)
{
    g_qtFocusWanted = wanted;
    if (!g_qtFocusPending) {
        g_qtFocusPending = true;
        WakePump();
    }
}

LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    EditBox* box = Box(h);
    if (!box)
        return GenericProc(h, msg, w, l);
    // Setting and reading the text and the selection, and the focus moves, leave the line
    // edit alone; everything else needs it.
    if (msg != WM_SETTEXT && msg != WM_GETTEXT && msg != WM_GETTEXTLENGTH && msg != EM_SETSEL &&
        msg != EM_GETSEL && msg != EM_SCROLLCARET && msg != WM_SETFOCUS && msg != WM_KILLFOCUS)
        box->ApplyText();
    QLineEdit* le = box;
    switch (msg) {
    case WM_SETTEXT: {
        // A screen refills every edit, often with what it shows, and may set a text and set
        // it back in one handler: the line edit gets the last one before it is drawn.
        box->SetTextLater(ToQt(l ? reinterpret_cast<LPCWSTR>(l) : L""));
        NotifyParent(h, EN_UPDATE);
        NotifyParent(h, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::wstring t = EditText(h);
        int n = std::min<int>(int(t.size()), int(w) - 1);
        if (n < 0)
            return 0;
        auto* buf = reinterpret_cast<LPWSTR>(l);
        std::copy(t.begin(), t.begin() + n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(box->HeldText().size());
    case WM_CHAR: {
        wchar_t ch = wchar_t(w);
        if (h->style & ES_READONLY)
            return 0;
        int s, e;
        EditGetSel(h, s, e);
        if (ch == 8) {
            if (s != e)
                EditReplace(h, s, e, QString());
            else if (s > 0)
                EditReplace(h, s - 1, s, QString());
            else
                return 0;
            NotifyParent(h, EN_UPDATE);
            NotifyParent(h, EN_CHANGE);
            return 0;
        }
        if (ch == 0x16) { // Ctrl+V
            Send(h, WM_PASTE, 0, 0);
            return 0;
        }
        if (ch == 0x03) {
            Send(h, WM_COPY, 0, 0);
            return 0;
        }
        if (ch == 0x18) {
            Send(h, WM_CUT, 0, 0);
            return 0;
        }
        if (ch < 0x20)
            return 0;
        if (h->style & ES_UPPERCASE)
            ch = wchar_t(towupper(ch));
        else if (h->style & ES_LOWERCASE)
            ch = wchar_t(towlower(ch));
        if ((h->style & ES_NUMBER) && !(ch >= L'0' && ch <= L'9')) {
            Beep();
            return 0;
        }
        int len = int(le->text().size());
        if (len - (e - s) + 1 > h->limit) {
            Beep();
            NotifyParent(h, EN_MAXTEXT);
            return 0;
        }
        EditReplace(h, s, e, QString(QChar(char16_t(ch))));
        NotifyParent(h, EN_UPDATE);
        NotifyParent(h, EN_CHANGE);
        return 0;
    }
    case WM_KEYDOWN: {
        int s, e;
        EditGetSel(h, s, e);
        int len = int(le->text().size());
        bool shift = GetKeyState(VK_SHIFT) < 0;
        int caret = le->cursorPosition();
        int anchor = (s == e) ? caret : (caret == s ? e : s);
        auto moveTo = [&](int pos) {
            pos = std::clamp(pos, 0, len);
            EditSetSel(h, shift ? anchor : pos, pos);
        };
        switch (w) {
        case VK_LEFT: moveTo(!shift && s != e ? s : caret - 1); break;
        case VK_RIGHT: moveTo(!shift && s != e ? e : caret + 1); break;
        case VK_HOME: moveTo(0); break;
        case VK_END: moveTo(len); break;
        case VK_DELETE:
            if (h->style & ES_READONLY)
                break;
            if (s != e)
                EditReplace(h, s, e, QString());
            else if (s < len)
                EditReplace(h, s, s + 1, QString());
            else
                break;
            NotifyParent(h, EN_UPDATE);
            NotifyParent(h, EN_CHANGE);
            break;
        default: break;
        }
        return 0;
    }
    case EM_SETSEL: {
        int s = int(intptr_t(w)), e = int(l);
        const int len = int(box->HeldText().size());
        if (s == -1) {
            int start, end, caret;
            box->HeldSelection(start, end, caret);
            box->SetSelectionLater(caret, caret);
            return 0;
        }
        if (e < 0 || e > len)
            e = len;
        if (s < 0 || s > len)
            s = len;
        box->SetSelectionLater(s, e);
        return 0;
    }
    case EM_GETSEL: {
        int s, e;
        EditGetSel(h, s, e);
        if (w)
            *reinterpret_cast<DWORD*>(w) = DWORD(s);
        if (l)
            *reinterpret_cast<DWORD*>(l) = DWORD(e);
        return LRESULT(MAKELONG(WORD(s), WORD(e)));
    }
    case EM_REPLACESEL: {
        int s, e;
        EditGetSel(h, s, e);
        EditReplace(h, s, e, QString::fromWCharArray(l ? reinterpret_cast<LPCWSTR>(l) : L""));
        NotifyParent(h, EN_UPDATE);
        NotifyParent(h, EN_CHANGE);
        return 0;
    }
    case EM_LIMITTEXT:
        h->limit = w ? int(w) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return h->limit;
    case EM_SETREADONLY:
        if (w)
            h->style |= ES_READONLY;
        else
            h->style &= ~ES_READONLY;
        ApplyEditLook(h);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case EM_SCROLLCARET:
        return TRUE;
    case EM_GETLINECOUNT:
        return 1;
    case WM_COPY:
    case WM_CUT: {
        int s, e;
        EditGetSel(h, s, e);
        if (s == e)
            return 0;
        QApplication::clipboard()->setText(le->text().mid(s, e - s));
        if (msg == WM_CUT && !(h->style & ES_READONLY)) {
            EditReplace(h, s, e, QString());
            NotifyParent(h, EN_CHANGE);
        }
        return 0;
    }
    case WM_PASTE:
    case WM_CLEAR: {
        if (h->style & ES_READONLY)
            return 0;
        int s, e;
        EditGetSel(h, s, e);
        QString with = msg == WM_PASTE ? QApplication::clipboard()->text() : QString();
        if (msg == WM_CLEAR && s == e)
            return 0;
        EditReplace(h, s, e, with.left(std::max(0, h->limit - int(le->text().size()) + (e - s))));
        NotifyParent(h, EN_CHANGE);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        QtFocusLater(box);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        QtFocusLater(g_qtFocusWanted == box ? nullptr : g_qtFocusWanted.data());
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h)
            SetFocus(h);
        if (!Alive(h))
            return 0;
        int pos = le->cursorPositionAt(QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        EditSetSel(h, pos, pos);
        SetCapture(h);
        return 0;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        EditSetSel(h, 0, int(le->text().size()));
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_SETTEXT:
        h->text = l ? reinterpret_cast<LPCWSTR>(l) : L"";
        ApplyStaticLook(h);
        return TRUE;
    case STM_SETIMAGE: {
        HBITMAP old = h->bitmap;
        h->bitmap = reinterpret_cast<HBITMAP>(l);
        ApplyStaticLook(h);
        return LRESULT(old);
    }
    case WM_LBUTTONUP:
        if (h->style & SS_NOTIFY)
            NotifyParent(h, STN_CLICKED);
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}

DWORD ButtonType(HWND h) { return h->style & BS_TYPEMASK; }

void ButtonSync(HWND h)
{
    auto* b = qobject_cast<QAbstractButton*>(h->widget.data());
    if (!b)
        return;
    const QSignalBlocker block(b);
    if (b->isCheckable())
        b->setChecked(h->check == BST_CHECKED);
    b->setDown(h->pushed);
}

void ButtonClick(HWND h)
{
    DWORD t = ButtonType(h);
    if (t == BS_AUTOCHECKBOX)
        h->check = h->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (t == BS_AUTO3STATE)
        h->check = (h->check + 1) % 3;
    else if (t == BS_AUTORADIOBUTTON) {
        // Uncheck the other automatic radio buttons of the group.
        if (h->parent) {
            auto& sib = h->parent->children;
            auto it = std::find(sib.begin(), sib.end(), h);
            auto first = it;
            while (first != sib.begin() && !((*first)->style & WS_GROUP))
                --first;
            for (auto j = first; j != sib.end(); ++j) {
                if (j != first && ((*j)->style & WS_GROUP))
                    break;
                if (*j != h && (*j)->kind == WndKind::Button && ButtonType(*j) == BS_AUTORADIOBUTTON) {
                    (*j)->check = BST_UNCHECKED;
                    ButtonSync(*j);
                }
            }
        }
        h->check = BST_CHECKED;
    }
    ButtonSync(h);
    NotifyParent(h, BN_CLICKED);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto* b = qobject_cast<QAbstractButton*>(h->widget.data());
    switch (msg) {
    case WM_SETTEXT:
        h->text = l ? reinterpret_cast<LPCWSTR>(l) : L"";
        if (b)
            b->setText(QString::fromStdWString(h->text));
        else if (auto* g = qobject_cast<QGroupBox*>(h->widget.data()))
            g->setTitle(QString::fromStdWString(h->text));
        return TRUE;
    case BM_GETCHECK:
        return h->check;
    case BM_SETCHECK:
        h->check = int(w);
        ButtonSync(h);
        return 0;
    case BM_GETSTATE:
        return h->check | (h->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
        h->pushed = w != 0;
        ButtonSync(h);
        return 0;
    case BM_SETSTYLE:
        h->style = (h->style & ~0xFFFFu) | DWORD(w & 0xFFFF);
        return 0;
    case BM_CLICK:
        if (h->enabled)
            ButtonClick(h);
        return 0;
    case WM_LBUTTONDOWN:
        if (ButtonType(h) == BS_GROUPBOX)
            return 0;
        if (GetFocus() != h)
            SetFocus(h);
        if (!Alive(h))
            return 0;
        h->pushed = true;
        ButtonSync(h);
        SetCapture(h);
        return 0;
    case WM_LBUTTONUP: {
        bool was = h->pushed;
        h->pushed = false;
        ButtonSync(h);
        if (GetCapture() == h)
            ReleaseCapture();
        QPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (was && QRect(0, 0, h->geom.width(), h->geom.height()).contains(p))
            ButtonClick(h);
        return 0;
    }
    case WM_KEYDOWN:
        if (w == VK_SPACE) {
            h->pushed = true;
            ButtonSync(h);
        }
        return 0;
    case WM_KEYUP:
        if (w == VK_SPACE && h->pushed) {
            h->pushed = false;
            ButtonSync(h);
            ButtonClick(h);
        }
        return 0;
    case WM_GETDLGCODE: {
        DWORD t = ButtonType(h);
        if (t == BS_DEFPUSHBUTTON)
            return 0x2000 | 0x0010;
        if (t == BS_PUSHBUTTON)
            return 0x2000 | 0x0020;
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON)
            return 0x2000 | 0x0040;
        if (t == BS_GROUPBOX)
            return 0x0100;
        return 0x2000;
    }
    default:
        return GenericProc(h, msg, w, l);
    }
}

} // namespace

namespace platform::ui {

void ApplyEditFocus()
{
    if (!g_qtFocusPending)
        return;
    g_qtFocusPending = false;
    EditBox* wanted = g_qtFocusWanted;
    if (auto* old = dynamic_cast<EditBox*>(QApplication::focusWidget()); old && old != wanted) {
        // A Win32 edit keeps its selection without the focus (drawn only with ES_NOHIDESEL,
        // see ApplyCtlColor); Qt's line edit drops it when it loses Qt's focus, at once or
        // from its own posted events, so it is put back after both.
        old->ApplyText();
        HWND h = RecordOf(old);
        if (!h || Box(h) != old) {
            old->clearFocus();
        } else {
            int s, e;
            EditGetSel(h, s, e);
            int caret = old->cursorPosition();
            auto keep = [h, anchor = caret == s ? e : s, caret, text = old->text()] {
                QLineEdit* edit = Alive(h) ? Edit(h) : nullptr;
                if (!edit || GetFocus() == h || edit->text() != text)
                    return;
                EditSetSel(h, anchor, caret);
                edit->update();
            };
            old->clearFocus();
            keep();
            PostCallback(keep);
        }
    }
    if (wanted && !wanted->hasFocus()) {
        wanted->setFocus(Qt::OtherFocusReason);
        wanted->update(); // the selection shows again
    }
}

QPalette DefaultPalette()
{
    static const QPalette palette = [] {
        QPalette p;
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(g, QPalette::Window, Qt::white);
            p.setColor(g, QPalette::Base, Qt::white);
            p.setColor(g, QPalette::Button, QColor(224, 224, 224));
            p.setColor(g, QPalette::Highlight, Qt::black);
            p.setColor(g, QPalette::HighlightedText, Qt::white);
            QColor text = g == QPalette::Disabled ? QColor(128, 128, 128) : QColor(Qt::black);
            p.setColor(g, QPalette::WindowText, text);
            p.setColor(g, QPalette::Text, text);
            p.setColor(g, QPalette::ButtonText, text);
        }
        return p;
    }();
    return palette;
}

void CreateWidget(HWND h)
{
    InstallFilter();
    if (!qApp)
        return;
    bool child = (h->style & WS_CHILD) && h->parent && h->parent->widget;
    // A top-level window is a child widget of the device screen, placed at its coordinates.
    QWidget* parent = child ? h->parent->widget.data() : DeviceScreen();
    QWidget* w = nullptr;
    switch (h->kind) {
    case WndKind::Edit: {
        auto* e = new EditBox(parent);
        e->setFrame(false);
        e->setText(ToQt(h->text));
        e->setCursorPosition(0);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        h->text.clear();
        w = e;
        break;
    }
    case WndKind::Static: {
        auto* l = new LabelBox(parent);
        if (!(h->style & SS_NOTIFY))
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = l;
        break;
    }
    case WndKind::Button: {
        DWORD t = h->style & BS_TYPEMASK;
        QString text = QString::fromStdWString(h->text);
        if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE)
            w = new QCheckBox(text, parent);
        else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON)
            w = new QRadioButton(text, parent);
        else if (t == BS_GROUPBOX)
            w = new QGroupBox(text, parent);
        else
            w = new QPushButton(text, parent);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setAutoExclusive(false);
            b->setCheckable(t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON && t != BS_OWNERDRAW);
        }
        break;
    }
    default:
        w = CreateCommonControlWidget(h, parent);
        if (!w)
            w = new LayerWidget(h, parent);
        break;
    }
    Records()[w] = h;
    QObject::connect(w, &QObject::destroyed, [w] { Records().erase(w); });
    w->setFocusPolicy(Qt::NoFocus);
    QPalette pal = DefaultPalette();
    if (h->kind == WndKind::Edit)
        SetEditBase(pal);
    w->setPalette(pal);
    if (child)
        w->setEnabled(h->enabled);
    w->hide();
    h->widget = w;
    SyncGeometry(h);
    ApplyFont(h);
    if (h->kind == WndKind::Static)
        ApplyStaticLook(h);
    if (h->kind == WndKind::Edit)
        ApplyEditLook(h);
}

void SyncGeometry(HWND h)
{
    if (!h->widget)
        return;
    QRect g = h->geom;
    // A combo box's height includes its drop-down list; closed it is one line high.
    if (h->kind == WndKind::Combo)
        g.setHeight(std::min(g.height(), h->widget->sizeHint().height()));
    h->widget->setGeometry(g);
    // A window gets its drawing surface when something first draws into it (until then it
    // shows white, as a fresh surface does); one it has follows its size.
    if (!h->backing.isNull())
        EnsureBacking(h);
}

void EnsureBacking(HWND h)
{
    if (h->kind != WndKind::Generic && h->kind != WndKind::Dialog)
        return;
    QSize sz = h->geom.size().expandedTo(QSize(1, 1));
    if (h->backing.size() == sz)
        return;
    if (h->painter)
        return; // resized while painting: keep the surface until the painter ends
    QImage img(sz, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!h->backing.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, h->backing);
    }
    h->backing = img;
}

void ApplyFont(HWND h)
{
    if (!h->widget)
        return;
    QFont f = h->font ? QFontFromHandle(h->font) : DefaultGuiFont();
    // A window draws its font as given, as a window of the device draws the font it was
    // sent: what the font leaves open (a monospaced face's width, say) is not taken from
    // the font of the window it lies in, which Qt would otherwise hand down (a history
    // line in the monospaced face would be narrowed after its screen's condensed face).
    f.setResolveMask(QFont::AllPropertiesResolved);
    h->widget->setFont(f);
    if (h->kind == WndKind::Edit)
        ApplyEditLook(h);
    if (h->kind == WndKind::Combo)
        SyncGeometry(h); // its closed height follows the font
}

void Repaint(HWND h, const QRect& r)
{
    if (h->widget)
        h->widget->update(r);
}

void ApplyEditText(HWND h)
{
    if (EditBox* b = Alive(h) ? Box(h) : nullptr)
        b->ApplyText();
}

void NotifyParent(HWND h, UINT code)
{
    if (Alive(h) && h->parent && (h->style & WS_CHILD))
        Send(h->parent, WM_COMMAND, MAKEWPARAM(int(h->id), int(code)), LPARAM(h));
}

void ApplyCtlColor(HWND h)
{
    if (!h->parent || !h->widget)
        return;
    UINT msg = WM_CTLCOLORSTATIC;
    if (h->kind == WndKind::Edit)
        msg = ((h->style & ES_READONLY) || !h->enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    else if (h->kind == WndKind::Button) {
        DWORD t = h->style & BS_TYPEMASK;
        msg = (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    } else if (h->kind == WndKind::Combo) {
        // The box's face: an edit's colours, a static's when disabled.
        msg = h->enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    }
    CDC dc;
    DcState* st = dc.m_state;
    HBRUSH br = reinterpret_cast<HBRUSH>(Send(h->parent, msg, WPARAM(dc.m_hDC), LPARAM(h)));
    if (!Alive(h) || !h->widget)
        return;
    bool isNull = true;
    COLORREF bg = br ? BrushColor(br, &isNull) : 0;
    bool fill = br && !isNull;
    // An edit without the focus draws its selection as plain text, unless ES_NOHIDESEL.
    bool hideSel = h->kind == WndKind::Edit && GetFocus() != h && !(h->style & ES_NOHIDESEL);
    // The same colours as last time on the palette made from them: nothing to do (a paint
    // asks for the colours every time; they rarely change).
    HWND__::CtlLook look{msg,  fill, st->textSet, hideSel, fill ? bg : 0, st->textSet ? st->text : 0,
                         h->kind == WndKind::Edit ? EditBackground().color().rgba() : 0};
    if (look == h->ctlLook && h->ctlPaletteKey == h->widget->palette().cacheKey())
        return;
    QPalette pal = DefaultPalette();
    if (fill) {
        QColor c(GetRValue(bg), GetGValue(bg), GetBValue(bg));
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(g, QPalette::Window, c);
            pal.setColor(g, QPalette::Base, c);
            // A button's and a combo box's face is drawn in the button colour.
            if (h->kind == WndKind::Button || h->kind == WndKind::Combo)
                pal.setColor(g, QPalette::Button, c);
        }
    }
    if (st->textSet) {
        QColor c(GetRValue(st->text), GetGValue(st->text), GetBValue(st->text));
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(g, QPalette::WindowText, c);
            pal.setColor(g, QPalette::Text, c);
            pal.setColor(g, QPalette::ButtonText, c);
        }
    }
    if (hideSel)
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(g, QPalette::Highlight, pal.color(g, QPalette::Base));
            pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
        }
    // An edit's box shows the system's window colour whatever the brush: the brush colour
    // only reaches a hidden selection (above).
    if (h->kind == WndKind::Edit)
        SetEditBase(pal);
    if (h->widget->palette() != pal)
        h->widget->setPalette(pal);
    bool autoFill = fill && h->kind != WndKind::Edit;
    if (h->widget->autoFillBackground() != autoFill)
        h->widget->setAutoFillBackground(autoFill);
    h->ctlLook = look;
    h->ctlPaletteKey = h->widget->palette().cacheKey();
}

LRESULT ClassProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (h->kind) {
    case WndKind::Edit: return EditProc(h, msg, w, l);
    case WndKind::Static: return StaticProc(h, msg, w, l);
    case WndKind::Button: return ButtonProc(h, msg, w, l);
    case WndKind::Dialog: return DialogProc(h, msg, w, l);
    case WndKind::Generic: return GenericProc(h, msg, w, l);
    default: return CommonControlProc(h, msg, w, l);
    }
}

LRESULT GenericProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_SETTEXT:
        h->text = l ? reinterpret_cast<LPCWSTR>(l) : L"";
        return TRUE;
    case WM_GETTEXT: {
        int n = std::min<int>(int(h->text.size()), int(w) - 1);
        if (n < 0)
            return 0;
        auto* buf = reinterpret_cast<LPWSTR>(l);
        std::copy(h->text.begin(), h->text.begin() + n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(h->text.size());
    case WM_SETFONT:
        h->font = reinterpret_cast<HFONT>(w);
        ApplyFont(h);
        if (l)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case 0x0031: // WM_GETFONT
        return LRESULT(h->font);
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (h->kind != WndKind::Generic && h->kind != WndKind::Dialog)
            return 1;
        COLORREF c = RGB(255, 255, 255);
        HBRUSH br = h->classBrush;
        if (h->kind == WndKind::Dialog)
            br = reinterpret_cast<HBRUSH>(Send(h, WM_CTLCOLORDLG, w, LPARAM(h)));
        bool isNull = true;
        if (br) {
            COLORREF bc = BrushColor(br, &isNull);
            if (!isNull)
                c = bc;
            else if (h->classBrush == br)
                return 1; // a hollow class brush: nothing to erase
        }
        if (w) {
            RECT r{h->paintRect.left(), h->paintRect.top(), h->paintRect.right() + 1, h->paintRect.bottom() + 1};
            if (h->paintRect.isNull())
                GetClientRect(h, &r);
            CDC::FromHandle(reinterpret_cast<HDC>(w))->FillSolidRect(&r, c);
        }
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE && h->kind == WndKind::Generic) {
            HWND f = GetFocus();
            if (!f || (f != h && !IsChild(h, f)))
                SetFocus(h);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 0;
    default:
        return 0;
    }
}

LRESULT DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && (f == h || IsChild(h, f)) && f != h)
                return 0;
            HWND target = (h->lastFocus && Alive(h->lastFocus) && IsChild(h, h->lastFocus)) ? h->lastFocus
                                                                                           : GetNextDlgTabItem(h, nullptr, FALSE);
            SetFocus(target ? target : h);
        }
        return 0;
    case WM_SETFOCUS: {
        HWND target = (h->lastFocus && Alive(h->lastFocus) && IsChild(h, h->lastFocus)) ? h->lastFocus
                                                                                       : GetNextDlgTabItem(h, nullptr, FALSE);
        if (target && target != h)
            SetFocus(target);
        return 0;
    }
    case WM_CLOSE:
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(h, IDCANCEL)));
        return 0;
    case WM_CTLCOLORDLG:
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}

} // namespace platform::ui

// ---- dialog keys --------------------------------------------------------------------------

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    if (!Alive(dlg))
        return nullptr;
    std::vector<HWND> stops;
    for (HWND c : dlg->children)
        if ((c->style & WS_TABSTOP) && c->visible && c->enabled)
            stops.push_back(c);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), ctl);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    if (previous)
        return it == stops.begin() ? stops.back() : *(it - 1);
    return (it + 1 == stops.end()) ? stops.front() : *(it + 1);
}

BOOL IsDialogMessage(HWND dlg, LPMSG m)
{
    if (!Alive(dlg) || !m || m->message != WM_KEYDOWN)
        return FALSE;
    if (m->hwnd != dlg && !IsChild(dlg, m->hwnd))
        return FALSE;
    HWND focus = m->hwnd;
    UINT code = UINT(Send(focus, WM_GETDLGCODE, m->wParam, LPARAM(m)));
    if (!Alive(dlg))
        return TRUE;
    switch (m->wParam) {
    case VK_TAB: {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return FALSE;
        HWND next = GetNextDlgTabItem(dlg, focus == dlg ? nullptr : focus, GetKeyState(VK_SHIFT) < 0);
        if (next) {
            SetFocus(next);
            if (Alive(next) && (UINT(Send(next, WM_GETDLGCODE, 0, 0)) & DLGC_HASSETSEL))
                Send(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        if (focus != dlg && focus->kind == WndKind::Button &&
            ((focus->style & BS_TYPEMASK) == BS_PUSHBUTTON || (focus->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)) {
            Send(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        int id = IDOK;
        HWND btn = GetDlgItem(dlg, id);
        if (btn && !btn->enabled)
            return TRUE;
        Send(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(btn));
        return TRUE;
    }
    case VK_ESCAPE: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        Send(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDCANCEL)));
        return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
            return FALSE;
        if (focus == dlg)
            return FALSE;
        HWND next = GetNextDlgTabItem(dlg, focus, m->wParam == VK_LEFT || m->wParam == VK_UP);
        if (next)
            SetFocus(next);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void platform::ClickDlgButton(HWND parent, int id)
{
    HWND b = GetDlgItem(parent, id);
    if (b)
        Send(b, BM_CLICK, 0, 0);
    else if (Alive(parent))
        Send(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Forwards a key to a Qt-driven control (list views, combo boxes) as Qt input.
namespace platform::ui {
void ForwardKeyToQt(HWND h, UINT vk)
{
    if (!h->widget)
        return;
    int key = 0;
    switch (vk) {
    case VK_UP: key = Qt::Key_Up; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    case VK_LEFT: key = Qt::Key_Left; break;
    case VK_RIGHT: key = Qt::Key_Right; break;
    case VK_HOME: key = Qt::Key_Home; break;
    case VK_END: key = Qt::Key_End; break;
    case VK_PRIOR: key = Qt::Key_PageUp; break;
    case VK_NEXT: key = Qt::Key_PageDown; break;
    case VK_SPACE: key = Qt::Key_Space; break;
    default: return;
    }
    g_forwarding = true;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(h->widget, &press);
    g_forwarding = false;
}
} // namespace platform::ui
