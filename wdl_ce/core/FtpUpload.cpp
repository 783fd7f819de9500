// The function menu's "Internet" key: the DAT files of the marked lists go to the FTP
// server of the profile section "Internet"; the lists become transferred only when
// every file went through.
#include "ExchangeFiles.h"
#include "FunctionMenuDlg.h"
#include "Settings.h"
#include "WdlApp.h"
#include "Sounds.h"
#include "WinInet.h"

namespace {

// Index of the communication screen in the application's screen table, the same value as
// kCommScreen of the function menu's own source; the two must change together.
constexpr int kCommScreen = 15;
constexpr int kCommModeInternet = 3;

} // namespace

void CFunctionMenuDlg::OnFtpUpload()
{
    PlaySoundW(L"\\Windows\\question.wav", nullptr, SND_ASYNC);
    CQuestionDlg question(L"Preniesť súbory?", nullptr, nullptr, L"Preniesť", L"Nastavenia");
    // Any answer but IDYES opens the communication screen in its Internet mode, and nothing is
    // exported.
    if (question.DoModal() != IDYES) {
        SwitchToScreen(kCommScreen, kCommModeInternet);
        return;
    }

    // The export comes before the connection. When connecting fails, the files stay in the root
    // folder and the lists stay marked; the next attempt deletes those files and writes them anew.
    DatFile::ExportResult exported = theApp.ExportDatFiles();
    ShowFullScreen();
    if (exported.failed)
        return; // nothing written; the export has said why
    theApp.ShowStatus(SW_SHOW, L"Pripája sa...");

    HINTERNET internet = InternetOpenW(L"GPRS", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!internet) {
        theApp.HideStatus();
        theApp.ShowWarning(L"Chyba!", L"InternetOpen");
        return;
    }
    CString password = settings::GetFtpPassword();
    CString user = settings::GetFtpUser();
    CString server = settings::GetFtpServer();
    HINTERNET ftp = InternetConnectW(internet, server, INTERNET_DEFAULT_FTP_PORT, user, password,
                                     INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
    password.Empty();
    if (!ftp) {
        // The error code is fetched before InternetCloseHandle, which could overwrite the thread's
        // last error.
        CString error = CString::Formatted(L"Error:%ld", long(GetLastError()));
        InternetCloseHandle(internet);
        theApp.HideStatus();
        theApp.ShowWarning(L"Chyba!", error);
        return;
    }

    // The names come from the root folder itself and are collected once, before the first upload
    // starts.
    for (const CString& name : exchange::RootDatFiles()) {
        theApp.HideStatus();
        ShowFullScreen();
        theApp.ShowStatus(SW_SHOW, CString::Formatted(L"Prenos: %s", name));
        // A folder "in" and a file "A.DAT" give "in/A.DAT"; an empty folder setting gives
        // "/A.DAT", the server's root.
        CString remote = CString::Formatted(L"%s/%s", settings::GetFtpFolder(), name);
        if (!FtpPutFileW(ftp, L"\\" + name, remote,
                         FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_RESYNCHRONIZE, 0)) {
            // The first failed file ends the transfer. Files sent before it remain on the server,
            // but no list is marked, so the next attempt sends them all again. The connection is
            // closed before the session it was opened from.
            InternetCloseHandle(ftp);
            InternetCloseHandle(internet);
            theApp.HideStatus();
            theApp.ShowWarning(L"Chyba!", L"FtpPutFile", remote);
            return;
        }
    }
    InternetCloseHandle(ftp);
    InternetCloseHandle(internet);
    theApp.HideStatus();
    ShowFullScreen();
    theApp.ShowWarning(L"Prenos bol úspešne", L"ukončený.");
    // Passes only the lists whose files were fully written; those the export skipped stay marked
    // for the next transfer. The list selection is filled afterwards so that it is built from the
    // new states.
    theApp.MarkTransferred(exported.written);
    theApp.FillListSelection();
}
