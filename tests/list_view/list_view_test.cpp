// Report list view: a column sized to its contents follows every change of its cells
// (the view keeps each column's widest cell), and the next selected or focused item is
// found from the selection.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr UINT IDD_LISTS = 9301;
constexpr UINT IDC_LIST = 1301;

const platform::DialogTemplateRegistration kLists({IDD_LISTS, L"Lists", 0, 0, 0, 240, 320,
    {
        CONTROL(L"", IDC_LIST, L"SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, 0, 0, 240, 200),
    }});

class ListDlg : public CDialog {
public:
    ListDlg() : CDialog(IDD_LISTS) {}
    CListCtrl list;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_LIST, list); }
};

class ListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_LISTS));
        l.InsertColumn(0, L"A", LVCFMT_LEFT, 30);
        l.InsertColumn(1, L"B", LVCFMT_LEFT, 30);
    }
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(platform::WidgetOf(l.m_hWnd)); }
    // Every row's cell measured now: what sizing to the contents must give (never below
    // the header's smallest section; 0 without rows).
    int Measured(int col)
    {
        int w = 0;
        QFontMetrics fm(Tree()->font());
        for (int i = 0; i < l.GetItemCount(); ++i)
            w = std::max(w, fm.horizontalAdvance(QString::fromWCharArray(l.GetItemText(i, col).c_str())) + 12);
        return l.GetItemCount() ? std::max(w, Tree()->header()->minimumSectionSize()) : 0;
    }
    int Autosized(int col)
    {
        l.SetColumnWidth(col, LVSCW_AUTOSIZE);
        return l.GetColumnWidth(col);
    }
    ListDlg dlg;
    CListCtrl& l = dlg.list;
};

} // namespace

TEST_F(ListView, ContentWidthFollowsEveryChangeOfItsCells)
{
    struct Step {
        const char* what;
        std::function<void(CListCtrl&, QTreeWidget*)> change;
    } steps[] = {
        {"rows added", [](CListCtrl& l, QTreeWidget*) {
             l.InsertItem(0, L"kratky");
             l.InsertItem(1, L"najdlhší text zoznamu");
             l.InsertItem(2, L"stredný text");
             l.SetItemText(2, 1, L"WWWWWWWWWW");
         }},
        {"widest text shortened", [](CListCtrl& l, QTreeWidget*) { l.SetItemText(1, 0, L"x"); }},
        {"text set through the item", [](CListCtrl& l, QTreeWidget*) {
             LVITEM it;
             it.mask = LVIF_TEXT;
             it.iItem = 0;
             it.iSubItem = 1;
             it.pszText = const_cast<LPWSTR>(L"WWWWWWWWWWWWWWWWWWWW");
             l.SetItem(&it);
         }},
        {"widest row deleted", [](CListCtrl& l, QTreeWidget*) { l.DeleteItem(2); }},
        {"column inserted before", [](CListCtrl& l, QTreeWidget*) { l.InsertColumn(0, L"N", LVCFMT_LEFT, 20); }},
        {"column deleted", [](CListCtrl& l, QTreeWidget*) { l.DeleteColumn(0); }},
        {"font changed", [](CListCtrl&, QTreeWidget* t) {
             QFont f = t->font();
             if (f.pixelSize() > 0)
                 f.setPixelSize(f.pixelSize() * 2);
             else
                 f.setPointSizeF(f.pointSizeF() * 2);
             t->setFont(f);
         }},
        {"rows sorted", [](CListCtrl& l, QTreeWidget*) {
             l.SortItems([](LPARAM, LPARAM, LPARAM) { return 1; }, 0);
         }},
        {"all rows deleted", [](CListCtrl& l, QTreeWidget*) { l.DeleteAllItems(); }},
        {"row after clearing", [](CListCtrl& l, QTreeWidget*) { l.InsertItem(0, L"nový"); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(l, Tree());
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(Autosized(col), Measured(col)) << col;
    }
    EXPECT_EQ(l.GetItemCount(), 1);
}

// The last column sized with its header fills the client area: inside the frame, less the
// vertical scroll bar when the rows need one, so no horizontal scroll bar comes, whatever
// its cells hold, and the last column reaches the edge.
TEST_F(ListView, TheLastColumnFillsTheClientAreaLessTheScrollBarItsRowsNeed)
{
    dlg.ShowWindow(SW_SHOW);
    QTreeWidget* t = Tree();
    for (int rows : {3, 40}) {
        SCOPED_TRACE(rows);
        l.DeleteAllItems();
        for (int i = 0; i < rows; ++i)
            l.InsertItem(i, CString::Formatted(L"%d", i));
        l.SetItemText(1, 1, L"31.12.2024 23:59:59, a text far wider than the list view");
        l.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        platform::PumpMessages();
        QCoreApplication::processEvents();
        EXPECT_EQ(t->verticalScrollBar()->isVisible(), rows == 40);
        EXPECT_FALSE(t->horizontalScrollBar()->isVisible());
        EXPECT_EQ(l.GetColumnWidth(0) + l.GetColumnWidth(1), t->viewport()->width());
    }
}

TEST_F(ListView, NextItemComesFromTheSelectionAndTheFocus)
{
    for (int i = 0; i < 6; ++i)
        l.InsertItem(i, CString::Formatted(L"%d", i));
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_FOCUSED), -1);
    l.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    l.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    l.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED); // the focus moves on, 1 stays selected
    struct Case {
        int start;
        UINT flags;
        int want;
    } cases[] = {
        {-1, LVNI_SELECTED, 1}, {1, LVNI_SELECTED, 4}, {4, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},  {3, LVNI_FOCUSED, -1}, {-1, LVNI_SELECTED | LVNI_FOCUSED, -1},
        {-1, LVNI_ALL, 0},      {2, LVNI_ALL, 3},      {5, LVNI_ALL, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.GetNextItem(c.start, int(c.flags)), c.want) << c.start << " " << c.flags;
    l.SetItemState(4, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 4);
    l.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(l.GetSelectedCount(), 0u);
}

TEST_F(ListView, SelectionMarkGoesWithItsRow)
{
    for (int i = 0; i < 5; ++i)
        l.InsertItem(i, CString::Formatted(L"%d", i));
    l.SetSelectionMark(3);
    l.DeleteItem(4); // below the mark: it stays
    EXPECT_EQ(l.GetSelectionMark(), 3);
    l.DeleteItem(1); // above the mark: it moves up with its row
    EXPECT_EQ(l.GetSelectionMark(), 2);
    EXPECT_EQ(l.GetItemText(l.GetSelectionMark(), 0), CString(L"3"));
    l.DeleteItem(2); // the marked row itself
    EXPECT_EQ(l.GetSelectionMark(), -1);
    l.SetSelectionMark(0);
    l.DeleteAllItems();
    EXPECT_EQ(l.GetSelectionMark(), -1);
}
