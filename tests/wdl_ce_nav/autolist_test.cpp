// The self-sizing sortable list view: sort orders by type and direction, header clicks,
// column minimums, the per-item cache and the selection helpers.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>

#include "AutoListCtrl.h"
#include "TestDevice.h"

#include <ostream>
#include <vector>

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

constexpr UINT IDD_AUTOLIST = 0x7B01;
constexpr UINT IDC_AUTOLIST = 1011;

const platform::DialogTemplateRegistration g_template({IDD_AUTOLIST, L"", 0, 0, 0, 240, 320,
    {CONTROL(L"", IDC_AUTOLIST, L"SysListView32", LVS_REPORT | WS_TABSTOP, 0, 25, 240, 205)}});

class ListDlg : public CDialog {
public:
    ListDlg() : CDialog(IDD_AUTOLIST) {}
    CAutoListCtrl list;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_AUTOLIST, list); }
};

class AutoList : public ::testing::Test {
protected:
    ListDlg dlg;
    CAutoListCtrl& l = dlg.list;
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_AUTOLIST));
        dlg.ShowWindow(SW_SHOW);
        platform::PumpMessages();
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        platform::PumpMessages();
    }
    // Rows of (column 0, column 1).
    void Fill(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& rows)
    {
        for (auto& [a, b] : rows) {
            int i = l.InsertItem(-1, a);
            ASSERT_GE(i, 0);
            ASSERT_TRUE(l.SetItemText(i, 1, b));
        }
    }
    std::vector<CString> Column(int col)
    {
        std::vector<CString> v;
        for (int i = 0; i < l.GetItemCount(); ++i)
            v.push_back(l.GetItemText(i, col));
        return v;
    }
    // A click on a column header: the header's click signal, which the list view turns
    // into its posted LVN_COLUMNCLICK.
    void ClickHeader(int col)
    {
        auto* tree = static_cast<QTreeWidget*>(platform::WidgetOf(l.m_hWnd));
        emit tree->header()->sectionClicked(col);
        platform::PumpMessages();
    }
};

using Strings = std::vector<CString>;

TEST_F(AutoList, SortTypesOrderTheirColumnAndBreakTiesOnTheFirstColumn)
{
    l.InsertColumn(-1, L"Názov", LVCFMT_LEFT, 60);
    l.InsertColumn(-1, L"Hodnota", LVCFMT_LEFT, 60);
    struct Case {
        int type;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> rows;
        Strings ascending; // column 1 after one click
    };
    const std::vector<Case> cases = {
        {0, {{L"a", L"9"}, {L"b", L"10"}, {L"c", L"1"}}, {L"1", L"10", L"9"}},
        // Numbers and sizes: the larger value first in the ascending direction.
        {1, {{L"a", L"9"}, {L"b", L"10"}, {L"c", L"1"}}, {L"10", L"9", L"1"}},
        {2, {{L"a", L"3"}, {L"b", L"2K"}, {L"c", L"1M"}}, {L"1M", L"2K", L"3"}},
        // Differences beyond 32 bits keep their sign.
        {1, {{L"a", L"-2000000000"}, {L"b", L"2000000000"}, {L"c", L"0"}}, {L"2000000000", L"0", L"-2000000000"}},
        {2, {{L"a", L"3000000K"}, {L"b", L"-3000000K"}, {L"c", L"1M"}}, {L"3000000K", L"1M", L"-3000000K"}},
        {3, {{L"a", L"03.02.2024"}, {L"b", L"28.12.2023"}, {L"c", L"1.2.2024"}}, {L"28.12.2023", L"1.2.2024", L"03.02.2024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        l.DeleteAllItems();
        ASSERT_TRUE(l.SetColumnType(1, c.type));
        Fill(c.rows);
        ClickHeader(0); // away from column 1, so that the next click sorts it ascending
        ClickHeader(1);
        EXPECT_EQ(l.GetSortColumn(), 1);
        EXPECT_TRUE(l.IsSortAscending());
        EXPECT_EQ(Column(1), c.ascending);
        ClickHeader(1);
        EXPECT_FALSE(l.IsSortAscending());
        EXPECT_EQ(Column(1), Strings(c.ascending.rbegin(), c.ascending.rend()));
    }
    EXPECT_EQ(CAutoListCtrl::SizeValue(L"2K"), 2048);
    EXPECT_EQ(CAutoListCtrl::SizeValue(L"1M"), 1024000);
    EXPECT_EQ(CAutoListCtrl::SizeValue(L"3"), 3);

    // Equal texts in the sort column fall back to column 0, reversed when descending.
    l.DeleteAllItems();
    l.SetColumnType(1, 0);
    Fill({{L"b", L"x"}, {L"c", L"x"}, {L"a", L"x"}});
    ClickHeader(0);
    ClickHeader(1);
    EXPECT_EQ(Column(0), (Strings{L"a", L"b", L"c"}));
    ClickHeader(1);
    EXPECT_EQ(Column(0), (Strings{L"c", L"b", L"a"}));
    // Another column sorts ascending again; the caches move with their items.
    ClickHeader(0);
    EXPECT_EQ(l.GetSortColumn(), 0);
    EXPECT_TRUE(l.IsSortAscending());
    EXPECT_EQ(Column(0), (Strings{L"a", L"b", L"c"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l.GetCachedText(i, 0), l.GetItemText(i, 0));
}

TEST_F(AutoList, ColumnsSizeThemselvesAndKeepTheirMinimum)
{
    // Appended and autosized: the width it gets becomes its minimum.
    EXPECT_EQ(l.InsertColumn(-1, L"", LVCFMT_LEFT, 50), 0);
    EXPECT_EQ(l.InsertColumn(-1, L"Názov zoznamu", LVCFMT_LEFT, -1), 1);
    EXPECT_EQ(l.InsertColumn(-1, L"D", LVCFMT_LEFT, 45), 2);
    EXPECT_EQ(l.GetColumnCount(), 3);
    EXPECT_EQ(l.GetHeaderWidth(0), 50);
    const int named = l.GetHeaderWidth(1);
    EXPECT_GT(named, 40);
    EXPECT_EQ(l.GetColumnWidth(1), named);
    EXPECT_EQ(l.GetColumnWidth(0), 50);

    // Short contents never shrink a column under its minimum; long ones widen it.
    int i = l.InsertItem(-1, L"oz");
    EXPECT_EQ(l.GetColumnWidth(0), 50);
    l.SetItemText(i, 1, L"x");
    EXPECT_EQ(l.GetColumnWidth(1), named);
    l.SetItemText(i, 1, L"Veľmi dlhý názov zoznamu s textom, ktorý sa do stĺpca nijako nezmestí");
    EXPECT_GT(l.GetColumnWidth(1), named);

    // An empty header hides the column; a text later autosizes it, the minimum now 0.
    EXPECT_TRUE(l.SetColumnText(1, L""));
    EXPECT_EQ(l.GetColumnWidth(1), 0);
    EXPECT_EQ(l.GetHeaderWidth(1), 0);
    l.SetItemText(i, 1, L"x");
    EXPECT_TRUE(l.SetColumnText(1, L"N"));
    EXPECT_GT(l.GetColumnWidth(1), 0);
    EXPECT_LT(l.GetColumnWidth(1), named);

    // Inserting before the end only widens; deleting counts down.
    EXPECT_EQ(l.InsertColumn(1, L"Nový", LVCFMT_LEFT, 70), 1);
    EXPECT_EQ(l.GetColumnCount(), 3);
    EXPECT_TRUE(l.DeleteColumn(1));
    EXPECT_EQ(l.GetColumnCount(), 2);
    EXPECT_FALSE(l.DeleteColumn(9));
    EXPECT_EQ(l.GetColumnCount(), 2);

    // Sort types only for existing columns and known types.
    EXPECT_TRUE(l.SetColumnType(1, 3));
    EXPECT_EQ(l.GetColumnType(1), 3);
    EXPECT_FALSE(l.SetColumnType(1, 4));
    EXPECT_FALSE(l.SetColumnType(2, 0));
    EXPECT_EQ(l.GetColumnType(2), -1);
    EXPECT_EQ(l.GetColumnType(-1), -1);
}

TEST_F(AutoList, AFillSizesItsColumnsAsSizingAfterEveryCellWould)
{
    // A second list that is made to size after every cell: a width read after each
    // change sizes the changed column at once.
    ListDlg eager;
    ASSERT_TRUE(eager.Create(IDD_AUTOLIST));
    for (CAutoListCtrl* list : {&l, &eager.list}) {
        list->InsertColumn(-1, L"", LVCFMT_LEFT, 50);
        list->InsertColumn(-1, L"Názov", LVCFMT_LEFT, 95);
        list->InsertColumn(-1, L"Dátum", LVCFMT_LEFT, 45);
    }
    // Names and dates that widen their columns part-way through, and a first column
    // that widens after the last one was sized (the last column fills what is left).
    const std::vector<std::vector<const wchar_t*>> rows = {
        {L"  ", L"LES1", L"01.02.2024"},
        {L"oz", L"Veľmi dlhý názov zoznamu číslo dva", L"1.2.24"},
        {L"XX", L"C-LES3", L"01.02.2024 12:30"},
        {L"Model", L"x", L""},
    };
    auto fill = [&](CAutoListCtrl& list, bool readAfterEachCell) {
        for (const auto& r : rows) {
            int i = list.InsertItem(-1, r[0]);
            ASSERT_GE(i, 0);
            if (readAfterEachCell)
                list.GetColumnWidth(0);
            for (int c = 1; c < 3; ++c) {
                ASSERT_TRUE(list.SetItemText(i, c, r[size_t(c)]));
                if (readAfterEachCell)
                    list.GetColumnWidth(c);
            }
        }
        list.SetItemText(0, 0, L"Model M");
        if (readAfterEachCell)
            list.GetColumnWidth(0);
    };
    fill(eager.list, true);
    fill(l, false);
    auto* tree = static_cast<QTreeWidget*>(platform::WidgetOf(l.m_hWnd));
    auto* eagerTree = static_cast<QTreeWidget*>(platform::WidgetOf(eager.list.m_hWnd));
    // Read at once, or seen on the screen after the message loop turned: the same widths.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(l.GetColumnWidth(c), eager.list.GetColumnWidth(c)) << c;
    platform::PumpMessages();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(tree->header()->sectionSize(c), eagerTree->header()->sectionSize(c)) << c;
    EXPECT_GT(l.GetColumnWidth(1), 95);

    // Sized before anything else reads or changes the columns: the widest row deleted
    // leaves the width its cell gave, as it would have after every cell.
    const int named = eager.list.GetColumnWidth(1);
    l.SetItemText(1, 1, L"Ešte dlhší názov zoznamu číslo dva, ktorý sa nezmestí");
    EXPECT_TRUE(l.DeleteItem(1));
    EXPECT_GT(l.GetColumnWidth(1), named);

    // Without a read, the message loop sizes them: what the screen shows.
    l.SetItemText(0, 1, L"Najdlhší názov zoznamu zo všetkých, ktorý sa do stĺpca už vôbec nezmestí");
    const int before = tree->header()->sectionSize(1);
    platform::PumpMessages();
    EXPECT_GT(tree->header()->sectionSize(1), before);
    eager.DestroyWindow();
}

TEST_F(AutoList, ItemsCarryCacheAndUserDataAndOneSelection)
{
    l.InsertColumn(-1, L"A", LVCFMT_LEFT, 50);
    l.InsertColumn(-1, L"B", LVCFMT_LEFT, 50);
    EXPECT_EQ(l.SetCurSel(0), -1);
    EXPECT_EQ(l.SetCurSel(-1), 0); // empty list
    // The given lParam is replaced by the item's cache with user data 0.
    EXPECT_EQ(l.InsertItem(LVIF_TEXT | LVIF_PARAM, -1, L"prvý", 0, 0, 0, 12345), 0);
    EXPECT_EQ(l.InsertItem(-1, L"druhý", 0), 1);
    EXPECT_EQ(l.InsertItem(-1, L"tretí"), 2);
    EXPECT_EQ(l.GetItemData(0), 0u);
    EXPECT_EQ(l.GetCachedText(0, 0), CString(L"prvý"));
    EXPECT_EQ(l.GetCachedText(0, 1), CString(L""));
    l.SetItemText(0, 1, L"b0");
    EXPECT_EQ(l.GetCachedText(0, 1), CString(L"b0"));
    EXPECT_FALSE(l.SetItemText(7, 1, L"x"));
    EXPECT_TRUE(l.SetItemData(2, 77));
    EXPECT_EQ(l.GetItemData(2), 77u);
    EXPECT_FALSE(l.SetItemData(5, 1));

    // One selected and focused item at a time; index past the end refused.
    EXPECT_EQ(l.SetCurSel(1), 0);
    EXPECT_EQ(l.SetCurSel(2), 0);
    EXPECT_EQ(l.GetCurSel(), 2);
    int sel[3] = {-1, -1, -1};
    EXPECT_EQ(l.GetSelectedItems(3, sel), 1);
    EXPECT_EQ(sel[0], 2);
    EXPECT_EQ(l.GetItemState(2, LVIS_FOCUSED), LVIS_FOCUSED);
    EXPECT_EQ(l.SetCurSel(3), -1);
    EXPECT_EQ(l.GetCurSel(), 2);

    // Deleting keeps every other item's cache with its item.
    EXPECT_TRUE(l.DeleteItem(0));
    EXPECT_EQ(l.GetCachedText(0, 0), CString(L"druhý"));
    EXPECT_EQ(l.GetItemData(1), 77u);
    EXPECT_FALSE(l.DeleteItem(5));
    EXPECT_TRUE(l.SetExtendedStyle(0x10000028));
    EXPECT_EQ(l.GetExtendedStyle(), 0x10000028u);
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetItemCount(), 0);
    CAutoListCtrl unbound;
    EXPECT_FALSE(unbound.SetExtendedStyle(0));
}

} // namespace

namespace {

TEST_F(AutoList, AnAppendedAutosizedColumnIsAsWideAsItsHeaderNotTheControl)
{
    ASSERT_EQ(l.InsertColumn(-1, L"ks", LVCFMT_RIGHT, -1), 0);
    ASSERT_EQ(l.InsertColumn(-1, L"dr", LVCFMT_LEFT, -1), 1);
    const int first = l.GetColumnWidth(0);
    EXPECT_LT(first, 60);
    EXPECT_EQ(l.GetHeaderWidth(0), first);
    // Rows keep it at its header or content width.
    l.InsertItem(-1, L"   10");
    EXPECT_LT(l.GetColumnWidth(0), 60);
}

} // namespace
