// The printer settings screen.
#include "PrinterDlg.h"

#include "Keyboards.h"
#include "PlatformSleep.h"
#include "PrintLayer.h"
#include "Settings.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CPrinterDlg, CVellKeybDlg)

const wchar_t* const CPrinterDlg::OwnPortNames[kOwnPortCount] = {
    L"COM1 - Docking Station", L"COM2 - PCMCIA karta", L"Bluetooth", L"COM4", L"COM5", L"IRsocket", L"Subor", L"COM7",
};

namespace {

constexpr DWORD kListStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kBoxStyle = BS_AUTOCHECKBOX | WS_TABSTOP;

// The height 200 of the two combo boxes includes the dropped list, so they may overlap the
// controls under them: the type list starts at 60, the Zebra box already at 85.
const platform::DialogTemplateRegistration g_template({CPrinterDlg::IDD, L"Tlačiareň", 0, 0, 0, 240, 320,
    {
        LTEXT(L"Tlačiareň:", CPrinterDlg::IDC_TYPE_LABEL, 0, 30, 240, 30),
        CONTROL(L"", CPrinterDlg::IDC_TYPE, L"COMBOBOX", kListStyle, 5, 60, 230, 200),
        CONTROL(L"Zebra RW420/ZQ520", CPrinterDlg::IDC_ZEBRA, L"BUTTON", kBoxStyle, 5, 85, 230, 30),
        LTEXT(L"Port", CPrinterDlg::IDC_PORT_LABEL, 0, 120, 240, 30),
        CONTROL(L"", CPrinterDlg::IDC_PORT, L"COMBOBOX", kListStyle, 5, 150, 230, 200),
        CONTROL(L"FieldSoftware", CPrinterDlg::IDC_PRINTERCE, L"BUTTON", kBoxStyle, 5, 200, 230, 30),
        HIDDENBUTTON(CPrinterDlg::IDC_TEST),
    }});

// Fills a list from a table ended by NULL.
void Fill(CComboBox& list, const wchar_t* const* names)
{
    for (int i = 0; names[i]; ++i)
        list.AddString(names[i]);
}

// Selects entry `index`, or the first entry when the list has no such entry.
void Select(CComboBox& list, int index)
{
    // An index of -1 also ends here, since SetCurSel then clears the selection and returns CB_ERR.
    // A stored own port of 0 gives that index and shows the first port.
    if (list.SetCurSel(index) == CB_ERR)
        list.SetCurSel(0);
}

BYTE Selection(const CComboBox& list)
{
    // Without a selection GetCurSel returns CB_ERR, which is -1; cast straight to BYTE it would
    // become 255.
    const int i = list.GetCurSel();
    return BYTE(i > 0 ? i : 0);
}

} // namespace

CPrinterDlg::CPrinterDlg() : CVellKeybDlg(IDD) { SetKeyboard(&keybPrinterTest); }

CPrinterDlg::~CPrinterDlg() = default;

void CPrinterDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellKeybDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ZEBRA, m_Zebra);
    DDX_Control(pDX, IDC_TYPE, m_Type);
    DDX_Control(pDX, IDC_PORT, m_Port);
    DDX_Control(pDX, IDC_PRINTERCE, m_PrinterCE);
}

BOOL CPrinterDlg::OnInitDialog()
{
    CVellKeybDlg::OnInitDialog();
    const struct {
        int id, x, y, cx, cy;
    } places[] = {
        {IDC_TYPE_LABEL, 0, 30, 240, 30}, {IDC_TYPE, 5, 60, 230, 200},  {IDC_ZEBRA, 5, 85, 230, 30},
        {IDC_PORT_LABEL, 0, 120, 240, 30}, {IDC_PORT, 5, 150, 230, 200}, {IDC_PRINTERCE, 5, 200, 230, 30},
    };
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfHeight = 120;
    lf.lfWeight = FW_BOLD;
    // These places repeat those of the template and win over them, so both tables change together.
    for (const auto& p : places) {
        if (CWnd* w = GetDlgItem(p.id))
            w->MoveWindow(p.x, p.y, p.cx, p.cy, TRUE);
        SetFont(p.id, lf);
    }
    SetDlgItemText(IDC_TYPE_LABEL, L"Tlačiareň:");
    return TRUE;
}

// The boxes are set from memory first; SetCheck sends no click, so OnCommand does not run here.
// FillLists changes only the controls, and m_shown therefore holds the settings as they were
// before the user touched anything.
void CPrinterDlg::InitDialog()
{
    CVellKeybDlg::InitDialog();
    m_Zebra.SetCheck(ZebraMode ? BST_CHECKED : BST_UNCHECKED);
    m_PrinterCE.SetCheck(theApp.m_bPrinterCE ? BST_CHECKED : BST_UNCHECKED);
    FillLists();
    m_shown = Current();
}

void CPrinterDlg::FillLists()
{
    // Emptied first, because this also runs when a box is clicked and the new names would
    // otherwise join the old ones.
    m_Type.ResetContent();
    m_Port.ResetContent();
    if (theApp.m_bPrinterCE) {
        Fill(m_Type, PrinterCEModelNames);
        Fill(m_Port, PrinterCEPortNames);
        Select(m_Type, theApp.m_nPceModel);
        Select(m_Port, theApp.m_nPcePort);
    } else {
        Fill(m_Type, PrinterTypeNames);
        for (const wchar_t* name : OwnPortNames)
            m_Port.AddString(name);
        Select(m_Type, theApp.m_nPrinterType);
        // The port is stored from 1 and the list counts from 0: port 3 selects index 2,
        // "Bluetooth". The other three settings are plain list indexes.
        Select(m_Port, int(theApp.m_nPort) - 1);
    }
    // Line-print mode has its own printer: only the port is chosen.
    m_Type.EnableWindow(!ZebraMode);
    m_PrinterCE.EnableWindow(!ZebraMode);
}

// The reverse of FillLists, with index 2 of the own ports going back to port 3. It trusts
// m_bPrinterCE to name the engine the lists were last filled for, so that flag must not change
// without a FillLists after it.
void CPrinterDlg::TakeSelections()
{
    if (theApp.m_bPrinterCE) {
        theApp.m_nPceModel = Selection(m_Type);
        theApp.m_nPcePort = Selection(m_Port);
    } else {
        theApp.m_nPrinterType = Selection(m_Type);
        theApp.m_nPort = BYTE(Selection(m_Port) + 1);
    }
}

void CPrinterDlg::Save()
{
    using namespace settings;
    WriteInt(kPrinter, kPrinterFieldSoftware, theApp.m_bPrinterCE);
    // Has to come before the writes below, which take their values from the settings in memory and
    // not from the lists.
    TakeSelections();
    // Only the keys of the chosen engine are written; the model and port saved for the other one
    // stay in the profile.
    if (theApp.m_bPrinterCE) {
        WriteInt(kPrinter, kPrinterPceModel, theApp.m_nPceModel);
        WriteInt(kPrinter, kPrinterPcePort, theApp.m_nPcePort);
    } else {
        WriteInt(kPrinter, kPrinterType, theApp.m_nPrinterType);
        WriteInt(kPrinter, kPrinterPort, theApp.m_nPort);
    }
    WriteInt(kPrinter, kPrinterCanon, ZebraMode);
}

void CPrinterDlg::OnTest()
{
    TakeSelections();
    // Read after TakeSelections, so that it is the type now in memory and not the one from before
    // the test.
    const BYTE type = theApp.m_nPrinterType;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // When opening fails there is no job, so the method leaves without ClosePrinter but still
    // takes the wait cursor away.
    if (!theApp.OpenPrinter(type, PageLinesOf(type), L"Test")) {
        SetCursor(nullptr);
        return; // the layer has said why
    }
    platform::Sleep(500);
    theApp.Print_LF();
    theApp.Print_LF();
    theApp.SetDoubleWidth(TRUE);
    theApp.PrintText(L"Test");
    // Double width and bold are each switched off right after their text, so that the lines that
    // follow print plainly.
    theApp.SetDoubleWidth(FALSE);
    for (int i = 0; i < 3; ++i)
        theApp.Print_LF();
    theApp.SetBoldMode(TRUE);
    theApp.PrintText(L"WDL_CE: Lesomer pre Windows CE");
    theApp.SetBoldMode(FALSE);
    theApp.Print_LF();
    theApp.Print_LF();
    theApp.PrintText(L"Viac o programe vám povie jeho výrobca.");
    theApp.Print_LF();
    theApp.m_bNoFF = TRUE; // the form feed ends the page without a page break first
    theApp.Print_FF();
    theApp.ClosePrinter(L"Test"); // a failed job is reported there
    SetCursor(nullptr);
}

settings::PrinterSettings CPrinterDlg::Current()
{
    settings::PrinterSettings s;
    s.type = theApp.m_nPrinterType;
    s.port = theApp.m_nPort;
    s.fieldSoftware = theApp.m_bPrinterCE;
    s.pceModel = theApp.m_nPceModel;
    s.pcePort = theApp.m_nPcePort;
    s.canon = ZebraMode;
    return s;
}

// The boxes and the test page change the settings in memory at once, so leaving without Enter has
// to put all six values back, not just close the screen.
void CPrinterDlg::OnCancel()
{
    // The saved choice; a key never saved keeps the value it had when the screen was
    // shown (the start-up default), not a change made here.
    settings::PrinterSettings s = m_shown;
    settings::LoadPrinterSettings(s);
    theApp.m_nPrinterType = BYTE(s.type);
    theApp.m_nPort = BYTE(s.port);
    theApp.m_bPrinterCE = s.fieldSoftware;
    theApp.m_nPceModel = BYTE(s.pceModel);
    theApp.m_nPcePort = BYTE(s.pcePort);
    ZebraMode = s.canon;
    theApp.ReturnToFunctionMenu(this);
}

BOOL CPrinterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDOK && lParam == 0) {
        Save();
        theApp.ReturnToFunctionMenu(this);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TEST: OnTest(); return TRUE;
        case IDC_PRINTERCE:
            // The flag changes before the refill, since FillLists chooses the names and the
            // selected entries by it.
            theApp.m_bPrinterCE = m_PrinterCE.GetCheck() == BST_CHECKED;
            FillLists();
            return TRUE;
        case IDC_ZEBRA:
            // The refill is needed here for its last two lines, which lock or release the type
            // list and the FieldSoftware box.
            ZebraMode = m_Zebra.GetCheck() == BST_CHECKED;
            FillLists();
            return TRUE;
        default: break;
        }
    }
    return CVellKeybDlg::OnCommand(wParam, lParam);
}
