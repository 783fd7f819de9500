/*
 * Fills the database with test lists and drives the dialogs that print them. AddList and AddPiece
 * write a header row and its piece rows through SQL, while OpenEvaluation, TapAction and Back move
 * between the dialogs. UsePrintFile sends the next job to a file, which PrintFile then reads and
 * removes.
 */
#include "ReportTest.h"

#include "Keyboards.h"
#include "ListMenuDlg.h"
#include "Schema.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The text is not escaped, so it must not contain a single quote.
std::string Q(const char* s) { return std::string("'") + s + "'"; }
std::string N(long v) { return std::to_string(v); }

} // namespace

void ReportApp::SetUp()
{
    NavApp::SetUp();
    // The option latches live as long as the program: start as it does.
    for (int k : {CEvalMenuDlg::KEY_KOMPL2, CEvalMenuDlg::KEY_EXPORT_A, CEvalMenuDlg::KEY_EXPORT_D})
        keysEvalMenu[k].m_nFlags &= ~KEYF_INVERT;
    keysEvalMenu[CEvalMenuDlg::KEY_KOMPL1].m_nFlags |= KEYF_INVERT;
    keysEvalMenu[CEvalMenuDlg::KEY_TRIEDENIE].m_nFlags |= KEYF_INVERT;
}

void ReportApp::AddList(long id, const char* typ, const char* name)
{
    Exec("INSERT INTO WDL_Hlavicka (ID_File, Datum, Prenos, Riadok28, Typ) VALUES (" + N(id) +
         ", '05.03.2024', 0, " + Q(name) + ", " + Q(typ) + ")");
}

std::string ReportApp::PieceSql(const char* table, const Piece& p)
{
    // SortMerg: the assortment and its number as the entry screens write it.
    std::string cis = p.cisSort > 0 ? std::to_string(p.cisSort) : "";
    // Right-aligns the number in three places: V1 with 7 gives "V1  7", and 0 gives three blanks
    // after the assortment. Longer numbers are not cut.
    cis.insert(0, cis.size() < 3 ? 3 - cis.size() : 0, ' ');
    std::string so = p.sortiment;
    so.resize(2, ' ');
    const std::string sortMerg = so + cis;
    std::string cols = "ID, ID_File, Cislo, Drevina, Sortiment, CisSort, Akost, Kubatura, Cast, Pocet, Poznamka, "
                       "SortMerg, Vyber";
    // Every call uses up an id, whichever table it is for, so ids stay unique across the piece
    // tables within one test.
    std::string vals = N(m_nextId++) + ", " + N(p.idFile) + ", " + N(p.cislo) + ", " + Q(p.drevina) + ", " +
                       Q(p.sortiment) + ", " + N(p.cisSort) + ", " + Q(p.akost) + ", " + N(p.kubatura) + ", " +
                       N(p.cast) + ", " + N(p.pocet) + ", " + Q(p.poznamka) + ", " + Q(sortMerg.c_str()) + ", " +
                       N(p.vyber);
    const std::string t = table;
    if (t == "WDL_Vyrezy") {
        cols += ", HrSt, Dlzka, Priemer, Odkor, Zrazka";
        vals += ", " + Q(p.hrSt) + ", " + N(p.dlzka) + ", " + N(p.priemer) + ", " + Q(p.odkor) + ", " + N(p.zrazka);
    } else if (t == "WDL_Rovnacka") {
        cols += ", Faktor, Pm, Odkor, Dlzka, Sirka, Vyska";
        vals += ", " + N(p.faktor) + ", " + N(p.pm) + ", " + Q(p.odkor) + ", " + N(p.dlzka) + ", " + N(p.sirka) +
                ", " + N(p.vyska);
    } else if (t == "WDL_Tyce") {
        cols += ", Faktor";
        vals += ", " + N(p.faktor);
    } else {
        // Any table name not matched above gets the sawn timber columns.
        cols += ", Faktor, Dlzka, Hrubka, Sirka";
        vals += ", " + N(p.faktor) + ", " + N(p.dlzka) + ", " + N(p.hrubka) + ", " + N(p.sirka);
    }
    // The closing semicolon lets callers string many statements together between BEGIN and COMMIT.
    return "INSERT INTO " + t + " (" + cols + ") VALUES (" + vals + ");";
}

void ReportApp::AddPiece(const char* table, const Piece& p)
{
    Exec(PieceSql(table, p));
}

void ReportApp::OpenEvaluation(long id)
{
    // The list is chosen through this global, not by a tap on its row, so it is set before the key
    // is tapped.
    CurrentFileId = id;
    theApp.SwitchToDialog(theApp.m_pListMenuDlg, FALSE);
    TapKey(L"Vyhodnotenie");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pEvalMenuDlg));
}

std::vector<std::string> ReportApp::ListRows(CAutoListCtrl& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            row += (c ? "|" : "") + list.GetItemText(i, c).ToUtf8();
        rows.push_back(row);
    }
    return rows;
}

void ReportApp::TapAction(int action)
{
    const CVellKeyboard* kb = Active() ? Active()->GetKeyboard() : nullptr;
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_NE(kb, nullptr);
    // Keys with a label are passed over even if their action matches, and the first unlabelled
    // match is tapped.
    for (int i = 0; i < kb->KeyCount(); ++i)
        if (kb->m_pKeys[i].m_nAction == action && !kb->m_pKeys[i].m_pszLabel[0])
            return TapKeyAt(i);
    FAIL() << "no key with action " << action;
}

void ReportApp::Back()
{
    TapAction(KEYACT_CLOSE);
    // Moves the timer clock past the closing delay without a real wait; the pump then handles the
    // close before the caller goes on.
    platform::AdvanceTimerClock(150);
    platform::PumpMessages();
}

void ReportApp::UsePrintFile(BYTE printerType)
{
    theApp.m_nPrinterType = printerType;
    theApp.m_nPort = 7;
    // Tests that print through the component must set this flag after calling UsePrintFile, since
    // it is cleared here.
    theApp.m_bPrinterCE = FALSE;
    ZebraMode = 0;
}

std::string ReportApp::PrintFile()
{
    for (const auto& e : std::filesystem::directory_iterator(dev.root()))
        if (e.path().extension() == ".rtf") {
            std::string bytes;
            {
                std::ifstream in(e.path(), std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), {});
            }
            // Removed so that the next call finds only a newer job's file. The stream is closed by
            // then, as Windows would refuse to delete an open file.
            std::filesystem::remove(e.path());
            return bytes;
        }
    ADD_FAILURE() << "no print file";
    return {};
}
