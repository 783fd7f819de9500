// The function menu's backup page: back up the database to the storage card, restore
// it from there, copy the DAT files to the card. The card is "\Storage Card\", and
// "\Speicherkarte\" when a copy there fails.
#include "DeviceFiles.h"
#include "ExchangeFiles.h"
#include "FunctionMenuDlg.h"
#include "Schema.h"
#include "SqlRecordset.h"
#include "VellADOCEApp.h"
#include "WdlApp.h"

namespace {

const wchar_t* const kCardFolders[] = {L"\\Storage Card\\", L"\\Speicherkarte\\"};
const wchar_t kDatabaseName[] = L"WDL_CE.cdb";

CVellDBDataset* const kDatasets[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo, &theNastavenia};

// Takes the datasets off the database; true when that closed the database file, so
// that it may be copied.
bool Disconnect()
{
    for (CVellDBDataset* ds : kDatasets)
        ds->Disconnect();
    return !platform::db::SqlRecordset::DatabaseIsOpen(g_DBPath);
}

void Connect()
{
    for (CVellDBDataset* ds : kDatasets)
        ds->Connect();
}

// Copies a file to the first card folder that takes it.
bool CopyToCard(const CString& source, const CString& name)
{
    for (const wchar_t* card : kCardFolders)
        if (CopyFileW(source, CString(card) + name, FALSE))
            return true;
    return false;
}

} // namespace

void CFunctionMenuDlg::RemoveCopyLeftovers()
{
    const int folder = g_DBPath.ReverseFind(L'\\') + 1;
    platform::RemoveCopyLeftovers(g_DBPath.Left(folder), {g_DBPath.Mid(folder)}); // of a restore
    platform::RemoveCopyLeftovers(L"\\", {L"*.rtf", L"*.pdf"}); // of a print file, a PDF
    for (const wchar_t* card : kCardFolders) // of a backup, a card copy, a print file's copy
        platform::RemoveCopyLeftovers(card, {kDatabaseName, L"*.dat", L"*.rtf"});
}

void CFunctionMenuDlg::OnBackup()
{
    if (theApp.AskYesNo(L"Zálohovať dáta na", L"pamäťovú kartu?") != IDYES)
        return;
    bool ok = Disconnect() && CopyToCard(g_DBPath, kDatabaseName);
    Connect();
    theHlavicka.Reset(CString());
    if (ok)
        theApp.ShowWarning(L"Dáta boli uložené", L"na pamäťovú kartu.");
    else
        theApp.ShowWarning(L"Chyba pri ukladaní dát", L"na pamäťovú kartu!");
}

// Only a card file that is a database of this program replaces the device's; the
// restored database then passes start-up's checks of the header table and gets the
// piece tables' indexes when it was made before them.
void CFunctionMenuDlg::OnRestore()
{
    if (theApp.AskYesNo(L"Obnoviť dáta z pamäťovej", L"karty? Aktuálne dáta budú", L"prepísané!") != IDYES)
        return;
    bool ok = false;
    if (Disconnect()) {
        for (const wchar_t* card : kCardFolders) {
            CString source = CString(card) + kDatabaseName;
            if (platform::db::SqlRecordset::IsDatabaseWithTable(source, theHlavicka.m_strTable) &&
                CopyFileW(source, g_DBPath, FALSE)) {
                // The device's database is the card's now, whatever follows: the restore
                // is done, and the header checks are due.
                ok = true;
                // The copy takes the card file's read-only attribute with it; the
                // device's database must stay writable, or no piece could be saved.
                SetFileAttributesW(g_DBPath, FILE_ATTRIBUTE_NORMAL);
                break;
            }
        }
    }
    Connect();
    if (ok) {
        theApp.OpenHeaderTable();
        theApp.MoveOldListNames();
        EnsureIndexes();
    }
    theHlavicka.Reset(CString());
    theApp.FillListSelection();
    if (ok)
        theApp.ShowWarning(L"Dáta boli obnovené", L"z pamäťovej karty.");
    else
        theApp.ShowWarning(L"Chyba pri obnovovaní dát", L"z pamäťovej karty!");
}

// Succeeds only when every DAT file reached a card; only then are the lists marked.
void CFunctionMenuDlg::OnCardCopy()
{
    DatFile::ExportResult exported = theApp.ExportDatFiles();
    if (exported.failed) { // nothing written (old files may remain); the export has said why
        ShowFullScreen();
        return;
    }
    std::vector<CString> files = exchange::RootDatFiles();
    bool ok = !files.empty();
    for (const CString& name : files)
        ok = CopyToCard(L"\\" + name, name) && ok;
    ShowFullScreen();
    if (!ok) {
        theApp.ShowWarning(L"Chyba pri ukladaní dát", L"na pamäťovú kartu!");
        return;
    }
    theApp.ShowWarning(L"Dáta boli uložené", L"na pamäťovú kartu.");
    theApp.MarkTransferred(exported.written);
    theApp.FillListSelection();
}
