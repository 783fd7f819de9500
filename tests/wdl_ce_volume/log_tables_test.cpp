/*
 * Checks how the bark and volume tables are loaded from a data folder, what lookups in them give,
 * and which file and line a spoiled file is reported with. Tests of known values read one set that
 * Shipped() loads once, while tests that change files work on a DataCopy of their own. The last
 * two tests load the program-wide tables through WDL_DATA_DIR. They must put the variable back and
 * load again before they end, because the variable and those tables outlive a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LogTables.h"
#include "LogVolume.h"
#include "TestDevice.h"

namespace fs = std::filesystem;

namespace {

// Loads the tables on the first call only; later calls return the same object. The result is kept
// too, so after a failed load each test that calls this fails, not just the first.
const LogTables& Shipped() {
    static LogTables tables;
    static bool loaded = [] {
        TableError err;
        bool ok = LoadLogTables(WDL_DATA_DIR, tables, err);
        EXPECT_TRUE(ok) << err.Text().ToUtf8();
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return tables;
}

long Cell(const VolumeTable& t, long lengthCm, long d) { return LookupVolumeTable(t, lengthCm, d); }

}  // namespace

TEST(LogTables, BarkTablesHoldTheirKnownValues) {
    const LogTables& t = Shipped();
    const long d[] = {11, 20, 30, 50, 100};
    // Table by log group 1..6; values x 10000.
    const long want[6][5] = {
        {850, 2868, 6519, 18323, 72828},  {850, 2868, 6519, 17574, 71333},
        {885, 2960, 6612, 17795, 25527},  {0, 2450, 5764, 16428, 65249},
        {850, 2872, 6565, 18551, 74629},  {669, 2435, 5774, 16692, 67923},
    };
    // Rows of want start at group 1, hence g - 1: group 2 at 50 cm is want[1][3], 17574.
    for (int g = 1; g <= 6; ++g)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(BarkValue(t, g, d[i]), want[g - 1][i]) << g << " " << d[i];
    for (int g : {0, 7, 8}) EXPECT_EQ(BarkValue(t, g, 50), 18323);  // these groups use table 1
    // Tables 1 and 2 agree up to 40 cm and have parted by 50 cm, where they hold 18323 and 17574.
    for (long dd = 11; dd <= 40; ++dd) EXPECT_EQ(BarkValue(t, 2, dd), BarkValue(t, 1, dd)) << dd;
    for (long dd = 60; dd <= 100; ++dd) EXPECT_EQ(BarkValue(t, 3, dd), 25527) << dd;
    for (long dd = 11; dd <= 19; ++dd) EXPECT_EQ(BarkValue(t, 4, dd), 0) << dd;
    // Outside 11..100 the end entries apply.
    EXPECT_EQ(BarkValue(t, 1, 5), 850);
    EXPECT_EQ(BarkValue(t, 1, 0), 850);
    EXPECT_EQ(BarkValue(t, 1, 140), 72828);
    // Thicker never has a smaller value.
    for (int g = 1; g <= 6; ++g)
        for (long dd = 11; dd < 100; ++dd) EXPECT_LE(BarkValue(t, g, dd), BarkValue(t, g, dd + 1)) << g << " " << dd;
}

TEST(LogTables, VolumeTablesHaveTheirShapeAndKnownValues) {
    const LogTables& t = Shipped();
    struct Shape {
        const VolumeTable& table;
        const wchar_t* name;
        int limit;
        long first, last;
        size_t rows;
        long firstKey, lastKey;
    } shapes[] = {
        {t.sc, L"SC", 291, 10, 100, 290, 100, 2990},
        {t.tp, L"TP", 291, 10, 130, 290, 100, 2990},
        {t.jd, L"JD", 81, 11, 100, 80, 200, 2950},
        {t.bo, L"BO", 2, 10, 59, 1, 1160, 1160},
    };
    // The row limit counts the header line as well, so 290 rows go with a limit of 291. Diameters
    // go up by 1 cm without gaps: 10 to 100 makes 91 columns. The sizes are asserted first because
    // front() and back() need a vector that is not empty.
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.table.name, s.name);
        EXPECT_EQ(s.table.rowLimit, s.limit);
        ASSERT_EQ(s.table.diameters.size(), size_t(s.last - s.first + 1));
        EXPECT_EQ(s.table.diameters.front(), s.first);
        EXPECT_EQ(s.table.diameters.back(), s.last);
        ASSERT_EQ(s.table.rows.size(), s.rows);
        EXPECT_EQ(s.table.rows.front().key, s.firstKey);
        EXPECT_EQ(s.table.rows.back().key, s.lastKey);
    }
    // JD steps: 0,25 m up to 14 m, then 0,5 m.
    EXPECT_EQ(t.jd.rows[48].key, 1400);
    EXPECT_EQ(t.jd.rows[49].key, 1450);
    // Keys are lengths in centimetres. From 200 in row 0, 48 steps of 25 reach 1400 in row 48, and
    // 31 steps of 50 then reach 2950 in row 79, the last of 80.
    EXPECT_EQ(t.jd.rows[1].key - t.jd.rows[0].key, 25);

    struct Known {
        const VolumeTable& table;
        long length, d, volume;
    } known[] = {
        {t.sc, 400, 10, 2}, {t.sc, 400, 20, 10}, {t.sc, 400, 30, 23}, {t.sc, 400, 40, 40},
        {t.sc, 400, 100, 241}, {t.sc, 2990, 10, 18}, {t.sc, 2990, 100, 1805},
        {t.tp, 400, 10, 3}, {t.tp, 400, 30, 24}, {t.tp, 400, 130, 455},
        {t.jd, 400, 11, 3}, {t.jd, 400, 30, 26}, {t.jd, 400, 100, 285},
        {t.bo, 1160, 10, 8}, {t.bo, 1160, 30, 77}, {t.bo, 1160, 59, 287},
        // exact match only: no row, no column
        {t.sc, 455, 30, 0}, {t.sc, 400, 9, 0}, {t.sc, 400, 101, 0}, {t.bo, 1160, 60, 0},
        {t.bo, 1150, 30, 0}, {t.jd, 410, 30, 0},
    };
    // A length between two rows is neither rounded nor interpolated: JD has rows for 400 and 425,
    // so 410 gives 0.
    for (const Known& k : known) EXPECT_EQ(Cell(k.table, k.length, k.d), k.volume) << k.length << " " << k.d;
    // 78 cm is a column like any other.
    EXPECT_GT(Cell(t.tp, 400, 78), Cell(t.tp, 400, 77));
    EXPECT_GT(Cell(t.jd, 400, 78), Cell(t.jd, 400, 77));

    // JD holds 0 from 14 m on for every diameter from 41 cm; below that every cell is filled.
    for (const auto& row : t.jd.rows)
        for (size_t i = 0; i < t.jd.diameters.size(); ++i)
            EXPECT_EQ(row.cells[i] == 0, row.key >= 1400 && t.jd.diameters[i] >= 41) << row.key << " " << t.jd.diameters[i];
}

TEST(LogTables, ThickerOrLongerNeverSmallerWithinATable) {
    const LogTables& t = Shipped();
    for (const VolumeTable* table : {&t.sc, &t.tp, &t.jd, &t.bo}) {
        SCOPED_TRACE(table->name.ToUtf8());
        for (size_t r = 0; r < table->rows.size(); ++r) {
            const auto& cells = table->rows[r].cells;
            for (size_t i = 0; i < cells.size(); ++i) {
                EXPECT_GE(cells[i], 0);
                // A 0 means no value, not a small volume, so it is left out on either side of a
                // comparison. Otherwise JD would fail at 41 cm, where the cells drop to 0 from 14
                // m on.
                if (cells[i] == 0) continue;  // the table gives nothing here
                if (i + 1 < cells.size() && cells[i + 1] != 0) {
                    EXPECT_LE(cells[i], cells[i + 1]);
                }
                if (r + 1 < table->rows.size() && table->rows[r + 1].cells[i] != 0) {
                    EXPECT_LE(cells[i], table->rows[r + 1].cells[i]);
                }
            }
        }
    }
}

// Uses a small table made by hand, so that the limit can be smaller than the number of rows. With
// limit 2 the row for 500 exists but is not reached, and the lookup gives 0; with limit 3 it gives
// 11.
TEST(LogTables, LookupWalksOnlyTheRowLimit) {
    VolumeTable t;
    t.rowLimit = 2;  // header + one row
    t.diameters = {10, 20};
    t.rows = {{400, {5, 9}}, {500, {6, 11}}};
    EXPECT_EQ(LookupVolumeTable(t, 400, 20), 9);
    EXPECT_EQ(LookupVolumeTable(t, 500, 20), 0);
    t.rowLimit = 3;
    EXPECT_EQ(LookupVolumeTable(t, 500, 20), 11);
    // A short row has no cell for the last column: the walk goes on.
    t.rows = {{400, {5}}, {400, {7, 8}}};
    EXPECT_EQ(LookupVolumeTable(t, 400, 20), 8);
    // The first row that has the cell wins: diameter 10 gives 5 from the first row, not 7 from the
    // second.
    EXPECT_EQ(LookupVolumeTable(t, 400, 10), 5);
}

namespace {

// A copy of the shipped files in a fresh folder, one of which a test then spoils.
struct DataCopy {
    // Must stay declared before dir, whose initializer calls dev.path().
    TestDevice dev;
    std::string dir = dev.path("data");
    DataCopy() {
        fs::create_directories(dir);
        for (const char* f : {"BarkTables.csv", "VolumeTableSC.csv", "VolumeTableTP.csv", "VolumeTableJD.csv",
                              "VolumeTableBO.csv"})
            fs::copy_file(std::string(WDL_DATA_DIR) + "/" + f, dir + "/" + f);
    }
    // Binary mode, here and in Write, keeps line ends and a byte-order mark exactly as they are.
    std::string Read(const std::string& f) {
        std::ifstream in(dir + "/" + f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& f, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(dir + "/" + f, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the first occurrence of from (after offset at) in file f.
    void Replace(const std::string& f, const std::string& from, const std::string& to, size_t at = 0) {
        std::string text = Read(f);
        size_t pos = text.find(from, at);
        // A pattern that is no longer in the shipped file fails here, instead of leaving the file
        // unspoiled. The assertion returns from Replace only; the calling test goes on.
        ASSERT_NE(pos, std::string::npos) << from;
        text.replace(pos, from.size(), to);
        Write(f, text);
    }
};

}  // namespace

TEST(LogTables, SpoiledFilesGiveTheFileAndLine) {
    struct Case {
        const char* what;
        const char* file;
        int line;
        // A plain function pointer, so the lambdas cannot capture anything. They get the file name
        // as an argument, which keeps the spoiled file and the expected one the same.
        void (*spoil)(DataCopy&, const char*);
    } cases[] = {
        {"missing", "VolumeTableJD.csv", 0, [](DataCopy& c, const char* f) { fs::remove(c.dir + "/" + f); }},
        {"empty", "VolumeTableBO.csv", 0, [](DataCopy& c, const char* f) { c.Write(f, "\n\n"); }},
        {"letter in a cell", "VolumeTableSC.csv", 6,
         [](DataCopy& c, const char* f) { c.Replace(f, "1,4;0,01", "1,4;0,x1"); }},
        {"cell missing", "VolumeTableSC.csv", 2, [](DataCopy& c, const char* f) { c.Replace(f, "1;0,01;", "1;"); }},
        {"empty cell", "VolumeTableTP.csv", 2, [](DataCopy& c, const char* f) { c.Replace(f, ";", ";;", c.Read(f).find("\n1;")); }},
        {"wrong table", "VolumeTableTP.csv", 1, [](DataCopy& c, const char* f) { c.Replace(f, "TP;", "SC;"); }},
        {"header not ascending", "VolumeTableBO.csv", 1, [](DataCopy& c, const char* f) { c.Replace(f, ";11;12;", ";12;11;"); }},
        {"lengths not ascending", "VolumeTableJD.csv", 4, [](DataCopy& c, const char* f) { c.Replace(f, "\n2,50;", "\n2,00;"); }},
        {"row beyond the walk", "VolumeTableBO.csv", 3,
         [](DataCopy& c, const char* f) { std::string t = c.Read(f); c.Write(f, t + t.substr(t.find('\n') + 1)); }},
        {"blank line inside", "VolumeTableJD.csv", 2, [](DataCopy& c, const char* f) { c.Replace(f, "\n2,00;", "\n\n2,00;"); }},
        {"five decimals of bark", "BarkTables.csv", 2, [](DataCopy& c, const char* f) { c.Replace(f, "1;0,0850;", "1;0,08501;"); }},
        {"bark row missing", "BarkTables.csv", 0,
         [](DataCopy& c, const char* f) { std::string t = c.Read(f); c.Write(f, t.substr(0, t.find("\n6;") + 1)); }},
        {"bark diameters", "BarkTables.csv", 1, [](DataCopy& c, const char* f) { c.Replace(f, "Kora;11;", "Kora;10;"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataCopy copy;
        c.spoil(copy, c.file);
        LogTables tables;
        TableError err;
        EXPECT_FALSE(LoadLogTables(copy.dir, tables, err));
        EXPECT_EQ(err.file, copy.dir + "/" + c.file);
        EXPECT_EQ(err.line, c.line);
        EXPECT_FALSE(err.reason.IsEmpty());
        std::string text = err.Text().ToUtf8();
        EXPECT_NE(text.find(c.file), std::string::npos) << text;
        if (c.line > 0) {
            EXPECT_NE(text.find("riadok " + std::to_string(c.line)), std::string::npos) << text;
        }
    }
}

TEST(LogTables, OverrideFolderAndSpreadsheetFormsLoad) {
    DataCopy copy;
    // CRLF lines, a byte-order mark and a trailing ";" as spreadsheets write them;
    // bark values exact to the ten-thousandth.
    std::string bark = copy.Read("BarkTables.csv");
    // The 9 is the length of the replaced text "1;0,0850;", the row's number and its first cell.
    bark.replace(bark.find("1;0,0850;"), 9, "1;0,0029;");
    std::string crlf = "\xEF\xBB\xBF";
    for (char ch : bark) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    copy.Write("BarkTables.csv", crlf);
    // Replace changes the first match only, so just the header line gets the trailing ";".
    copy.Replace("VolumeTableBO.csv", "\n", ";\n");

    const char* before = std::getenv("WDL_DATA_DIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string saved = before ? before : "";
    setenv("WDL_DATA_DIR", copy.dir.c_str(), 1);
    EXPECT_EQ(DataDir(), copy.dir);
    TableError err;
    bool ok = LoadTheLogTables(err);
    // Put back before the assertion below, which would leave the test on failure with the variable
    // still pointing at the copy.
    if (before) setenv("WDL_DATA_DIR", saved.c_str(), 1); else unsetenv("WDL_DATA_DIR");
    ASSERT_TRUE(ok) << err.Text().ToUtf8();
    EXPECT_TRUE(LogTablesLoaded());
    EXPECT_EQ(TheLogTables().bark[0][0], 29);
    EXPECT_EQ(TheLogTables().bark[0][1], Shipped().bark[0][1]);
    // Diameters 10 to 59 make 50 columns; the trailing ";" must not add another.
    EXPECT_EQ(TheLogTables().bo.diameters.size(), 50u);
    EXPECT_EQ(LookupVolumeTable(TheLogTables().bo, 1160, 59), 287);

    // Back to the shipped tables for the other tests of this program.
    ASSERT_TRUE(LoadTheLogTables(err)) << err.Text().ToUtf8();
    EXPECT_EQ(TheLogTables().bark[0][0], 850);
}

TEST(LogTables, ReadingStartedAheadGivesWhatTheStartWouldRead) {
    // The folder is taken when the reading starts; the start then gets its tables or its
    // fault as from a reading of its own, and a later start reads afresh.
    const char* before = std::getenv("WDL_DATA_DIR");
    std::string saved = before ? before : "";
    DataCopy spoiled, good;
    spoiled.Replace("VolumeTableSC.csv", "1,4;0,01", "1,4;0,x1");
    good.Replace("BarkTables.csv", "1;0,0850;", "1;0,0029;");
    TableError err;

    setenv("WDL_DATA_DIR", spoiled.dir.c_str(), 1);
    // The variable changes right after the reading starts. The load must still report the fault of
    // the spoiled folder, which shows that the folder was fixed at this call and not at
    // LoadTheLogTables.
    StartLoadingTheLogTables();
    setenv("WDL_DATA_DIR", good.dir.c_str(), 1);
    EXPECT_FALSE(LoadTheLogTables(err));
    EXPECT_EQ(err.file, spoiled.dir + "/VolumeTableSC.csv");
    EXPECT_EQ(err.line, 6);

    // The same with the folders swapped: started on the good copy and finished while the variable
    // names the spoiled one. Success and the value 29 can come only from the good copy.
    StartLoadingTheLogTables();
    setenv("WDL_DATA_DIR", spoiled.dir.c_str(), 1);
    ASSERT_TRUE(LoadTheLogTables(err)) << err.Text().ToUtf8();
    EXPECT_EQ(TheLogTables().bark[0][0], 29);
    EXPECT_EQ(LookupVolumeTable(TheLogTables().sc, 450, 32), LookupVolumeTable(Shipped().sc, 450, 32));

    if (before) setenv("WDL_DATA_DIR", saved.c_str(), 1); else unsetenv("WDL_DATA_DIR");
    // Both started readings have been used by now, so this load reads the restored folder; 850 in
    // place of 29 confirms it.
    ASSERT_TRUE(LoadTheLogTables(err)) << err.Text().ToUtf8();
    EXPECT_EQ(TheLogTables().bark[0][0], 850);
}
