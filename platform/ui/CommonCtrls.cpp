// Common controls over Qt widgets: list view (report), combo box, progress bar, slider,
// date-time picker. Values set by messages never raise notifications; the user's changes
// raise them in the posted-message order.
#include "Ctrls.h"
#include "WndInternal.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <vector>

using namespace platform::ui;

namespace {

// Both values belong to the whole row and are kept in column 0, whichever cell a message names.
constexpr int kParamRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

QString Q(LPCWSTR s) { return s ? QString::fromWCharArray(s) : QString(); }

void Notify(HWND h, UINT code, NMHDR* hdr)
{
    // The header sits on the caller's stack, so a receiver must not keep the pointer. It is the
    // first member of the larger notification structures, which lets the receiver cast it back to
    // the full type.
    hdr->hwndFrom = h;
    hdr->idFrom = h->id;
    hdr->code = code;
    if (h->parent)
        Send(h->parent, WM_NOTIFY, WPARAM(h->id), LPARAM(hdr));
}

int CopyText(const QString& text, LPWSTR buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    // max counts the terminator: "Hello" with max 4 gives "Hel" and returns 3. The buffer is
    // terminated even when the text is cut.
    std::wstring w = text.toStdWString();
    int n = std::min<int>(int(w.size()), max - 1);
    std::copy(w.begin(), w.begin() + n, buf);
    buf[n] = 0;
    return n;
}

// ---- list view ------------------------------------------------------------------------

// The report view keeps the widest cell of each column as cells change, so that sizing a
// column to its contents does not measure every row again; text widths are measured
// once per text and font.
class ListTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    int Width(const QString& s)
    {
        auto it = m_widths.constFind(s);
        if (it != m_widths.constEnd())
            return *it;
        // Emptying the cache at 4096 texts bounds its memory; the texts still in use are simply
        // measured again.
        if (m_widths.size() >= 4096)
            m_widths.clear();
        if (!m_metrics)
            m_metrics.emplace(font());
        // The 12 added pixels are the cell's margin. They are part of every cached width, so cell
        // and header widths compare directly.
        int w = m_metrics->horizontalAdvance(s) + 12;
        m_widths.insert(s, w);
        return w;
    }

    // The widest cell of a column; 0 without rows.
    int ContentWidth(int col)
    {
        Fit();
        if (col < 0 || col >= int(m_max.size()))
            return 0;
        // Only a column marked dirty is scanned row by row; afterwards its maximum is exact again
        // and later calls answer from m_max.
        if (m_dirty[size_t(col)]) {
            int w = 0;
            for (int i = 0; i < topLevelItemCount(); ++i)
                w = std::max(w, Width(topLevelItem(i)->text(col)));
            m_max[size_t(col)] = w;
            m_dirty[size_t(col)] = false;
        }
        return m_max[size_t(col)];
    }

    // A cell's text is about to change from before to after.
    void CellChanging(int col, const QString& before, const QString& after)
    {
        Fit();
        if (col < 0 || col >= int(m_max.size()) || m_dirty[size_t(col)])
            return;
        // Must run before the cell is set, because it weighs the old text against the new. With a
        // maximum of 80, a new width of 90 simply becomes the maximum. If the cell that was 80
        // wide shrinks to 50, the next widest is unknown and the column turns dirty; if it was 60
        // wide, nothing changes.
        int now = Width(after);
        if (now >= m_max[size_t(col)])
            m_max[size_t(col)] = now;
        else if (Width(before) >= m_max[size_t(col)])
            m_dirty[size_t(col)] = true;
    }

    void RowAdded(QTreeWidgetItem* item)
    {
        Fit();
        // A new row can only raise a maximum, so no rescan is needed. Dirty columns are left
        // alone, since their next scan will include this row.
        for (size_t c = 0; c < m_max.size(); ++c)
            if (!m_dirty[c])
                m_max[c] = std::max(m_max[c], Width(item->text(int(c))));
    }

    void RowRemoving(QTreeWidgetItem* item)
    {
        Fit();
        // Call it while the item still has its text. A cell as wide as the maximum may have been
        // the only one of that width, so its column has to be scanned again.
        for (size_t c = 0; c < m_max.size(); ++c)
            if (!m_dirty[c] && Width(item->text(int(c))) >= m_max[c])
                m_dirty[c] = true;
    }

    void Cleared()
    {
        // With no rows the maximum is known to be 0, so the columns are marked exact here, unlike
        // in AllChanged.
        m_max.assign(size_t(std::max(0, columnCount())), 0);
        m_dirty.assign(m_max.size(), false);
    }

    // A column's LVCFMT_ alignment, kept by position (LVCFMT_LEFT unless set).
    int Format(int col) const { return col >= 0 && col < int(m_formats.size()) ? m_formats[size_t(col)] : 0; }
    void SetFormat(int col, int fmt)
    {
        if (col < 0)
            return;
        // The vector grows only as far as the highest column set, and Format answers 0 for columns
        // beyond it.
        if (col >= int(m_formats.size()))
            m_formats.resize(size_t(col) + 1, 0);
        m_formats[size_t(col)] = fmt;
    }

    // Columns inserted or removed, or the font changed.
    void AllChanged()
    {
        // The zeros are placeholders: the dirty marks make ContentWidth scan before it uses them.
        m_max.assign(size_t(std::max(0, columnCount())), 0);
        m_dirty.assign(m_max.size(), true);
    }

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange) {
            // Cached widths and metrics describe the old font. QFontMetrics does not follow a
            // later font change, so it is dropped and built again by the next Width call.
            m_widths.clear();
            m_metrics.reset();
            AllChanged();
        }
        QTreeWidget::changeEvent(e);
    }

private:
    void Fit()
    {
        // Each method that indexes m_max or m_dirty calls this first, so both have one entry per
        // column. It notices only a changed count: a delete followed by an insert restores the
        // count, which is why those messages call AllChanged themselves.
        if (int(m_max.size()) != columnCount())
            AllChanged();
    }

    // Text to width including the margin, valid for the current font only.
    QHash<QString, int> m_widths;
    std::optional<QFontMetrics> m_metrics; // of the current font
    // The widest cell per column, to be trusted only while the same entry of m_dirty is false.
    std::vector<int> m_max;
    std::vector<char> m_dirty;
    std::vector<int> m_formats;
};

// A dynamic_cast, because ListTree has no Q_OBJECT of its own and qobject_cast needs one. The
// result is null when the widget is gone or of another class, and ListProc then falls back to
// GenericProc.
ListTree* Tree(HWND h) { return dynamic_cast<ListTree*>(h->widget.data()); }

void PostListNotify(HWND h, UINT code, int item, int sub)
{
    // The notification runs later, when the window may have been destroyed, hence the Alive test
    // first. The index is fixed now, but state and lParam are read at delivery, and the range
    // check covers rows deleted in between.
    PostCallback([h, code, item, sub] {
        if (!Alive(h))
            return;
        NMLISTVIEW nm;
        nm.iItem = item;
        nm.iSubItem = sub;
        if (code == LVN_ITEMCHANGED) {
            nm.uChanged = LVIF_STATE;
            if (QTreeWidget* t = Tree(h); t && item >= 0 && item < t->topLevelItemCount()) {
                QTreeWidgetItem* it = t->topLevelItem(item);
                nm.uNewState = (it->isSelected() ? LVIS_SELECTED : 0) | (t->currentItem() == it ? LVIS_FOCUSED : 0);
                nm.lParam = it->data(0, kParamRole).value<qlonglong>();
            }
        }
        Notify(h, code, &nm.hdr);
    });
}

QTreeWidget* MakeTree(HWND h, QWidget* parent)
{
    auto* t = new ListTree(parent);
    t->setRootIsDecorated(false);
    // Rows share one height, which ClientWidth and LVM_GETCOUNTPERPAGE rely on when they let row 0
    // stand for all.
    t->setUniformRowHeights(true);
    // Starts without columns; LVM_INSERTITEMW refuses rows until one has been inserted.
    t->setColumnCount(0);
    t->setHeaderLabels({});
    // A stretched last section would override the widths that column messages set.
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    t->header()->setVisible(!(h->style & LVS_NOCOLUMNHEADER));
    // A tap on a column header notifies the parent (LVN_COLUMNCLICK).
    t->header()->setSectionsClickable(!(h->style & LVS_NOSORTHEADER));
    t->setSelectionMode((h->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setFrameShape((h->style & WS_BORDER) || (h->exStyle & WS_EX_CLIENTEDGE) ? QFrame::Box : QFrame::NoFrame);
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [h, t] {
        // The user changed the highlight (code that sets it blocks this signal). What is
        // highlighted is the selection mark: a tap on empty space clears both, so nothing
        // acts on a row that no longer shows as selected.
        QTreeWidgetItem* current = t->currentItem();
        const QList<QTreeWidgetItem*> selected = t->selectedItems();
        int mark = -1;
        // With several rows highlighted the current one is the mark if it is itself selected,
        // otherwise the first that Qt lists. With none highlighted the mark stays -1.
        if (!selected.isEmpty())
            mark = t->indexOfTopLevelItem(current && current->isSelected() ? current : selected.front());
        // Stored at once, while the notification is only posted, so a handler that asks for
        // LVM_GETSELECTIONMARK already gets the new mark.
        t->setProperty("selectionMark", mark);
        // When the selection was cleared, the current row is reported instead, or -1 if there is
        // none.
        PostListNotify(h, LVN_ITEMCHANGED, mark >= 0 ? mark : t->indexOfTopLevelItem(current), 0);
    });
    QObject::connect(t, &QTreeWidget::itemClicked, t, [h, t](QTreeWidgetItem* it, int col) {
        PostListNotify(h, NM_CLICK, t->indexOfTopLevelItem(it), col);
    });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [h, t](QTreeWidgetItem* it, int col) {
        PostListNotify(h, NM_DBLCLK, t->indexOfTopLevelItem(it), col);
    });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [h](int section) {
        // A column click has no row, so the item is -1 and the column travels as the subitem. The
        // style is read again at the tap because the window's style may differ from the one at
        // creation.
        if (!(h->style & LVS_NOSORTHEADER))
            PostListNotify(h, LVN_COLUMNCLICK, -1, section);
    });
    return t;
}

// The list's client width as Win32 gives it: inside its frame, less the vertical scroll bar
// when its rows need one. Worked out from the rows, since Qt shows its scroll bars only at
// its next layout.
int ClientWidth(HWND h, ListTree* t)
{
    const int frame = t->frameWidth();
    int height = h->geom.height() - 2 * frame;
    // isHidden tells whether the header was switched off; isVisible would also be false while the
    // window itself has not been shown.
    if (!t->header()->isHidden())
        height -= t->header()->sizeHint().height();
    const int rows = t->topLevelItemCount();
    // For example, a height of 200 with a frame of 1 and a header of 20 leaves 178. Ten rows of 18
    // need 180, so the scroll bar's width is taken off; nine rows need 162 and keep the full
    // width.
    const bool scrolls = rows > 0 && t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                         rows * t->sizeHintForRow(0) > height;
    return h->geom.width() - 2 * frame -
           (scrolls ? t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t->verticalScrollBar()) : 0);
}

void AutosizeColumn(HWND h, ListTree* t, int col, bool useHeader)
{
    // Without useHeader only the cells count, so a list without rows gives 0.
    int w = t->ContentWidth(col);
    if (useHeader) {
        const int header = t->Width(t->headerItem()->text(col));
        if (col == t->columnCount() - 1) {
            // The last column fills the rest of the client area, whatever its cells hold,
            // so that no horizontal scroll bar comes; only its header widens it beyond.
            int used = 0;
            for (int c = 0; c < col; ++c)
                used += t->header()->sectionSize(c);
            // With a client width of 240, 150 used by the columns before and a header of 60, the
            // last column gets 90. The earlier columns must have their final widths by now, so a
            // caller sizes this one last.
            w = std::max(header, ClientWidth(h, t) - used);
        } else {
            w = std::max(w, header);
        }
    }
    // Qt takes no negative section size.
    t->header()->resizeSection(col, std::max(0, w));
}

void SetItemState(QTreeWidget* t, int item, UINT state, UINT mask)
{
    // Silences the tree's own itemSelectionChanged, so a change made by code neither notifies the
    // parent nor moves the selection mark. The selection model is a separate object and still
    // updates the view.
    const QSignalBlocker block(t);
    auto apply = [&](int i) {
        QTreeWidgetItem* it = t->topLevelItem(i);
        if (!it)
            return;
        // mask picks the bits to change and state gives their values; a bit outside the mask keeps
        // its value.
        if (mask & LVIS_SELECTED)
            it->setSelected(state & LVIS_SELECTED);
        if (mask & LVIS_FOCUSED) {
            if (state & LVIS_FOCUSED)
                t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            else if (t->currentItem() == it)
                t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        }
    };
    // -1 addresses every row. Focus can rest on one row only, so setting it this way leaves it on
    // the last.
    if (item == -1)
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            apply(i);
    else
        apply(item);
    t->viewport()->update();
}

UINT GetItemState(QTreeWidget* t, int item, UINT mask)
{
    // Worked out from the view at each call rather than stored. A row that does not exist has no
    // state bits.
    QTreeWidgetItem* it = t->topLevelItem(item);
    if (!it)
        return 0;
    UINT s = 0;
    if (it->isSelected())
        s |= LVIS_SELECTED;
    if (t->currentItem() == it)
        s |= LVIS_FOCUSED;
    return s & mask;
}

LRESULT ListProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // Handles the list's messages. Cases that change the selection or rows block the tree's
    // signals themselves; there is no blocker for the whole function, because WM_KEYDOWN needs
    // those signals to report what the user did.
    ListTree* t = Tree(h);
    if (!t)
        return GenericProc(h, msg, w, l);
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return t->topLevelItemCount();
    case LVM_INSERTCOLUMNW: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(l);
        int n = t->columnCount();
        // A position outside the range is clamped, so a large one appends.
        int at = std::clamp(int(w), 0, n);
        QStringList labels;
        for (int i = 0; i < n; ++i)
            labels << t->headerItem()->text(i);
        // Labels and widths are saved with the new column already in its place, then written back
        // for all columns once the count has grown.
        std::vector<int> widths;
        for (int i = 0; i < n; ++i)
            widths.push_back(t->header()->sectionSize(i));
        labels.insert(at, (c && (c->mask & LVCF_TEXT)) ? Q(c->pszText) : QString());
        widths.insert(widths.begin() + at, (c && (c->mask & LVCF_WIDTH)) ? c->cx : 60);
        t->setColumnCount(n + 1);
        // Existing cells move one column to the right.
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            // Runs from the right so that no cell is overwritten before it is read: A B C with a
            // column inserted at 1 becomes A, empty, B, C. Only text moves; the row's lParam and
            // image stay in column 0.
            for (int col = n; col > at; --col)
                it->setText(col, it->text(col - 1));
            it->setText(at, QString());
        }
        t->setHeaderLabels(labels);
        for (int i = 0; i <= n; ++i)
            t->header()->resizeSection(i, std::max(0, widths[size_t(i)]));
        // Every cached maximum from the insertion point on now belongs to a different column.
        t->AllChanged();
        // The low two bits hold the justification; other format flags are dropped.
        int fmt = (c && (c->mask & LVCF_FMT)) ? c->fmt & 3 : LVCFMT_LEFT;
        t->headerItem()->setTextAlignment(at, fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
        t->SetFormat(at, fmt);
        return at;
    }
    case LVM_DELETECOLUMN: {
        int n = t->columnCount();
        int col = int(w);
        if (col < 0 || col >= n)
            return FALSE;
        QStringList labels;
        std::vector<int> widths;
        for (int i = 0; i < n; ++i)
            if (i != col) {
                labels << t->headerItem()->text(i);
                widths.push_back(t->header()->sectionSize(i));
            }
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = t->topLevelItem(i);
            // Runs from the left, the mirror of the insertion: removing column 1 of A B C copies C
            // over B. The shrink comes afterwards because the last column is still read here. As
            // only text moves, the row's lParam survives even the removal of column 0.
            for (int c = col; c < n - 1; ++c)
                it->setText(c, it->text(c + 1));
        }
        t->setColumnCount(n - 1);
        t->setHeaderLabels(labels);
        for (int i = 0; i < n - 1; ++i)
            t->header()->resizeSection(i, widths[size_t(i)]);
        t->AllChanged();
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return int(w) >= 0 && int(w) < t->columnCount() ? t->header()->sectionSize(int(w)) : 0;
    case LVM_SETCOLUMNWIDTH: {
        // The width is the signed low word of lParam. The sign matters, since the autosize
        // requests are negative: 0xFFFF has to become -1, LVSCW_AUTOSIZE.
        int col = int(w), cx = int(short(LOWORD(uintptr_t(l))));
        if (col < 0 || col >= t->columnCount())
            return FALSE;
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
            AutosizeColumn(h, t, col, cx == LVSCW_AUTOSIZE_USEHEADER);
        else
            t->header()->resizeSection(col, std::max(0, cx));
        return TRUE;
    }
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW: {
        auto* c = reinterpret_cast<LVCOLUMN*>(l);
        int col = int(w);
        if (!c || col < 0 || col >= t->columnCount())
            return FALSE;
        // The mask names the fields to fill or apply; for a query the caller sets it, along with a
        // buffer and its size when text is wanted.
        if (msg == LVM_GETCOLUMNW) {
            if (c->mask & LVCF_TEXT)
                CopyText(t->headerItem()->text(col), c->pszText, c->cchTextMax);
            if (c->mask & LVCF_WIDTH)
                c->cx = t->header()->sectionSize(col);
            if (c->mask & LVCF_FMT)
                c->fmt = t->Format(col);
            if (c->mask & LVCF_SUBITEM)
                c->iSubItem = col;
            return TRUE;
        }
        if (c->mask & LVCF_TEXT)
            t->headerItem()->setText(col, Q(c->pszText));
        if (c->mask & LVCF_WIDTH)
            t->header()->resizeSection(col, std::max(0, c->cx));
        return TRUE;
    }
    case LVM_INSERTITEMW: {
        auto* it = reinterpret_cast<const LVITEM*>(l);
        // Only a whole row can be inserted, so the subitem must be 0, and at least one column must
        // exist.
        if (!it || it->iSubItem != 0 || t->columnCount() == 0)
            return -1;
        int n = t->topLevelItemCount();
        // A negative or too large index appends, and the returned position tells the caller where
        // the row went.
        int at = it->iItem < 0 || it->iItem > n ? n : it->iItem;
        auto* item = new QTreeWidgetItem;
        if (it->mask & LVIF_TEXT)
            item->setText(0, Q(it->pszText));
        item->setData(0, kParamRole, qlonglong((it->mask & LVIF_PARAM) ? it->lParam : 0));
        item->setData(0, kImageRole, (it->mask & LVIF_IMAGE) ? it->iImage : 0);
        for (int c = 0; c < t->columnCount(); ++c) {
            // Alignment belongs to each cell in Qt, so a new row copies it from its columns here.
            int fmt = t->Format(c);
            item->setTextAlignment(c, (fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        {
            const QSignalBlocker block(t);
            t->insertTopLevelItem(at, item);
        }
        // Comes after the text is set, because the cell widths are taken from the item.
        t->RowAdded(item);
        // State is applied last: SetItemState looks the row up by index, so the row must already
        // be in the tree.
        if (it->mask & LVIF_STATE)
            SetItemState(t, at, it->state, it->stateMask);
        return at;
    }
    case LVM_DELETEITEM: {
        int i = int(w);
        if (i < 0 || i >= t->topLevelItemCount())
            return FALSE;
        const QSignalBlocker block(t);
        // The widths are read from the item, so this precedes its removal. takeTopLevelItem hands
        // over ownership, hence the delete.
        t->RowRemoving(t->topLevelItem(i));
        delete t->takeTopLevelItem(i);
        // The selection mark goes with its row; a mark below it moves up one.
        if (t->property("selectionMark").isValid()) {
            int mark = t->property("selectionMark").toInt();
            if (mark == i)
                t->setProperty("selectionMark", -1);
            else if (mark > i)
                t->setProperty("selectionMark", mark - 1);
        }
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        const QSignalBlocker block(t);
        // clear() removes the rows and keeps the header, so the columns and their widths remain.
        t->clear();
        t->Cleared();
        t->setProperty("selectionMark", -1);
        return TRUE;
    }
    case LVM_GETITEMW:
    case LVM_SETITEMW: {
        auto* it = reinterpret_cast<LVITEM*>(l);
        if (!it || it->iItem < 0 || it->iItem >= t->topLevelItemCount() || it->iSubItem < 0 ||
            it->iSubItem >= std::max(1, t->columnCount()))
            return FALSE;
        QTreeWidgetItem* item = t->topLevelItem(it->iItem);
        if (msg == LVM_GETITEMW) {
            if (it->mask & LVIF_TEXT)
                CopyText(item->text(it->iSubItem), it->pszText, it->cchTextMax);
            if (it->mask & LVIF_PARAM)
                it->lParam = LPARAM(item->data(0, kParamRole).value<qlonglong>());
            if (it->mask & LVIF_IMAGE)
                it->iImage = item->data(0, kImageRole).toInt();
            if (it->mask & LVIF_STATE)
                it->state = GetItemState(t, it->iItem, it->stateMask);
            return TRUE;
        }
        if (it->mask & LVIF_TEXT) {
            QString text = Q(it->pszText);
            // CellChanging compares with the text still in the item, so it has to precede setText.
            t->CellChanging(it->iSubItem, item->text(it->iSubItem), text);
            item->setText(it->iSubItem, text);
        }
        // The lParam is the row's, even when the message names another subitem.
        if (it->mask & LVIF_PARAM)
            item->setData(0, kParamRole, qlonglong(it->lParam));
        if (it->mask & LVIF_IMAGE)
            item->setData(0, kImageRole, it->iImage);
        if (it->mask & LVIF_STATE)
            SetItemState(t, it->iItem, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* it = reinterpret_cast<LVITEM*>(l);
        int i = int(w);
        if (!it || i < 0 || i >= t->topLevelItemCount())
            return 0;
        // Returns the number of characters copied, without the terminator and after any cut to
        // cchTextMax.
        return CopyText(t->topLevelItem(i)->text(it->iSubItem), it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXTW: {
        auto* it = reinterpret_cast<const LVITEM*>(l);
        int i = int(w);
        if (!it || i < 0 || i >= t->topLevelItemCount() || it->iSubItem < 0 || it->iSubItem >= t->columnCount())
            return FALSE;
        QTreeWidgetItem* item = t->topLevelItem(i);
        QString text = Q(it->pszText);
        t->CellChanging(it->iSubItem, item->text(it->iSubItem), text);
        item->setText(it->iSubItem, text);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(l);
        if (!it)
            return FALSE;
        int i = int(intptr_t(w));
        // -1 is let through because SetItemState takes it as every row; other indexes must exist.
        if (i != -1 && (i < 0 || i >= t->topLevelItemCount()))
            return FALSE;
        SetItemState(t, i, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return GetItemState(t, int(w), UINT(l));
    case LVM_GETNEXTITEM: {
        // The search begins behind start, so -1 includes row 0.
        int start = int(intptr_t(w));
        UINT flags = UINT(l) & 0xFF;
        // Taken when the flags hold nothing but selected and focused, so a caller stepping through
        // the selection does not pay for a scan of all rows each time.
        if (flags && !(flags & ~UINT(LVNI_SELECTED | LVNI_FOCUSED))) {
            // Looked up from the selection and the current item, not row by row.
            const QModelIndex current = t->currentIndex();
            const int focused = current.isValid() && !current.parent().isValid() ? current.row() : -1;
            if (!(flags & LVNI_SELECTED))
                return focused > start ? focused : -1;
            int next = -1;
            // A selected row yields one index per column, so only column 0 counts. The indexes
            // come in no promised order, so the lowest row above start is kept: with 7, 2 and 5
            // selected and start 2, the answer is 5. If focus is asked for as well, only the
            // focused row qualifies.
            for (const QModelIndex& i : t->selectionModel()->selectedIndexes())
                if (i.column() == 0 && !i.parent().isValid() && i.row() > start && (next < 0 || i.row() < next) &&
                    (!(flags & LVNI_FOCUSED) || i.row() == focused))
                    next = i.row();
            return next;
        }
        for (int i = start + 1; i < t->topLevelItemCount(); ++i) {
            UINT s = GetItemState(t, i, LVIS_SELECTED | LVIS_FOCUSED);
            // Without flags the next row is taken whatever its state. Flags other than selected
            // and focused match nothing, as GetItemState reports only those two, and the result is
            // -1.
            if (flags == LVNI_ALL || (s & flags) == flags)
                return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return LRESULT(t->selectedItems().size());
    case LVM_GETSELECTIONMARK:
        // The property does not exist until something sets a mark; until then the answer is -1.
        return t->property("selectionMark").isValid() ? t->property("selectionMark").toInt() : -1;
    case LVM_SETSELECTIONMARK: {
        LRESULT old = t->property("selectionMark").isValid() ? t->property("selectionMark").toInt() : -1;
        // Moves only the stored mark; the highlight stays as it is.
        t->setProperty("selectionMark", int(l));
        return old;
    }
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* it = t->topLevelItem(int(w)))
            t->scrollToItem(it);
        return TRUE;
    case LVM_GETTOPINDEX: {
        // Finds the row under a point just inside the viewport's top-left corner; an empty spot
        // gives 0.
        QTreeWidgetItem* it = t->itemAt(2, 2);
        return it ? t->indexOfTopLevelItem(it) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        // Without rows there is nothing to measure, so the font's height plus 2 stands in. Both
        // max calls matter: the inner one prevents a division by zero, the outer one reports at
        // least one row.
        int row = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : QFontMetrics(t->font()).height() + 2;
        return std::max(1, t->viewport()->height() / std::max(1, row));
    }
    case LVM_SORTITEMS: {
        auto cmp = reinterpret_cast<PFNLVCOMPARE>(l);
        if (!cmp)
            return FALSE;
        const QSignalBlocker block(t);
        QTreeWidgetItem* current = t->currentItem();
        // All rows are taken out, sorted and put back. The set of rows is the same afterwards, so
        // the cached column widths still hold and need no update.
        std::vector<QTreeWidgetItem*> items;
        while (t->topLevelItemCount())
            items.push_back(t->takeTopLevelItem(0));
        LPARAM sortParam = LPARAM(w);
        // The callback gets the two rows' lParam values, not their indexes, plus the caller's own
        // value from wParam. A stable sort keeps rows that compare equal in their previous order.
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return cmp(LPARAM(a->data(0, kParamRole).value<qlonglong>()), LPARAM(b->data(0, kParamRole).value<qlonglong>()),
                       sortParam) < 0;
        });
        std::vector<bool> selected;
        for (auto* it : items)
            selected.push_back(it->isSelected());
        for (auto* it : items)
            t->addTopLevelItem(it);
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->setSelected(selected[i]);
        if (current)
            t->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = t->property("exStyle").toUInt();
        // A zero mask means all bits. Otherwise only masked bits change: 0x21 with mask 0x20 and
        // value 0 becomes 0x01. The result is stored in the widget's own property, apart from
        // h->exStyle.
        DWORD mask = DWORD(w) ? DWORD(w) : 0xFFFFFFFFu;
        DWORD now = (old & ~mask) | (DWORD(l) & mask);
        t->setProperty("exStyle", now);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return t->property("exStyle").toUInt();
    case LVM_SETIMAGELIST: {
        LRESULT old = LRESULT(t->property("imageList").value<qulonglong>());
        // Kept as a plain number, so the tree takes no ownership of the image list.
        t->setProperty("imageList", qulonglong(l));
        return old;
    }
    case LVM_GETIMAGELIST:
        return LRESULT(t->property("imageList").value<qulonglong>());
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        QPalette p = t->palette();
        COLORREF c = COLORREF(l);
        QColor q(GetRValue(c), GetGValue(c), GetBValue(c));
        // Both background messages set the same palette entry, so the later one wins.
        p.setColor(msg == LVM_SETTEXTCOLOR ? QPalette::Text : QPalette::Base, q);
        t->setPalette(p);
        return TRUE;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN nm;
        nm.wVKey = WORD(w);
        Notify(h, LVN_KEYDOWN, &nm.hdr);
        // The parent sees the key first and may destroy the list while handling it, so the window
        // is tested before Qt gets the key. A selection change that follows is reported through
        // the tree's signals.
        if (Alive(h))
            ForwardKeyToQt(h, UINT(w));
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h)
            SetFocus(h);
        return 0;
    case WM_SETFOCUS: {
        NMHDR nm;
        Notify(h, NM_SETFOCUS, &nm);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR nm;
        Notify(h, NM_KILLFOCUS, &nm);
        return 0;
    }
    case WM_DESTROY:
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}

// ---- combo box ------------------------------------------------------------------------

QComboBox* Combo(HWND h) { return qobject_cast<QComboBox*>(h->widget.data()); }

LRESULT ComboProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    QComboBox* c = Combo(h);
    if (!c)
        return GenericProc(h, msg, w, l);
    // A key is the user's: a new selection notifies the parent (CBN_SELCHANGE).
    if (msg == WM_KEYDOWN) {
        ForwardKeyToQt(h, UINT(w));
        return 0;
    }
    // From here on each change comes from a message and stays silent until the function returns.
    // The blocker has to stay below the key branch, whose changes are to be reported.
    const QSignalBlocker block(c);
    auto insertSorted = [&](const QString& s) {
        int at = c->count();
        if (h->style & CBS_SORT) {
            at = 0;
            // Keeps a sorted list sorted, ignoring case and placing equal texts behind the
            // existing ones: "banana" goes to index 1 between "Apple" and "Cherry". Without
            // CBS_SORT the entry is appended.
            while (at < c->count() && QString::compare(c->itemText(at), s, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        c->insertItem(at, s);
        return at;
    };
    auto find = [&](int start, const QString& s, bool exact) -> int {
        int n = c->count();
        // The search starts behind start, wraps round and tries start itself last: with 4 entries
        // and start 2 the order is 3, 0, 1, 2. A negative start goes from the top. An empty box
        // never enters the loop, so there is no division by zero.
        for (int k = 1; k <= n; ++k) {
            int i = (start + k) % n;
            if (start < 0)
                i = k - 1;
            QString t = c->itemText(i);
            if (exact ? t.compare(s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive))
                return i;
        }
        return CB_ERR;
    };
    switch (msg) {
    case CB_ADDSTRING: return insertSorted(Q(reinterpret_cast<LPCWSTR>(l)));
    case CB_INSERTSTRING: {
        int at = int(intptr_t(w));
        // An index outside the list appends. The sort style is not applied here, as the caller
        // chose the position.
        if (at < 0 || at > c->count())
            at = c->count();
        c->insertItem(at, Q(reinterpret_cast<LPCWSTR>(l)));
        return at;
    }
    case CB_DELETESTRING:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        c->removeItem(int(w));
        // Returns how many entries are left.
        return c->count();
    case CB_RESETCONTENT: c->clear(); return 0;
    case CB_GETCOUNT: return c->count();
    case CB_GETCURSEL: return c->currentIndex();
    case CB_SETCURSEL: {
        int i = int(intptr_t(w));
        if (i < 0 || i >= c->count()) {
            // An index outside the list, -1 included, clears the selection. The result is CB_ERR
            // even when clearing was the intention.
            c->setCurrentIndex(-1);
            return CB_ERR;
        }
        c->setCurrentIndex(i);
        return i;
    }
    case CB_GETLBTEXT:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        // The message carries no buffer size, so nothing is cut; the caller must provide
        // CB_GETLBTEXTLEN characters plus one for the terminator.
        return CopyText(c->itemText(int(w)), reinterpret_cast<LPWSTR>(l), 0x7FFFFFFF);
    case CB_GETLBTEXTLEN:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        return c->itemText(int(w)).size();
    case CB_FINDSTRING: return find(int(intptr_t(w)), Q(reinterpret_cast<LPCWSTR>(l)), false);
    case CB_FINDSTRINGEXACT: return find(int(intptr_t(w)), Q(reinterpret_cast<LPCWSTR>(l)), true);
    case CB_SELECTSTRING: {
        int i = find(int(intptr_t(w)), Q(reinterpret_cast<LPCWSTR>(l)), false);
        if (i != CB_ERR)
            c->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        // An entry that never had data set gives 0.
        return LRESULT(c->itemData(int(w)).value<qlonglong>());
    case CB_SETITEMDATA:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        c->setItemData(int(w), qlonglong(l));
        return 0;
    case CB_SHOWDROPDOWN:
        if (w)
            c->showPopup();
        else
            c->hidePopup();
        return TRUE;
    case CB_LIMITTEXT: return TRUE;
    case WM_SETTEXT:
        if (c->isEditable()) {
            c->setEditText(Q(reinterpret_cast<LPCWSTR>(l)));
            return TRUE;
        } else {
            // A box without an edit field can only show one of its entries, so the text must equal
            // one, ignoring case. With no match the selection stays.
            int i = find(-1, Q(reinterpret_cast<LPCWSTR>(l)), true);
            if (i == CB_ERR)
                return CB_ERR;
            c->setCurrentIndex(i);
            return TRUE;
        }
    case WM_GETTEXT:
        return CopyText(c->currentText(), reinterpret_cast<LPWSTR>(l), int(w));
    case WM_GETTEXTLENGTH: return c->currentText().size();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h)
            SetFocus(h);
        return 0;
    default:
        return GenericProc(h, msg, w, l);
    }
}

// ---- progress, slider, date-time --------------------------------------------------------

LRESULT ProgressProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto* p = qobject_cast<QProgressBar*>(h->widget.data());
    if (!p)
        return GenericProc(h, msg, w, l);
    // No blocker is needed here, as none of the progress bar's signals is connected.
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG(WORD(p->minimum()), WORD(p->maximum()));
        // The limits are signed 16-bit words, so a low word of 0xFFF6 means -10. The previous
        // limits are returned packed the same way.
        p->setRange(short(LOWORD(uintptr_t(l))), short(HIWORD(uintptr_t(l))));
        return old;
    }
    case PBM_SETRANGE32: {
        // The new limits are full integers, but the returned old ones keep only their low 16 bits
        // each.
        LRESULT old = MAKELONG(WORD(p->minimum()), WORD(p->maximum()));
        p->setRange(int(w), int(l));
        return old;
    }
    case PBM_GETRANGE: return w ? p->minimum() : p->maximum();
    case PBM_SETPOS: {
        int old = p->value();
        // QProgressBar ignores a value outside its range, so without the clamp an overshooting
        // position would leave the bar where it was.
        p->setValue(std::clamp(int(w), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_DELTAPOS: {
        int old = p->value();
        p->setValue(std::clamp(old + int(w), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_SETSTEP: {
        // The step lives in a dynamic property; 10 applies until a message sets another, and
        // PBM_STEPIT uses the same default.
        int old = p->property("step").isValid() ? p->property("step").toInt() : 10;
        p->setProperty("step", int(w));
        return old;
    }
    case PBM_STEPIT: {
        int old = p->value();
        int step = p->property("step").isValid() ? p->property("step").toInt() : 10;
        int v = old + step;
        if (v > p->maximum())
            v = p->minimum() + (v - p->maximum());
        p->setValue(v);
        return old;
    }
    case PBM_GETPOS: return p->value();
    default: return GenericProc(h, msg, w, l);
    }
}

LRESULT SliderProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto* s = qobject_cast<QSlider*>(h->widget.data());
    if (!s)
        return GenericProc(h, msg, w, l);
    // A key is the user's: the slider notifies its parent (WM_HSCROLL) as for a drag.
    if (msg == WM_KEYDOWN) {
        ForwardKeyToQt(h, UINT(w));
        return 0;
    }
    // Qt emits valueChanged for changes by code too, and the parent is notified from that signal.
    // This blocker keeps TBM_SETPOS quiet, and also a range change that pushes the value to a new
    // limit.
    const QSignalBlocker block(s);
    switch (msg) {
    case TBM_GETPOS: return s->value();
    case TBM_SETPOS: s->setValue(int(l)); return 0;
    case TBM_SETRANGE: s->setRange(short(LOWORD(uintptr_t(l))), short(HIWORD(uintptr_t(l)))); return 0;
    case TBM_SETRANGEMIN: s->setMinimum(int(l)); return 0;
    case TBM_SETRANGEMAX: s->setMaximum(int(l)); return 0;
    case TBM_GETRANGEMIN: return s->minimum();
    case TBM_GETRANGEMAX: return s->maximum();
    case TBM_SETTICFREQ: s->setTickInterval(int(w)); return 0;
    case TBM_SETPAGESIZE: {
        int old = s->pageStep();
        s->setPageStep(int(l));
        return old;
    }
    case TBM_SETLINESIZE: {
        int old = s->singleStep();
        s->setSingleStep(int(l));
        return old;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h)
            SetFocus(h);
        return 0;
    default: return GenericProc(h, msg, w, l);
    }
}

QDateTime FromSystemTime(const SYSTEMTIME& st)
{
    // Fields that form no real date, such as a zero month, give an invalid QDateTime, which the
    // caller has to test for.
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& d)
{
    SYSTEMTIME st;
    st.wYear = WORD(d.date().year());
    st.wMonth = WORD(d.date().month());
    st.wDay = WORD(d.date().day());
    // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME Sunday as 0 to Saturday as 6; the remainder
    // turns 7 into 0 and leaves the rest.
    st.wDayOfWeek = WORD(d.date().dayOfWeek() % 7);
    st.wHour = WORD(d.time().hour());
    st.wMinute = WORD(d.time().minute());
    st.wSecond = WORD(d.time().second());
    st.wMilliseconds = 0;
    return st;
}

// Win32 picker formats to Qt's: the letters match except the am/pm marker.
QString QtFormat(const QString& f)
{
    QString out = f;
    // With AP in the format Qt also shows the hours on a 12-hour clock.
    out.replace("tt", "AP");
    out.replace("'", "'");
    return out;
}

LRESULT DateTimeProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    auto* d = qobject_cast<QDateTimeEdit*>(h->widget.data());
    if (!d)
        return GenericProc(h, msg, w, l);
    switch (msg) {
    case DTM_GETSYSTEMTIME: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(l);
        if (!st)
            return GDT_ERROR;
        *st = ToSystemTime(d->dateTime());
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        auto* st = reinterpret_cast<const SYSTEMTIME*>(l);
        if (w != GDT_VALID || !st)
            return FALSE;
        QDateTime v = FromSystemTime(*st);
        // The test comes before the widget is touched, so a bad date leaves the shown one in
        // place.
        if (!v.isValid())
            return FALSE;
        // Needed because dateTimeChanged also fires for changes by code and would post
        // DTN_DATETIMECHANGE.
        const QSignalBlocker block(d);
        d->setDateTime(v);
        return TRUE;
    }
    case DTM_SETFORMATW:
        d->setDisplayFormat(QtFormat(Q(reinterpret_cast<LPCWSTR>(l))));
        return TRUE;
    case WM_KEYDOWN: ForwardKeyToQt(h, UINT(w)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h)
            SetFocus(h);
        return 0;
    default: return GenericProc(h, msg, w, l);
    }
}

} // namespace

namespace platform::ui {

QWidget* CreateCommonControlWidget(HWND h, QWidget* parent)
{
    // Builds the Qt widget for a window kind and connects the signals that stand for the user's
    // actions. A kind not handled here gives nullptr.
    switch (h->kind) {
    case WndKind::ListView:
        return MakeTree(h, parent);
    case WndKind::Combo: {
        QComboBox* c = NewComboBox(h, parent);
        // The low two bits are a value, not flags: 1 is CBS_SIMPLE, 2 CBS_DROPDOWN and 3
        // CBS_DROPDOWNLIST, which stays without an edit field.
        c->setEditable((h->style & 3) == CBS_DROPDOWN || (h->style & 3) == CBS_SIMPLE);
        // activated is emitted for the user's choices only, and also when the entry chosen was
        // already the current one.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [h](int) {
            PostCallback([h] { NotifyParent(h, CBN_SELCHANGE); });
        });
        return c;
    }
    case WndKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        return p;
    }
    case WndKind::Slider: {
        auto* s = new QSlider((h->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        s->setRange(0, 100);
        QObject::connect(s, &QSlider::valueChanged, s, [h](int pos) {
            // Each change posts its own callback with the position it had then, so a drag delivers
            // its steps in order rather than the final value repeatedly.
            PostCallback([h, pos] {
                if (!Alive(h) || !h->parent)
                    return;
                UINT m = (h->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
                Send(h->parent, m, MAKEWPARAM(TB_THUMBPOSITION, pos), LPARAM(h));
                // The parent may destroy the slider while handling the first message, so the
                // window is tested again before the closing TB_ENDTRACK.
                if (Alive(h) && h->parent)
                    Send(h->parent, m, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(h));
            });
        });
        return s;
    }
    case WndKind::DateTime: {
        auto* d = new QDateTimeEdit(parent);
        // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so all its bits are
        // compared; a non-zero test would take an up-down date picker for a time picker.
        bool time = (h->style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        d->setDisplayFormat(time ? "HH:mm:ss" : "dd.MM.yyyy");
        SYSTEMTIME now;
        GetLocalTime(&now);
        // Set before the signal is connected, so the starting value raises no notification.
        d->setDateTime(FromSystemTime(now));
        QObject::connect(d, &QDateTimeEdit::dateTimeChanged, d, [h, d](const QDateTime& v) {
            (void)d;
            // Converted now and captured by value, so the notification carries this change even if
            // the picker has moved on when it is delivered.
            SYSTEMTIME st = ToSystemTime(v);
            PostCallback([h, st] {
                if (!Alive(h))
                    return;
                NMDATETIMECHANGE nm;
                nm.st = st;
                Notify(h, DTN_DATETIMECHANGE, &nm.nmhdr);
            });
        });
        return d;
    }
    default:
        return nullptr;
    }
}

LRESULT CommonControlProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // Dispatches on the window's kind. Each handler still checks that the widget exists and has
    // the expected class, and turns to GenericProc if not.
    switch (h->kind) {
    case WndKind::ListView: return ListProc(h, msg, w, l);
    case WndKind::Combo: return ComboProc(h, msg, w, l);
    case WndKind::Progress: return ProgressProc(h, msg, w, l);
    case WndKind::Slider: return SliderProc(h, msg, w, l);
    case WndKind::DateTime: return DateTimeProc(h, msg, w, l);
    default: return GenericProc(h, msg, w, l);
    }
}

} // namespace platform::ui
