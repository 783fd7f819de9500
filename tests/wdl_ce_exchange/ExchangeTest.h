#pragma once
// The function menu and the data exchange driven as the user does: the program started
// in-process on a fresh device folder (NavApp), keys tapped, boxes answered through the
// modal hook, the database file and the device folder read directly.
#include <map>
#include <string>
#include <vector>

#include "../wdl_ce_nav/NavTest.h"
#include "FunctionMenuDlg.h"

using Strings = std::vector<CString>;

class ExchangeApp : public NavApp {
protected:
    void TearDown() override;

    // A list header (Typ " " receipt, "V"/"W"/"C" issue) with `logs` logs numbered
    // Cislo = id * 1000 + n (n from 1; Vyber 1 for those in `dispatched`), and one
    // stacked wood, pole and sawn-timber piece each (Cislo id * 1000 + 500 + kind).
    void AddList(int id, const std::string& name, const std::string& typ, int prenos, int logs,
                 const std::vector<int>& dispatched = {});
    // The statements of AddList, for many lists in one go.
    static std::string AddListSql(int id, const std::string& name, const std::string& typ, int prenos, int logs,
                                  const std::vector<int>& dispatched = {});
    // Main screen -> function menu.
    void ToFunctionMenu();
    // From the main screen: the stock page's two keys, back on the main screen after.
    void Build();
    void DeleteDispatched();
    // "table", "columns" of every index of the four piece tables, in table and column order.
    Rows PieceIndexes();
    CFunctionMenuDlg& Menu() const { return *theApp.m_pFunctionMenuDlg; }
    std::string Prenos(int id);
    // Rows "ID_File ID Cislo" of a piece table, in ID_File, ID order.
    Rows Pieces(const std::string& table);
    // Name -> bytes of the "*.dat" files in a folder of the device (or the root: "").
    std::map<std::string, std::string> DatFiles(const std::string& folder);
    static std::string ReadBytes(const std::string& path);
};
