#pragma once
// The communication settings screen (template 149) in one of two modes, set by the
// caller in m_nMode before the switch:
//   2 (modem): the telephone number and tone or pulse dialling; Enter stores them and
//     runs the modem transfer;
//   3 (internet): FTP server, user, password and folder, and the lookup server's address;
//     Enter stores them (the password into the secret store only).
// The edits use the settings table's columns as buffers only; the values come from the
// profile at every show. No table row is read or written.
#include "ProfileEdit.h"
#include "VellDBDialog.h"
#include "VellDBEdit.h"
#include "VellDBField.h"

class CCommSettingsDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CCommSettingsDlg)
public:
    enum { IDD = 149 };
    static constexpr int kModemMode = 2, kInternetMode = 3;
    static constexpr int IDC_TITLE = 1014;
    static constexpr int IDC_MODEM = 1134;
    static constexpr int IDC_SERVER = 1137;
    static constexpr int IDC_TONE = 1139;
    static constexpr int IDC_PULSE = 1140;
    static constexpr int IDC_USER = 1141;
    static constexpr int IDC_PASSWORD = 1144;
    static constexpr int IDC_FOLDER = 1146;
    static constexpr int IDC_LOOKUP = 1148;

    CCommSettingsDlg();
    ~CCommSettingsDlg() override;

    // The lookup address edit's buffer: a dotted IPv4 address has 15 characters, one more
    // than the settings table's "IP" column.
    CVellDBField m_IPBuffer{L"IP", CVellDBField::FT_BSTR, 15, 0};

    CVellDBEdit m_Modem;
    CVellDBEdit m_Server;
    CVellDBEdit m_Meno;
    CVellDBEdit m_Heslo;
    CVellDBEdit m_Adresar;
    CVellDBEdit m_IP;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    void OnModemEnter();
    void OnInternetEnter();

    ProfileEdit m_number, m_server, m_user, m_password, m_folder, m_lookup;
    // The show could not read the settings (another program held the registry): Enter
    // writes nothing back.
    bool m_unread = false;
    bool RefusedUnread();
};
