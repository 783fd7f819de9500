// The communication settings screen.
#include "CommSettingsDlg.h"

#include "Keyboards.h"
#include "ModemTransfer.h"
#include "Schema.h"
#include "Settings.h"
#include "WdlApp.h"

IMPLEMENT_DYNAMIC(CCommSettingsDlg, CVellDBDialog)

namespace {

// Entries of FunctionMenuLabels that title the two modes.
constexpr int kModemLabel = 6, kInternetLabel = 7;
constexpr WORD kModemPage = 2, kInternetPage = 4;
// Only the tone button adds WS_GROUP, and the next WS_GROUP is on the phone number's label, so the
// two buttons form one group and checking one clears the other.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

using Dlg = CCommSettingsDlg;

// Both modes share this template and their controls overlap: the tone button covers y 25 to 48,
// the server edit 20 to 43. Only one mode's controls may therefore be visible at a time.
const platform::DialogTemplateRegistration g_template({Dlg::IDD, L"Nastavenia", 0, 0, 0, 240, 320,
    {
        LTEXT(L"", Dlg::IDC_TITLE, 0, 0, 240, 20),
        CONTROL(L"Tonova volba", Dlg::IDC_TONE, L"BUTTON", kRadio | WS_GROUP, 80, 25, 130, 23),
        CONTROL(L"Pulzna volba", Dlg::IDC_PULSE, L"BUTTON", kRadio, 80, 48, 130, 23),
        LTEXT(L"Tel. číslo:", 1135, 0, 78, 80, 20, WS_GROUP),
        EDITTEXT(Dlg::IDC_MODEM, 80, 75, 160, 23),
        LTEXT(L"Server:", 1136, 0, 23, 80, 20),
        EDITTEXT(Dlg::IDC_SERVER, 80, 20, 160, 23),
        LTEXT(L"Meno:", 1142, 0, 45, 80, 20),
        EDITTEXT(Dlg::IDC_USER, 80, 42, 160, 23),
        LTEXT(L"Heslo:", 1138, 0, 67, 80, 20),
        EDITTEXT(Dlg::IDC_PASSWORD, 80, 64, 160, 23, ES_AUTOHSCROLL | ES_PASSWORD),
        LTEXT(L"Adresár:", 1145, 0, 89, 80, 20),
        EDITTEXT(Dlg::IDC_FOLDER, 80, 86, 160, 23),
        LTEXT(L"IP adresa", 1147, 0, 111, 80, 20),
        EDITTEXT(Dlg::IDC_LOOKUP, 80, 108, 160, 23),
        HIDDENBUTTON(IDC_KEYB_ZIFF),
    }});

// Called from the constructor's initialiser list, so theNastavenia must already be constructed
// when a dialog is created.
CVellDBField* Column(const wchar_t* name) { return theNastavenia.Field(name); }

} // namespace

// Five fields are bound to columns of theNastavenia, while m_IP is bound to the dialog's own
// m_IPBuffer. The last number of each field is the id of its label in the template, so the two
// must be changed together.
CCommSettingsDlg::CCommSettingsDlg()
    : CVellDBDialog(IDD),
      m_Modem(Column(L"Modem"), kModemPage, 1135),
      m_Server(Column(L"Server"), kInternetPage, &keybAlpha, 1136),
      m_Meno(Column(L"Meno"), kInternetPage, &keybAlpha, 1142),
      m_Heslo(Column(L"Heslo"), kInternetPage, &keybAlpha, 1138),
      m_Adresar(Column(L"Adresar"), kInternetPage, &keybAlpha, 1145),
      m_IP(&m_IPBuffer, kInternetPage, &keybZiff, 1147)
{
    m_pDataset = &theNastavenia;
    m_pDefKeyboard = &keybZiff;
}

CCommSettingsDlg::~CCommSettingsDlg() = default;

void CCommSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CVellDBDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODEM, m_Modem);
    DDX_Control(pDX, IDC_SERVER, m_Server);
    DDX_Control(pDX, IDC_USER, m_Meno);
    DDX_Control(pDX, IDC_PASSWORD, m_Heslo);
    DDX_Control(pDX, IDC_FOLDER, m_Adresar);
    DDX_Control(pDX, IDC_LOOKUP, m_IP);
}

// Sets places and fonts in code after the base class has run. MoveWindow takes client pixels, so
// the numbers here decide the final layout; a control moved in the template alone would be put
// back by this table.
BOOL CCommSettingsDlg::OnInitDialog()
{
    CVellDBDialog::OnInitDialog();
    LOGFONT lf;
    GetDefaultFont(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfHeight = 120;
    if (CWnd* title = GetDlgItem(IDC_TITLE))
        title->MoveWindow(0, 0, 240, 20, TRUE);
    SetFont(IDC_TITLE, lf);

    const struct {
        int id, x, y, cx, cy;
        bool edit;
    } places[] = {
        {IDC_TONE, 80, 25, 130, 23, false},     {IDC_PULSE, 80, 48, 130, 23, false},
        {1135, 0, 78, 80, 20, false},           {IDC_MODEM, 80, 75, 160, 23, true},
        {1136, 0, 23, 80, 20, false},           {IDC_SERVER, 80, 20, 160, 23, true},
        {1142, 0, 45, 80, 20, false},           {IDC_USER, 80, 42, 160, 23, true},
        {1138, 0, 67, 80, 20, false},           {IDC_PASSWORD, 80, 64, 160, 23, true},
        {1145, 0, 89, 80, 20, false},           {IDC_FOLDER, 80, 86, 160, 23, true},
        {1147, 0, 111, 80, 20, false},          {IDC_LOOKUP, 80, 108, 160, 23, true},
    };
    for (const auto& p : places) {
        if (CWnd* w = GetDlgItem(p.id))
            w->MoveWindow(p.x, p.y, p.cx, p.cy, TRUE);
        // The same lf serves every control, so the bold weight set for the title carries over and
        // only the height changes: 120 for edits, 100 for labels and radio buttons.
        lf.lfHeight = p.edit ? 120 : 100;
        SetFont(p.id, lf);
    }
    return TRUE;
}

// Fills the screen for the current mode from the stored settings, not from the dataset the fields
// are bound to. Only the shown mode's settings are read; m_unread then records whether a read was
// held up, which decides in OnCommand whether Enter may save.
void CCommSettingsDlg::InitDialog()
{
    CVellDBDialog::InitDialog();
    ClearFields();
    m_IPBuffer.SetBstrValue(CString());
    // Has to exist before the first read, since each later read and m_unread depend on its Held().
    // If the server read is held up, user, password, folder and lookup server are loaded as empty
    // strings without calling their getters.
    platform::WatchForHeldStore watch(platform::Store::Registry);
    // Once one read has waited in vain, the others are not waited for too.
    auto read = [&watch](CString (*get)()) { return watch.Held() ? CString() : get(); };
    const bool modem = m_nMode == kModemMode;
    // The radio buttons are not among the field objects that were given a page number, so they are
    // shown or hidden by hand.
    for (int id : {IDC_TONE, IDC_PULSE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(modem ? SW_SHOW : SW_HIDE);
    if (modem) {
        m_number.Load(m_Modem, read(settings::GetModemNumber));
        // Held() is tested first so that a held store is not read again; tone is then the default.
        // Otherwise 0 selects tone and any other value pulse.
        CheckRadioButton(IDC_TONE, IDC_PULSE, watch.Held() || settings::GetModemDialing() == 0 ? IDC_TONE : IDC_PULSE);
        SetDlgItemText(IDC_TITLE, FunctionMenuLabels[kModemLabel]);
        m_Modem.SetFocus();
    } else {
        m_server.Load(m_Server, read(settings::GetFtpServer));
        m_user.Load(m_Meno, read(settings::GetFtpUser));
        m_password.Load(m_Heslo, read(settings::GetFtpPassword));
        m_folder.Load(m_Adresar, read(settings::GetFtpFolder));
        m_lookup.Load(m_IP, read(settings::GetLookupServer));
        SetDlgItemText(IDC_TITLE, FunctionMenuLabels[kInternetLabel]);
        m_Server.SetFocus();
    }
    // Must stay behind the last read, as any of them, the dialing mode included, can be the one
    // that is held up.
    m_unread = watch.Held();
}

// Settings that were never read are not written over with what the screen showed.
bool CCommSettingsDlg::RefusedUnread()
{
    // True tells OnCommand that Enter has been dealt with: the user was warned and sent back to
    // the function menu, with nothing saved.
    if (!m_unread)
        return false;
    theApp.ShowWarning(L"Nastavenia sa nedajú prečítať!");
    theApp.ReturnToFunctionMenu(this);
    return true;
}

HBRUSH CCommSettingsDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd && nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == IDC_TITLE)
        return TitleCtlColor(pDC);
    return CVellDBDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Checks the number before storing anything, so a refused number leaves the stored dialing mode
// unchanged too. Both settings are written before the transfer starts, and the menu returns only
// after ModemTransfer has come back.
void CCommSettingsDlg::OnModemEnter()
{
    const CString number = m_number.Value(m_Modem);
    // An empty number, or one the modem would not dial (a character that is not a
    // digit or a dial character could end the dial command), stays on the screen.
    if (!modem::IsDialable(number)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // Same coding as InitDialog reads: 0 for tone, 1 for pulse.
    settings::SetModemDialing(IsDlgButtonChecked(IDC_TONE) == BST_CHECKED ? 0 : 1);
    settings::SetModemNumber(number);
    theApp.ModemTransfer();
    theApp.ReturnToFunctionMenu(this);
}

void CCommSettingsDlg::OnInternetEnter()
{
    FocusScreen(); // the focused edit stores its text
    // The Value calls must follow FocusScreen, or text still held by the focused edit would be
    // missed.
    settings::SetFtpServer(m_server.Value(m_Server));
    settings::SetFtpUser(m_user.Value(m_Meno));
    settings::SetFtpPassword(m_password.Value(m_Heslo));
    settings::SetFtpFolder(m_folder.Value(m_Adresar));
    settings::SetLookupServer(m_lookup.Value(m_IP));
    theApp.ReturnToFunctionMenu(this);
}

BOOL CCommSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The template has no IDOK button, so the Enter key arrives with a zero lParam. Comparing the
    // whole wParam also requires a zero notification code.
    if (wParam == IDOK && lParam == 0) {
        // Asked before the mode is looked at, so neither mode's save can run after an incomplete
        // read.
        if (RefusedUnread())
            return TRUE;
        if (m_nMode == kModemMode)
            OnModemEnter();
        else
            OnInternetEnter(); // as shown: every mode but the modem's is the internet's
        return TRUE;
    }
    // Here the id and the notification code are compared separately, so other notifications of the
    // hidden button go on to the base class. A click toggles the same keyboard the constructor
    // sets as default.
    if (LOWORD(wParam) == IDC_KEYB_ZIFF && HIWORD(wParam) == BN_CLICKED) {
        ToggleKeyboard(&keybZiff);
        return TRUE;
    }
    return CVellDBDialog::OnCommand(wParam, lParam);
}
