// Common controls: values set by code, read back, sorted; no notification from code.
#include "Probe.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace {

constexpr UINT IDD_COMMON = 9002;
constexpr UINT IDC_LIST = 1101, IDC_COMBO = 1102, IDC_SLIDER = 1103, IDC_DATE = 1104;

const platform::DialogTemplateRegistration kCommon({IDD_COMMON, L"Common", 0, 0, 0, 240, 320,
    {
        CONTROL(L"", IDC_LIST, L"SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 0, 0, 240, 150),
        CONTROL(L"", IDC_COMBO, L"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, 0, 160, 120, 100),
        CONTROL(L"", IDC_SLIDER, L"msctls_trackbar32", WS_TABSTOP, 0, 200, 130, 25),
        CONTROL(L"", IDC_DATE, L"SysDateTimePick32", WS_TABSTOP, 0, 230, 120, 25),
    }});

class CommonDlg : public CDialog {
public:
    CommonDlg() : CDialog(IDD_COMMON) {}
    CListCtrl list;
    CComboBox combo;
    CSliderCtrl slider;
    CDateTimeCtrl date;
    std::vector<UINT> notes; // WM_NOTIFY codes, WM_COMMAND codes and WM_HSCROLL seen
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_LIST, list);
        DDX_Control(dx, IDC_COMBO, combo);
        DDX_Control(dx, IDC_SLIDER, slider);
        DDX_Control(dx, IDC_DATE, date);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override
    {
        UINT code = reinterpret_cast<NMHDR*>(l)->code;
        if (code != NM_SETFOCUS && code != NM_KILLFOCUS) // focus notes come from focus moves
            notes.push_back(code);
        return CDialog::OnNotify(w, l, r);
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        if (LOWORD(w) == IDC_COMBO)
            notes.push_back(HIWORD(w));
        return CDialog::OnCommand(w, l);
    }
    void OnHScroll(UINT code, UINT, CScrollBar*) override { notes.push_back(0x10000 | code); }
};

int CALLBACK_ByNumberDescending(LPARAM a, LPARAM b, LPARAM) { return int(b - a); }

TEST(CommonControls, ReportListHoldsTextDataStateAndSorts)
{
    CommonDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMMON));
    CListCtrl& l = dlg.list;
    EXPECT_EQ(l.InsertColumn(0, L"Zoznam", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(l.InsertColumn(1, L"Dátum", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(l.InsertItem(0, L"b"), 0);
    EXPECT_EQ(l.InsertItem(1, L"a"), 1);
    EXPECT_EQ(l.InsertItem(5, L"c"), 2); // past the end appends
    EXPECT_TRUE(l.SetItemText(0, 1, L"12.03.2024"));
    EXPECT_FALSE(l.SetItemText(0, 2, L"x"));
    EXPECT_EQ(l.GetItemText(0, 1), CString(L"12.03.2024"));
    l.SetItemData(0, 20);
    l.SetItemData(1, 10);
    l.SetItemData(2, 30);
    EXPECT_TRUE(l.SortItems(CALLBACK_ByNumberDescending, 0));
    EXPECT_EQ(l.GetItemText(0, 0), CString(L"c"));
    EXPECT_EQ(l.GetItemText(1, 0), CString(L"b"));
    EXPECT_EQ(l.GetItemText(2, 0), CString(L"a"));
    EXPECT_EQ(l.GetItemText(1, 1), CString(L"12.03.2024")); // cells stay with their item
    l.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(l.GetSelectedCount(), 1u);
    l.SetColumnWidth(0, LVSCW_AUTOSIZE);
    EXPECT_GT(l.GetColumnWidth(0), 0);
    EXPECT_TRUE(l.DeleteItem(0));
    EXPECT_EQ(l.GetItemCount(), 2);
    EXPECT_EQ(l.GetItemData(0), DWORD_PTR(20));
    platform::PumpMessages();
    EXPECT_TRUE(dlg.notes.empty()); // nothing set by code notified the screen
    dlg.DestroyWindow();
}

TEST(CommonControls, ComboSliderAndPickerSetByCodeStaySilent)
{
    CommonDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMMON));
    EXPECT_EQ(dlg.combo.AddString(L"Smrek"), 0);
    EXPECT_EQ(dlg.combo.AddString(L"Borovica"), 1);
    dlg.combo.SetItemData(1, 77);
    EXPECT_EQ(dlg.combo.SetCurSel(1), 1);
    EXPECT_EQ(dlg.combo.GetCurSel(), 1);
    CString s;
    dlg.combo.GetLBText(1, s);
    EXPECT_EQ(s, CString(L"Borovica"));
    EXPECT_EQ(dlg.combo.FindStringExact(-1, L"smrek"), 0);
    EXPECT_EQ(dlg.combo.GetItemData(1), DWORD_PTR(77));
    EXPECT_EQ(dlg.combo.SetCurSel(5), CB_ERR);

    dlg.slider.SetRange(0, 10);
    dlg.slider.SetPos(7);
    EXPECT_EQ(dlg.slider.GetPos(), 7);

    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 13;
    st.wMinute = 5;
    EXPECT_TRUE(dlg.date.SetTime(&st));
    SYSTEMTIME back;
    EXPECT_EQ(dlg.date.GetTime(&back), GDT_VALID);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wHour, 13);
    st.wMonth = 13;
    EXPECT_FALSE(dlg.date.SetTime(&st));
    platform::PumpMessages();
    EXPECT_TRUE(dlg.notes.empty());
    dlg.DestroyWindow();
}

// A combo box's drop-down list opens on the device screen: under the box where it fits, as
// high as the rest of the box's height (whole rows, no more than the entries need); above
// it where it fits there; else on the side with more room, shortened to whole rows that
// fit, with a scroll bar.
TEST(CommonControls, ADropDownListOpensOnTheDeviceScreen)
{
    enum Side { Below, Above };
    const struct {
        int y, height, entries;
        Side side;
        bool scrolls;
    } cases[] = {
        {100, 200, 3, Below, false},  // room for more rows than entries: three rows
        {100, 80, 10, Below, true},   // the box's height leaves room for a few rows
        {280, 120, 10, Above, true},  // near the bottom of the screen
        {30, 300, 40, Below, true},   // near the top, too long for the room under the box
        {140, 300, 40, Below, true},  // fits on neither side: the larger room, shortened
        {170, 300, 40, Above, true},
    };
    CommonDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMMON));
    dlg.ShowWindow(SW_SHOW);
    const auto* screen = static_cast<QWidget*>(platform::DeviceScreenWidget());
    const QRect area(screen->mapToGlobal(QPoint(0, 0)), screen->size());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box at y " << c.y << ", " << c.height << " high, " << c.entries << " entries");
        CComboBox combo;
        ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD | WS_VISIBLE, CRect(5, c.y, 235, c.y + c.height),
                                 &dlg, 1200));
        for (int i = 0; i < c.entries; ++i)
            combo.AddString(CString::Formatted(L"Port %d", i + 1));
        combo.SetCurSel(c.entries - 1);
        auto* box = qobject_cast<QComboBox*>(static_cast<QWidget*>(platform::WidgetOf(combo.m_hWnd)));
        ASSERT_NE(box, nullptr);
        combo.ShowDropDown(TRUE);
        QWidget* list = box->view()->window();
        ASSERT_TRUE(list->isVisible());
        const QRect closed(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QRect dropped = list->geometry();
        EXPECT_TRUE(area.contains(dropped)) << dropped.y() << " to " << dropped.bottom();
        EXPECT_EQ(c.side == Below ? dropped.top() : dropped.bottom(),
                  c.side == Below ? closed.bottom() + 1 : closed.top() - 1);
        EXPECT_LE(dropped.height(), c.height - closed.height());
        const int row = box->view()->visualRect(box->model()->index(0, 0)).height();
        const int rows = box->view()->viewport()->height() / row;
        EXPECT_EQ(box->view()->viewport()->height(), rows * row); // whole rows
        EXPECT_EQ(rows < c.entries, c.scrolls);
        EXPECT_EQ(box->view()->verticalScrollBar()->isVisible(), c.scrolls);
        // The entry shown in the box is among the rows shown.
        EXPECT_TRUE(box->view()->viewport()->rect().contains(box->view()->visualRect(box->model()->index(c.entries - 1, 0))));
        combo.ShowDropDown(FALSE);
        EXPECT_FALSE(list->isVisible());
        combo.DestroyWindow();
    }
    dlg.DestroyWindow();
}

// A key on a combo box or a slider is the user's: the screen hears of the change as it
// does of a pick or a drag.
TEST(CommonControls, ComboAndSliderKeysNotifyTheScreen)
{
    CommonDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMMON));
    dlg.combo.AddString(L"Smrek");
    dlg.combo.AddString(L"Borovica");
    dlg.combo.SetCurSel(0);
    dlg.slider.SetRange(1, 6);
    dlg.slider.SetPos(6);
    dlg.ShowWindow(SW_SHOW);

    dlg.combo.SetFocus();
    keybd_event(VK_DOWN, 0, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(dlg.combo.GetCurSel(), 1);
    EXPECT_EQ(dlg.notes, std::vector<UINT>{UINT(CBN_SELCHANGE)});

    dlg.notes.clear();
    dlg.slider.SetFocus();
    keybd_event(VK_LEFT, 0, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(dlg.slider.GetPos(), 5);
    EXPECT_EQ(dlg.notes, (std::vector<UINT>{0x10000 | TB_THUMBPOSITION, 0x10000 | TB_ENDTRACK}));
    dlg.DestroyWindow();
}

TEST(CommonControls, ListKeysNotifyTheScreenAndMoveTheSelection)
{
    CommonDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMMON));
    dlg.list.InsertColumn(0, L"Zoznam", LVCFMT_LEFT, 80);
    dlg.list.InsertItem(0, L"a");
    dlg.list.InsertItem(1, L"b");
    dlg.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.ShowWindow(SW_SHOW);
    dlg.list.SetFocus();
    dlg.notes.clear();
    keybd_event(VK_DOWN, 0, 0, 0);
    platform::PumpMessages();
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.front(), LVN_KEYDOWN);
    EXPECT_NE(std::find(dlg.notes.begin(), dlg.notes.end(), LVN_ITEMCHANGED), dlg.notes.end());
    EXPECT_EQ(dlg.list.GetNextItem(-1, LVNI_SELECTED), 1);
    dlg.DestroyWindow();
}

} // namespace
