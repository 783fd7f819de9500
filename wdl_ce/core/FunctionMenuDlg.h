#pragma once
// The function menu: the title "Funkčné menu" over one of three key pages (the main
// page, the backup page and the stock page). Its keys open the settings screens and
// run the data exchange: FTP upload (FtpUpload.cpp), backup, restore and the copy to
// the storage card (CardBackup.cpp), the stock list (StockMenu.cpp), delete all and
// ActiveSync (here).
#include "Processes.h"
#include "VellKeybDlg.h"

class CFunctionMenuDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CFunctionMenuDlg)
public:
    enum { IDD = 134 };
    static constexpr int IDC_TITLE = 1039;
    static constexpr int IDC_DELETE_ALL = 1040;
    static constexpr int IDC_STOCK_PAGE = 1041;
    static constexpr int IDC_BUILD_STOCK = 1042;
    static constexpr int IDC_DELETE_DISPATCHED = 1043;
    static constexpr int IDC_MODEM = 1012;
    static constexpr int IDC_INTERNET = 1013;
    static constexpr int IDC_BACKUP_PAGE = 1014;
    static constexpr int IDC_BACKUP = 1015;
    static constexpr int IDC_FIRM = 1016;
    static constexpr int IDC_RESTORE = 1017;
    static constexpr int IDC_CARD_COPY = 1018;
    static constexpr int IDC_PRINTER = 1063;
    static constexpr int IDC_SETTINGS = 1077;
    static constexpr int IDC_ACTIVESYNC = 1112;
    static constexpr int IDC_SPECIES = 1132;

    // ActiveSync and its window while it runs.
    static constexpr wchar_t kActiveSyncPath[] = L"\\Windows\\repllog.exe";
    static constexpr wchar_t kActiveSyncWindow[] = L"ReplLog";

    CFunctionMenuDlg();
    ~CFunctionMenuDlg() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    // The commands of the keys.
    void OnDeleteAll();
    void OnActiveSync();
    void OnFtpUpload();
    void OnBackup();
    void OnRestore();
    void OnCardCopy();
    // Removes the temporary files that a backup, restore or card copy killed on its way left
    // beside its targets (at start-up, before any of them can run).
    static void RemoveCopyLeftovers();
    void OnBuildStock();
    void OnDeleteDispatched();

private:
    // Switches to a screen of the application's table (a screen not built does nothing).
    void SwitchToScreen(int index, int mode = -1);

    // The copy of ActiveSync that this program started (none: empty).
    PROCESS_INFORMATION m_activeSync;
};
