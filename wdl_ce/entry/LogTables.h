// Bark and volume tables of logs, read from the data folder at start-up.
//
// Files (";"-separated, decimal comma, one row per line, as a spreadsheet exports them):
//   BarkTables.csv      header "Kora;11;...;100", then rows "1" to "6": the bark value z
//                       of tables 1..6 (under-bark volume of one metre in 0.1 m3, at most
//                       four decimals) per diameter over bark 11..100 cm.
//   VolumeTableSC.csv   header: table name, then the diameters in cm, ascending;
//   VolumeTableTP.csv   each further row: length in m, then the volume of one log in m3
//   VolumeTableJD.csv   per header diameter.
//   VolumeTableBO.csv
#pragma once

#include <array>
#include <string>
#include <vector>

#include "CString.h"

constexpr int kBarkTables = 6;
constexpr int kBarkEntries = 90;  // diameters 11..100 cm

// A table as the lookup walks it: rows in file order, each with its length key.
struct VolumeTable {
    CString name;                  // "SC", "TP", "JD", "BO"
    int rowLimit = 0;              // rows walked, header included
    std::vector<long> diameters;   // header columns, cm
    struct Row {
        long key = 0;              // length in cm
        std::vector<long> cells;   // volume of one log, 0.01 m3, one per header column
    };
    std::vector<Row> rows;
};

struct LogTables {
    // Bark values in ten-thousandths (z x 10000), so that Zrazka is exact.
    std::array<std::array<long, kBarkEntries>, kBarkTables> bark{};
    VolumeTable sc, tp, jd, bo;
};

// Failure of loading one file: which file, which line (0: the file as a whole), why.
struct TableError {
    std::string file;
    int line = 0;
    CString reason;
    CString Text() const;  // "<file>, riadok <line>: <reason>"
};

// Data folder: $WDL_DATA_DIR when set and not empty, else share/wdl_ce beside the folder
// of the running program (<build or prefix>/bin/../share/wdl_ce).
std::string DataDir();

// Reads all five files from dir into out. Returns false and fills err on the first
// missing or malformed file; out is then unusable.
bool LoadLogTables(const std::string& dir, LogTables& out, TableError& err);

// The tables the program uses. LoadTheLogTables reads them from DataDir() once at
// start-up (the caller shows err.Text() and stops when it fails); until it succeeded
// TheLogTables() holds empty tables (every lookup and bark value is 0).
bool LoadTheLogTables(TableError& err);
// Starts reading the tables from DataDir() on a thread of its own, so that the reading
// overlaps the start-up work before LoadTheLogTables, which then takes that result (the
// same tables or the same error as a reading of its own): it waits for the reading, or
// does it itself when the thread has not begun it yet.
void StartLoadingTheLogTables();
// A start that ends before LoadTheLogTables took the reading leaves it (waiting for a
// reading under way): a later start in the same process reads the tables again.
void LeaveTheLogTablesReadAhead();
bool LogTablesLoaded();
const LogTables& TheLogTables();
