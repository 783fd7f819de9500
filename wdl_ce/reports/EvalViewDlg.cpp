// The on-screen overview.
#include "EvalViewDlg.h"

#include "EvalMenuDlg.h"
#include "Keyboards.h"
#include "ReportData.h"
#include "Schema.h"
#include "WdlApp.h"

// Shows the summary of the current list on four tabs, one per kind of piece. A tab click reaches
// ShowKind, which calls Fill and then makes that kind's list the visible one. Fill runs RunSummary
// with a CViewSink, and the sink turns each summary row into a call of the matching AddRow method.
// Filled lists are kept behind one flag per kind, so ClearFilled has to be called before another
// list is shown; the evaluation menu does this when a list is opened.
IMPLEMENT_DYNAMIC(CEvalViewDlg, CVellKeybDlg)

namespace {

// All four lists occupy the same rectangle, so just one may be visible at a time. The headings do
// not react to clicks: the rows contain gaps and totals whose position has meaning.
DlgItemTemplate ListView(UINT id)
{
    return {id, L"SysListView32", LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER, L"", 0, 25, 240, 205, 0, false};
}

const platform::DialogTemplateRegistration kTemplate({CEvalViewDlg::IDD, L"WDL_CE", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", CEvalViewDlg::IDC_TITLE, 0, 0, 240, 20),
        ListView(CEvalViewDlg::IDC_LIST_TYCE),
        ListView(CEvalViewDlg::IDC_LIST_ROVNACKA),
        ListView(CEvalViewDlg::IDC_LIST_VYREZY),
        ListView(CEvalViewDlg::IDC_LIST_REZIVO),
        HIDDENBUTTON(CEvalViewDlg::IDC_TAB_VYREZY),
        HIDDENBUTTON(CEvalViewDlg::IDC_TAB_ROVNACKA),
        HIDDENBUTTON(CEvalViewDlg::IDC_TAB_TYCE),
        HIDDENBUTTON(CEvalViewDlg::IDC_TAB_REZIVO),
    }});

// Covers each kind once, for the loops that place, show and hide the lists.
constexpr PieceKind kKinds[] = {PieceKind::Vyrezy, PieceKind::Rovnacka, PieceKind::Tyce, PieceKind::Rezivo};

// The tab keys are the first four keys of keybEvalView, in kind order.
int TabKeyOf(PieceKind kind) { return int(kind); }

struct Column {
    const wchar_t* title;
    int format;
};

// Columns are added in the order given, and the AddRow methods address them by that position.
void InsertColumns(CAutoListCtrl& list, std::initializer_list<Column> columns)
{
    for (const Column& c : columns)
        list.InsertColumn(-1, c.title, c.format, -1);
}

CString Pieces(unsigned long pieces) { return CString::Formatted(L"%5lu", pieces); }
// Takes hundredths: 12345 becomes " 123.45".
CString Volume2(long v) { return CString::Formatted(L"%7.2f", double(v) * 0.01); }
// Takes thousandths: 12345 becomes "  12.345". Only sawn timber uses it, so the unit of a volume
// depends on the kind.
CString Volume3(long v) { return CString::Formatted(L"%8.3f", double(v) * 0.001); }

// Writes the rows of the control break into one list.
class CViewSink : public CSummarySink {
public:
    // Keeps references to the dialog and the list, so a sink must not outlive them; Fill uses it
    // as a local for one run.
    CViewSink(CEvalViewDlg& dlg, CAutoListCtrl& list, PieceKind kind) : m_dlg(dlg), m_list(list), m_kind(kind) {}

    // Nothing to write, because the list control has its own column titles.
    void Heading() override {}
    void Row(const SummaryRow& row) override
    {
        // The keys arrive in sort order, and their number depends on the kind. Sawn timber has
        // two, species and quality, because Fill asks for speciesQualityOnly; with the full set,
        // k[1] would no longer belong in the quality column.
        const CString* k = row.keys;
        switch (m_kind) {
        case PieceKind::Vyrezy: m_dlg.AddRowVyrezy(row.pieces, k[0], k[1], k[2], k[3], k[4], row.volume); break;
        case PieceKind::Rovnacka:
            m_dlg.AddRowRovnacka(row.pieces, k[0], k[1], k[2], k[3], row.stacked, row.volume);
            break;
        case PieceKind::Tyce: m_dlg.AddRowTyce(row.pieces, k[0], k[1], k[2], k[3], row.volume); break;
        case PieceKind::Rezivo: m_dlg.AddRowRezivo(row.pieces, k[0], k[1], row.volume); break;
        }
    }
    void SpeciesGap() override { m_list.InsertItem(-1, L""); }
    void Total(const SummaryRow& row) override
    {
        // An empty row sets the total apart; the total then goes through Row so that it lands in
        // the same columns as the detail rows.
        m_list.InsertItem(-1, L"");
        Row(row);
    }

private:
    CEvalViewDlg& m_dlg;
    CAutoListCtrl& m_list;
    PieceKind m_kind;
};

} // namespace

CEvalViewDlg::CEvalViewDlg() : CVellKeybDlg(IDD) {}

CEvalViewDlg::~CEvalViewDlg() = default;

void CEvalViewDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellKeybDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_TYCE, m_listTyce);
    DDX_Control(pDX, IDC_LIST_ROVNACKA, m_listRovnacka);
    DDX_Control(pDX, IDC_LIST_VYREZY, m_listVyrezy);
    DDX_Control(pDX, IDC_LIST_REZIVO, m_listRezivo);
}

BOOL CEvalViewDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfHeight = 120;
    lf.lfWeight = FW_BOLD;
    SetFont(IDC_TITLE, lf);
    lf.lfHeight = 100;
    lf.lfWeight = FW_NORMAL;
    for (int id : {IDC_LIST_TYCE, IDC_LIST_ROVNACKA, IDC_LIST_VYREZY, IDC_LIST_REZIVO})
        SetFont(UINT(id), lf);
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    for (PieceKind kind : kKinds)
        ListOf(kind).MoveWindow(0, 25, 240, 205, TRUE);
    SetKeyboard(&keybEvalView);
    return TRUE;
}

// Loads mode and title, then opens the log tab. The mode has to be known first, because
// OnTabVyrezy may fill the list at once and Fill passes m_nListMode on to RunSummary.
void CEvalViewDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    CString name;
    m_nListMode = 0;
    if (FindHeaderRow(CurrentFileId)) {
        // Each list's own type: a type this program does not know reads as a receipt.
        m_nListMode = ListModeOf(theHlavicka.LoadFormated(L"Typ"));
        name = theHlavicka.LoadFormated(L"Riadok28");
    }
    SetDlgItemText(IDC_TITLE, CString::Formatted(L"Zoznam: %s", name));
    OnTabVyrezy();
}

// Only marks the lists as stale. Their old rows remain until the next Fill deletes them.
void CEvalViewDlg::ClearFilled()
{
    m_bFilledVyrezy = m_bFilledRovnacka = m_bFilledTyce = m_bFilledRezivo = FALSE;
}

HBRUSH CEvalViewDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellKeybDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CEvalViewDlg::OnCancel()
{
    if (theApp.m_pEvalMenuDlg)
        theApp.SwitchToDialog(theApp.m_pEvalMenuDlg, FALSE);
}

BOOL CEvalViewDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0)
        return TRUE; // Enter does nothing here
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TAB_VYREZY: OnTabVyrezy(); return TRUE;
        case IDC_TAB_ROVNACKA: OnTabRovnacka(); return TRUE;
        case IDC_TAB_TYCE: OnTabTyce(); return TRUE;
        case IDC_TAB_REZIVO: OnTabRezivo(); return TRUE;
        default: break;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}

// Logs leave the switch and share the final return, so the function returns a valid list on every
// path. FilledOf has the same shape and must cover the same kinds.
CAutoListCtrl& CEvalViewDlg::ListOf(PieceKind kind)
{
    switch (kind) {
    case PieceKind::Rovnacka: return m_listRovnacka;
    case PieceKind::Tyce: return m_listTyce;
    case PieceKind::Rezivo: return m_listRezivo;
    case PieceKind::Vyrezy: break;
    }
    return m_listVyrezy;
}

// Returns a reference so that Fill can both test and set the member.
BOOL& CEvalViewDlg::FilledOf(PieceKind kind)
{
    switch (kind) {
    case PieceKind::Rovnacka: return m_bFilledRovnacka;
    case PieceKind::Tyce: return m_bFilledTyce;
    case PieceKind::Rezivo: return m_bFilledRezivo;
    case PieceKind::Vyrezy: break;
    }
    return m_bFilledVyrezy;
}

void CEvalViewDlg::ShowKind(PieceKind kind)
{
    // Filling comes first, so the list has its rows before it is shown.
    Fill(kind);
    for (PieceKind k : kKinds) {
        ListOf(k).ShowWindow(k == kind ? SW_SHOW : SW_HIDE);
        int& flags = keysEvalView[TabKeyOf(k)].m_nFlags;
        // Changes just the invert bit and keeps the key's other flags. Exactly one of the four tab
        // keys ends up inverted.
        flags = k == kind ? (flags | KEYF_INVERT) : (flags & ~KEYF_INVERT);
    }
    InvalidateRect(nullptr, TRUE);
}

void CEvalViewDlg::OnTabVyrezy() { ShowKind(PieceKind::Vyrezy); }
void CEvalViewDlg::OnTabRovnacka() { ShowKind(PieceKind::Rovnacka); }
void CEvalViewDlg::OnTabTyce() { ShowKind(PieceKind::Tyce); }
void CEvalViewDlg::OnTabRezivo() { ShowKind(PieceKind::Rezivo); }

void CEvalViewDlg::FillVyrezy() { Fill(PieceKind::Vyrezy); }
void CEvalViewDlg::FillRovnacka() { Fill(PieceKind::Rovnacka); }
void CEvalViewDlg::FillTyce() { Fill(PieceKind::Tyce); }
void CEvalViewDlg::FillRezivo() { Fill(PieceKind::Rezivo); }

// Builds one list on first use; later calls return at once until ClearFilled resets the flag. Old
// rows and columns are removed first, since a refill would otherwise add a second set of columns.
void CEvalViewDlg::Fill(PieceKind kind)
{
    BOOL& filled = FilledOf(kind);
    if (filled)
        return;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    CAutoListCtrl& list = ListOf(kind);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.DeleteAllItems();
    // Column 0 is deleted repeatedly because the rest move down. The loop also ends when a
    // deletion fails, which keeps it from running forever.
    while (list.GetColumnCount() > 0 && list.DeleteColumn(0)) {
    }
    switch (kind) {
    case PieceKind::Vyrezy:
        InsertColumns(list, {{L"ks", LVCFMT_RIGHT}, {L"dr", LVCFMT_LEFT}, {L"so", LVCFMT_LEFT}, {L"", LVCFMT_LEFT},
                             {L"ak", LVCFMT_LEFT}, {L"hs", LVCFMT_LEFT}, {L"m3", LVCFMT_RIGHT}});
        break;
    case PieceKind::Rovnacka:
        InsertColumns(list, {{L"  ks", LVCFMT_RIGHT}, {L"dr  ", LVCFMT_LEFT}, {L"so  ", LVCFMT_LEFT},
                             {L"    ", LVCFMT_LEFT}, {L"ak  ", LVCFMT_LEFT}, {L"  pm", LVCFMT_RIGHT},
                             {L"  m3", LVCFMT_RIGHT}});
        break;
    case PieceKind::Tyce:
        InsertColumns(list, {{L"  ks", LVCFMT_RIGHT}, {L"dr  ", LVCFMT_LEFT}, {L"so  ", LVCFMT_LEFT},
                             {L"    ", LVCFMT_LEFT}, {L"tr  ", LVCFMT_LEFT}, {L"  m3", LVCFMT_RIGHT}});
        break;
    case PieceKind::Rezivo:
        InsertColumns(list,
                      {{L"  ks", LVCFMT_RIGHT}, {L"dr  ", LVCFMT_LEFT}, {L"ak  ", LVCFMT_LEFT}, {L"  m3", LVCFMT_RIGHT}});
        break;
    }

    // Poles are counted by their Pocet as in the printed summaries: a row of 30 poles
    // is 30 pieces, not one.
    SummaryOptions options;
    options.placeholderDots = 4;
    options.speciesQualityOnly = kind == PieceKind::Rezivo;
    CViewSink sink(*this, list, kind);
    RunSummary(kind, CurrentFileId, m_nListMode, options, sink);
    SetCursor(nullptr);
    // Set last, through the reference into the dialog, so the flag stands only for a completed
    // run.
    filled = TRUE;
}

// Column numbers follow the titles set in Fill: pieces in 0, the five keys in 1 to 5, volume in 6.
// A volume of 1234 appears as 12.34.
void CEvalViewDlg::AddRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                const CString& cisSort, const CString& akost, const CString& hrSt, long kubatura)
{
    const int row = m_listVyrezy.InsertItem(-1, Pieces(pieces));
    m_listVyrezy.SetItemText(row, 1, drevina);
    m_listVyrezy.SetItemText(row, 2, sortiment);
    m_listVyrezy.SetItemText(row, 3, cisSort);
    m_listVyrezy.SetItemText(row, 4, akost);
    m_listVyrezy.SetItemText(row, 5, hrSt);
    m_listVyrezy.SetItemText(row, 6, Volume2(kubatura));
}

// Has a stacked measure in column 5 where logs have their fifth key; both figures are in
// hundredths.
void CEvalViewDlg::AddRowRovnacka(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                  const CString& cisSort, const CString& akost, long pm, long kubatura)
{
    const int row = m_listRovnacka.InsertItem(-1, Pieces(pieces));
    m_listRovnacka.SetItemText(row, 1, drevina);
    m_listRovnacka.SetItemText(row, 2, sortiment);
    m_listRovnacka.SetItemText(row, 3, cisSort);
    m_listRovnacka.SetItemText(row, 4, akost);
    m_listRovnacka.SetItemText(row, 5, Volume2(pm));
    m_listRovnacka.SetItemText(row, 6, Volume2(kubatura));
}

// The quality goes under the title "tr", and with no fifth key the volume moves up to column 5.
void CEvalViewDlg::AddRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment,
                              const CString& cisSort, const CString& akost, long kubatura)
{
    const int row = m_listTyce.InsertItem(-1, Pieces(pieces));
    m_listTyce.SetItemText(row, 1, drevina);
    m_listTyce.SetItemText(row, 2, sortiment);
    m_listTyce.SetItemText(row, 3, cisSort);
    m_listTyce.SetItemText(row, 4, akost);
    m_listTyce.SetItemText(row, 5, Volume2(kubatura));
}

// The narrowest table, four columns. Its volume is in thousandths, so 1234 appears as 1.234 and
// not as 12.34.
void CEvalViewDlg::AddRowRezivo(unsigned long pieces, const CString& drevina, const CString& akost, long kubatura)
{
    const int row = m_listRezivo.InsertItem(-1, Pieces(pieces));
    m_listRezivo.SetItemText(row, 1, drevina);
    m_listRezivo.SetItemText(row, 2, akost);
    m_listRezivo.SetItemText(row, 3, Volume3(kubatura));
}
