/*
 * Prepares and inspects a device for the exchange tests: lists are seeded by SQL straight into the
 * database, keys are tapped through the function menu, and the outcome is read back from the
 * tables and the device folder. The menu helpers start on the main screen and return there, so
 * they can be called one after another. Their box texts stay in boxTexts until the next such
 * helper clears them.
 */
#include "ExchangeTest.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Keyboards.h"
#include "MainDlg.h"

void ExchangeApp::TearDown()
{
    NavApp::TearDown();
}

void ExchangeApp::AddList(int id, const std::string& name, const std::string& typ, int prenos, int logs,
                          const std::vector<int>& dispatched)
{
    Exec(AddListSql(id, name, typ, prenos, logs, dispatched));
}

// With id 2, log n = 3 gets ID 2, Cislo 2003, Priemer 23 and Kubatura 13. Keep `logs` at 500 or
// below: log 501 would share its Cislo with the stacked wood piece.
std::string ExchangeApp::AddListSql(int id, const std::string& name, const std::string& typ, int prenos, int logs,
                                    const std::vector<int>& dispatched)
{
    const std::string i = std::to_string(id);
    std::string sql;
    // Hides the fixture's Exec inside this static function: statements are gathered as text, and
    // nothing runs here.
    auto Exec = [&sql](const std::string& statement) { sql += statement + ";\n"; };
    Exec("INSERT INTO WDL_Hlavicka (ID_File, Riadok28, Typ, Prenos, Datum, Riadok1) VALUES (" + i + ", '" + name +
         "', '" + typ + "', " + std::to_string(prenos) + ", '01.02.2024', 'Odberateľ " + i + "')");
    for (int n = 1; n <= logs; ++n) {
        bool gone = std::find(dispatched.begin(), dispatched.end(), n) != dispatched.end();
        Exec("INSERT INTO WDL_Vyrezy (ID, ID_File, Cislo, Drevina, Dlzka, Priemer, Kubatura, Vyber) VALUES (" +
             std::to_string(n - 1) + ", " + i + ", " + std::to_string(id * 1000 + n) + ", 'SM', 400, " +
             std::to_string(20 + n) + ", " + std::to_string(10 + n) + ", " + (gone ? "1" : "0") + ")");
    }
    const std::string base = std::to_string(id * 1000 + 500);
    Exec("INSERT INTO WDL_Rovnacka (ID, ID_File, Cislo, Drevina, Vyber) VALUES (0, " + i + ", " + base + " + 1, 'BK', 0)");
    Exec("INSERT INTO WDL_Tyce (ID, ID_File, Cislo, Drevina, Pocet, Vyber) VALUES (0, " + i + ", " + base +
         " + 2, 'SM', 5, 0)");
    Exec("INSERT INTO WDL_Rezivo (ID, ID_File, Cislo, Drevina, Vyber) VALUES (0, " + i + ", " + base + " + 3, 'DB', 0)");
    return sql;
}

void ExchangeApp::ToFunctionMenu()
{
    // A failed ASSERT leaves only this helper; its caller still goes on tapping.
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
    TapKey(L"Funkčné menu");
    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pFunctionMenuDlg));
    ASSERT_EQ(Menu().GetKeyboard(), &keybFunctionMenu);
}

void ExchangeApp::Build()
{
    ToFunctionMenu();
    TapKey(L"Zásoba");
    // Cleared only now, so that boxTexts holds just what the next key brings up.
    boxTexts.clear();
    TapKey(L"Vytvoriť zásobník");
    Back();
    Back();
}

void ExchangeApp::DeleteDispatched()
{
    ToFunctionMenu();
    TapKey(L"Zásoba");
    boxTexts.clear();
    TapKey(L"Vymazať odvezené kusy");
    Back();
    Back();
}

Rows ExchangeApp::PieceIndexes()
{
    // Index names are left out, so two indexes over the same columns compare equal; seqno keeps
    // the column order within each index.
    return Query("SELECT m.tbl_name, (SELECT group_concat(name, ', ') FROM (SELECT name FROM pragma_index_info(m.name) "
                 "ORDER BY seqno)) AS columns FROM sqlite_master m WHERE m.type = 'index' AND m.tbl_name IN "
                 "('WDL_Vyrezy', 'WDL_Rovnacka', 'WDL_Tyce', 'WDL_Rezivo') ORDER BY m.tbl_name, columns");
}

std::string ExchangeApp::Prenos(int id)
{
    auto r = Query("SELECT Prenos FROM WDL_Hlavicka WHERE ID_File = " + std::to_string(id));
    // "none" keeps a missing header apart from a stored value.
    return r.empty() ? "none" : r[0][0];
}

Rows ExchangeApp::Pieces(const std::string& table)
{
    return Query("SELECT ID_File, ID, Cislo FROM " + table + " ORDER BY ID_File, ID");
}

std::map<std::string, std::string> ExchangeApp::DatFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty map instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(dev.path(folder), ec)) {
        std::string name = e.path().filename().string();
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The type check comes before the read because opening a FIFO would block; directories
        // named "*.DAT" are skipped too.
        if (e.is_regular_file() && lower.size() > 4 && lower.ends_with(".dat"))
            files[name] = ReadBytes(e.path().string());
    }
    return files;
}

std::string ExchangeApp::ReadBytes(const std::string& path)
{
    // Binary mode keeps line ends as stored. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
