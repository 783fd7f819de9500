// The list header screen.
#include "HeaderDlg.h"

#include <cwchar>

#include "Keyboards.h"
#include "Schema.h"
#include "Settings.h"
#include "TransportCosts.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CHeaderDlg, CVellDBDialog)

namespace {

constexpr int IDC_HEADER_TITLE = 1009;
constexpr int kListMenuScreen = 2, kEvalMenuScreen = 7;
// Pages 1 to 7 of mode 1 carry the masks 1 to 64; the masks 128 and 256 belong to modes 2 and 3.
constexpr int kLastPage = 7;

// One bound edit: its column, control, caption or label, page mask and row on the page.
struct HeaderEdit {
    const wchar_t* column;
    UINT edit;
    // 0 when the edit has no label of its own, as for Text2 to Text4.
    UINT label;
    WORD page;
};

// The order matters twice: m_edits[i] belongs to kEdits[i], and edits of one page get their rows
// in this order. That is why Riadok30 stands before Riadok25: it is the top row of page 6. The
// mask 512 of Riadok28 lies outside the pages the three modes open.
constexpr HeaderEdit kEdits[] = {
    {L"Datum", 1018, 1008, 1},         {L"Riadok1", 1020, 1019, 1},     {L"Riadok2", 1022, 1021, 1},
    {L"Riadok3", 1024, 1023, 1},       {L"Riadok4", 1026, 1025, 1},     {L"Riadok5", 1028, 1027, 2},
    {L"Riadok6", 1030, 1029, 2},       {L"Riadok7", 1032, 1031, 2},     {L"Riadok8", 1034, 1033, 2},
    {L"Riadok9", 1036, 1035, 2},       {L"Riadok10", 1038, 1037, 4},    {L"Riadok11", 1040, 1039, 4},
    {L"Riadok12", 1042, 1041, 4},      {L"Riadok13", 1044, 1043, 4},    {L"Riadok14", 1046, 1045, 4},
    {L"Riadok15", 1048, 1047, 8},      {L"Riadok16", 1050, 1049, 8},    {L"Riadok17", 1052, 1051, 8},
    {L"Riadok18", 1054, 1053, 8},      {L"Riadok19", 1056, 1055, 8},    {L"Riadok20", 1058, 1057, 16},
    {L"Riadok21", 1060, 1059, 16},     {L"Riadok22", 1068, 1067, 16},   {L"Riadok23", 1070, 1069, 16},
    {L"Riadok24", 1072, 1071, 16},     {L"Riadok30", 1098, 1101, 32},   {L"Riadok25", 1074, 1073, 32},
    {L"Riadok26", 1076, 1075, 32},     {L"Riadok27", 1078, 1077, 32},   {L"Riadok31", 1099, 1102, 32},
    {L"Riadok32", 1100, 1103, 64},     {L"Riadok29", 1082, 1081, 64},   {L"Text1", 1137, 1091, 128},
    {L"Text2", 1138, 0, 128},          {L"Text3", 1139, 0, 128},        {L"Text4", 1140, 0, 128},
    {L"M3", 1084, 1083, 256},          {L"Vzdialenost", 1088, 1087, 256}, {L"Odvoz", 1086, 1085, 256},
    {L"Nakladanie", 1090, 1089, 256},  {L"Vykladanie", 1095, 1092, 256}, {L"Pristavne", 1093, 1094, 256},
    {L"Dopravne", 1096, 1097, 256},    {L"Riadok28", 1080, 1079, 512},
};
constexpr int kTextPage = 128, kTransportPage = 256;

// The columns whose edits get the keybZiff keyboard. M3 is left out because the constructor gives
// it keybBar.
bool IsTransportRate(const CString& column)
{
    for (const wchar_t* c : {L"Vzdialenost", L"Odvoz", L"Nakladanie", L"Vykladanie", L"Pristavne", L"Dopravne"})
        if (column == c)
            return true;
    return false;
}

CVellDBField* HF(const wchar_t* name) { return ColumnOf(HlavickaFields, name); }

// Number of the header line in "RiadokN", 0 for other columns.
int LineNumber(const wchar_t* column)
{
    // "Riadok12" gives 12 and "Datum" gives 0, so callers can use the result as a yes/no test for
    // a header line as well.
    return std::wcsncmp(column, L"Riadok", 6) == 0 ? int(std::wcstol(column + 6, nullptr, 10)) : 0;
}

struct TransportPlace {
    UINT id;
    int x, y, cx, cy;
};
// Labels, edits and cost displays of the transport page.
constexpr TransportPlace kTransportPlaces[] = {
    {1083, 0, 3, 25, 18},    {1084, 25, 0, 65, 22},    {1087, 90, 3, 110, 18},   {1088, 200, 0, 40, 22},
    {1085, 0, 24, 100, 18},  {1086, 100, 21, 61, 22},  {1141, 160, 21, 80, 22},  {1089, 0, 47, 100, 18},
    {1090, 100, 42, 61, 22}, {1142, 160, 42, 80, 22},  {1092, 0, 66, 100, 18},   {1095, 100, 63, 61, 22},
    {1144, 160, 63, 80, 22}, {1094, 0, 87, 100, 18},   {1093, 100, 84, 61, 22},  {1145, 160, 84, 80, 22},
    {1097, 0, 108, 100, 18}, {1096, 160, 105, 80, 22},
};

// Builds the controls of all pages into one template. Pages share the same area of the dialog, so
// their controls overlap.
std::vector<DlgItemTemplate> TemplateItems()
{
    std::vector<DlgItemTemplate> items;
    items.push_back(LTEXT(L"", IDC_HEADER_TITLE, 0, 0, 240, 20));
    // The next free row of each page, indexed from 0.
    int row[kLastPage + 1] = {};
    for (const HeaderEdit& e : kEdits) {
        // The larger masks have their own layout further down.
        if (e.page <= 64) {
            // Turns the mask into an index, 16 into 4 for page 5. The loop ends only because each
            // mask here is a single bit.
            int p = 0;
            while ((1 << p) != e.page)
                ++p;
            const int r = row[p]++;
            const int n = LineNumber(e.column);
            // Just the date has a fixed caption; InitDialog fills in those of the header lines.
            // Row 2, the third on its page, puts the label at y 67 and the edit at y 64.
            items.push_back(LTEXT(n ? L"" : L"Dátum:", e.label, 0, 23 + 22 * r, 100, 18));
            items.push_back(EDITTEXT(e.edit, 100, 20 + 22 * r, 140, 23));
        }
    }
    items.push_back(LTEXT(L"Text:", 1091, 0, 20, 240, 17));
    // Relies on the ids of Text1 to Text4 being consecutive, 1137 to 1140.
    for (int i = 0; i < 4; ++i)
        items.push_back(EDITTEXT(1137 + i, 0, 36 + 21 * i, 240, 22));
    for (const TransportPlace& t : kTransportPlaces) {
        // The id decides the kind of control: the listed ones are column edits, those from 1141 on
        // are disabled cost displays, and the rest are labels. M3 (1084) is an edit too, but
        // disabled, so its value is shown and not typed here.
        const bool edit = t.id == 1084 || t.id == 1088 || t.id == 1086 || t.id == 1090 || t.id == 1095 ||
                          t.id == 1093 || t.id == 1096;
        const bool display = t.id >= 1141;
        if (edit)
            items.push_back(EDITTEXT(t.id, t.x, t.y, t.cx, t.cy, ES_AUTOHSCROLL | (t.id == 1084 ? WS_DISABLED : 0)));
        else if (display)
            items.push_back(EDITTEXT(t.id, t.x, t.y, t.cx, t.cy, ES_AUTOHSCROLL | ES_RIGHT | WS_DISABLED));
        else
            items.push_back(LTEXT(t.id == 1083 ? L"m3:" : L"", t.id, t.x, t.y, t.cx, t.cy));
    }
    // Riadok28 appears in the title and not in an edit, but DoDataExchange attaches a control for
    // every entry of kEdits, so it gets one of zero size.
    items.push_back(LTEXT(L"", 1079, 0, 0, 0, 0));
    items.push_back(EDITTEXT(1080, 0, 0, 0, 0));
    for (UINT id : {1113u, 1114u, UINT(IDC_KEYB_ZIFF)})
        items.push_back(HIDDENBUTTON(id));
    return items;
}

// A static object, so the template is registered before the program creates the dialog.
const platform::DialogTemplateRegistration g_template({IDD_HEADER, L"Hlavička", 0, 0, 0, 240, 320, TemplateItems()});

} // namespace

CHeaderDlg::CHeaderDlg() : CVellDBDialog(IDD_HEADER)
{
    m_pDataset = &theHlavicka;
    m_pDefKeyboard = &keybAlpha;
    // Creates the edits in the order of kEdits, which Edit and DoDataExchange rely on when they
    // pair the two by index.
    for (const HeaderEdit& e : kEdits) {
        CVellKeyboard* own = CString(e.column) == L"M3" ? &keybBar : IsTransportRate(e.column) ? &keybZiff : nullptr;
        m_edits.push_back(own ? std::make_unique<CVellDBEdit>(HF(e.column), e.page, own, int(e.label))
                              : std::make_unique<CVellDBEdit>(HF(e.column), e.page, int(e.label)));
    }
}

CHeaderDlg::~CHeaderDlg() = default;

// Callers in this class use the result without a null test, so a column they name has to stay in
// kEdits.
CVellDBEdit* CHeaderDlg::Edit(const wchar_t* column) const
{
    for (size_t i = 0; i < std::size(kEdits); ++i)
        if (std::wcscmp(kEdits[i].column, column) == 0)
            return m_edits[i].get();
    return nullptr;
}

void CHeaderDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellDBDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < std::size(kEdits); ++i)
        DDX_Control(pDX, kEdits[i].edit, *m_edits[i]);
}

BOOL CHeaderDlg::OnInitDialog()
{
    // The base call comes first because the fonts and texts below need the controls to exist.
    CVellDBDialog::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 110;
    SetFont(IDC_HEADER_TITLE, lf);
    // One LOGFONT serves all controls: the bold weight stays, and the height is set anew before
    // each use.
    for (const HeaderEdit& e : kEdits) {
        lf.lfHeight = e.page == kTransportPage ? 100 : 120;
        SetFont(e.edit, lf);
        if (e.label) {
            lf.lfHeight = 90;
            SetFont(e.label, lf);
        }
    }
    lf.lfHeight = 100;
    for (int id : {IDC_COST_ODVOZ, IDC_COST_NAKLADANIE, IDC_COST_VYKLADANIE, IDC_COST_PRISTAVNE})
        SetFont(id, lf);
    SetDlgItemText(1087, L"Vzdialenosť(km):");
    SetDlgItemText(1085, L"Odv.(Sk/m3/km):");
    SetDlgItemText(1089, L"Nakl.(Sk/m3):");
    SetDlgItemText(1092, L"Vykl.(Sk/m3):");
    SetDlgItemText(1094, L"Príst.(Sk):");
    SetDlgItemText(1097, L"Dopravné(Sk):");
    return TRUE;
}

// Prepares the screen for the current list and m_nMode: captions, then the search for the header
// row, then the edits, and last the focus, which brings up the page.
void CHeaderDlg::InitDialog()
{
    CVellDBDialog::InitDialog();
    // Captions of the header lines from the profile; a missing key leaves one empty.
    for (const HeaderEdit& e : kEdits)
        if (const int n = LineNumber(e.column))
            SetDlgItemText(e.label, settings::GetHeaderCaption(n));
    m_nHeaderPage = 1;

    // The current list's header row.
    Reset(L"");
    // Cleared before the search, so that a hit for an earlier list can't allow saving now. On a
    // hit the loop breaks off with the dataset still on that row, the one Read loads.
    m_bHeaderFound = FALSE;
    for (FirstDS(); !Eof(); NextDS())
        if (m_pDataset->Load(L"ID_File").lVal == CurrentFileId) {
            m_bHeaderFound = TRUE;
            break;
        }
    if (m_bHeaderFound) {
        m_pDataset->Read();
    } else {
        // No row of the list: empty edits, and nothing is saved (a save at the end of
        // the table would add a second header).
        ClearFields();
    }
    FillEdit();
    // Comes after the row is read or the fields are cleared, since the title takes the value of
    // Riadok28.
    SetDlgItemText(IDC_HEADER_TITLE, L"Zoznam: " + Field(L"Riadok28")->GetFormatedValue());

    switch (m_nMode) {
    case 2: Edit(L"Text1")->SetFocus(); break;
    case 3: Edit(L"Vzdialenost")->SetFocus(); break;
    default: FocusPage(); break;
    }
    // The cost displays belong to mode 3 alone. The title gives way there because the first
    // transport row starts at y 0, where the title lies.
    const int costs = m_nMode == 3 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_COST_ODVOZ, IDC_COST_NAKLADANIE, IDC_COST_VYKLADANIE, IDC_COST_PRISTAVNE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(costs);
    if (CWnd* title = GetDlgItem(IDC_HEADER_TITLE))
        title->ShowWindow(m_nMode == 3 ? SW_HIDE : SW_SHOW);
}

void CHeaderDlg::FocusPage()
{
    // Must follow kEdits: pages 6 and 7 start with Riadok30 and Riadok32. On page 1 the focus goes
    // to Riadok1, although the date stands above it.
    static const wchar_t* const kFirst[kLastPage] = {L"Riadok1",  L"Riadok5",  L"Riadok10", L"Riadok15",
                                                      L"Riadok20", L"Riadok30", L"Riadok32"};
    if (m_nHeaderPage >= 1 && m_nHeaderPage <= kLastPage)
        Edit(kFirst[m_nHeaderPage - 1])->SetFocus();
}

// Works from the column values and not from the text in the edits, so an edit has to store its
// value before this is called.
void CHeaderDlg::Calc(CString strField)
{
    TransportValues v;
    v.m3 = Field(L"M3")->GetLValue();
    v.vzdialenost = Field(L"Vzdialenost")->GetLValue();
    v.odvoz = Field(L"Odvoz")->GetLValue();
    v.nakladanie = Field(L"Nakladanie")->GetLValue();
    v.vykladanie = Field(L"Vykladanie")->GetLValue();
    v.pristavne = Field(L"Pristavne")->GetLValue();
    // Distance and haulage rate both enter the haulage cost, so a change of either refreshes the
    // same display.
    if (strField == L"Odvoz" || strField == L"Vzdialenost")
        SetDlgItemText(IDC_COST_ODVOZ, FormatCost(HaulageCost(v)));
    else if (strField == L"Nakladanie")
        SetDlgItemText(IDC_COST_NAKLADANIE, FormatCost(LoadingCost(v)));
    else if (strField == L"Vykladanie")
        SetDlgItemText(IDC_COST_VYKLADANIE, FormatCost(UnloadingCost(v)));
    else if (strField == L"Pristavne")
        SetDlgItemText(IDC_COST_PRISTAVNE, FormatCost(PositioningCost(v)));
    else
        return;
    // Reached for the rate and distance columns only. A call for Dopravne itself takes the return
    // above, so setting the total can't start another round.
    Edit(L"Dopravne")->SetValue(Dopravne(v));
}

BOOL CHeaderDlg::SaveHeader()
{
    if (!m_bHeaderFound) {
        FocusScreen(); // the focused edit keeps its value in the column
        MessageBeep(0);
        return FALSE;
    }
    return SaveDS();
}

void CHeaderDlg::OnEnter()
{
    // Remembered first, because a refused save moves the focus to the screen.
    CWnd* focus = GetFocus();
    if (!SaveHeader()) {
        // Not written: the screen stays where it is, on the edit that had the focus.
        RefocusEdit(focus);
        return;
    }
    // Modes 2 and 3 have a single page and leave after one save. Mode 1 saves on every page, moves
    // from page 6 to 7, and leaves after 7.
    if (m_nMode != 1 || m_nHeaderPage >= kLastPage) {
        Leave();
        return;
    }
    ++m_nHeaderPage;
    FocusPage();
}

// Turns the page without writing the row; the typed value goes to its column, and Enter saves it
// later. Page 0 or 8 is refused with a beep, and the focus returns to the same edit.
void CHeaderDlg::OnPage(int delta)
{
    CWnd* focus = GetFocus();
    FocusScreen(); // the focused edit saves its value
    const int page = m_nHeaderPage + delta;
    if (page < 1 || page > kLastPage) {
        MessageBeep(0);
        RefocusEdit(focus);
        return;
    }
    m_nHeaderPage = page;
    FocusPage();
}

// Takes the focus back only to a living child of this dialog; nothing happens if no window, or the
// dialog itself, had it.
void CHeaderDlg::RefocusEdit(CWnd* pWnd)
{
    if (pWnd && pWnd != this && ::IsWindow(pWnd->m_hWnd) && ::IsChild(m_hWnd, pWnd->m_hWnd))
        pWnd->SetFocus();
}

// Falls back to the previous dialog when the menu screen isn't there; without either, the screen
// stays.
void CHeaderDlg::Leave()
{
    CVellBaseDlg* target = theApp.Screen(m_nMode == 1 ? kListMenuScreen : kEvalMenuScreen);
    if (!target)
        target = GetPrevDlg();
    if (target)
        theApp.SwitchToDialog(target, FALSE);
}

void CHeaderDlg::OnCancel()
{
    // With keybSonder up, the first press just returns to keybAlpha and the next one leaves.
    // Leaving this way saves nothing.
    if (GetKeyboard() == &keybSonder) {
        SetKeyboard(&keybAlpha);
        return;
    }
    Leave();
}

BOOL CHeaderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Both zero means a plain command, not a notification from a control, which carries its window
    // in lParam. The arrow keys arrive here as commands with their key code as id; in modes 2 and
    // 3 they are swallowed without effect.
    if (lParam == 0 && HIWORD(wParam) == 0) {
        switch (LOWORD(wParam)) {
        case IDOK: OnEnter(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        case VK_UP:
            if (m_nMode == 1)
                OnPage(-1);
            return TRUE;
        case VK_DOWN:
            if (m_nMode == 1)
                OnPage(+1);
            return TRUE;
        default: break;
        }
    }
    // Tested outside the block above, so it also answers a click of the button, which comes with a
    // window handle.
    if (LOWORD(wParam) == IDC_KEYB_ZIFF) {
        ToggleKeyboard(&keybZiff);
        return TRUE;
    }
    return CVellDBDialog::OnCommand(wParam, lParam);
}

HBRUSH CHeaderDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == IDC_HEADER_TITLE)
        return TitleCtlColor(pDC);
    return CVellDBDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
