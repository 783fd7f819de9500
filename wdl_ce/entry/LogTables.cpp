/*
 * Reads the bark table file and four volume tables from CSV into one LogTables, stopping at the
 * first fault with its file, line and reason. Decimals become integers: bark values times 10000,
 * lengths and volumes times 100. StartLoadingTheLogTables can begin the reading ahead;
 * LoadTheLogTables takes that result once, or reads the files itself. Only a complete set replaces
 * the shared tables, so TheLogTables is meaningful once LogTablesLoaded is true.
 */
#include "LogTables.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Format.h"
#include "WorkAhead.h"

namespace {

struct Line {
    int number;              // 1-based line of the file
    std::string_view text;   // into the Reader's copy of the file
};

// A row's fields (split at ";") and a field without its blanks, as views into the row's
// text; a trailing ";" ends the row, it opens no field.
void SplitViews(std::string_view text, std::vector<std::string_view>& out) {
    // The caller's vector is reused from row to row and keeps its memory. It ends up with at least
    // one field, even for an empty text, so f[0] can be read without a test.
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(';', start);
        out.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    // "a;b;" gives two fields. Only one empty field is dropped, so "a;;" still gives "a" and an
    // empty one.
    if (out.size() > 1 && out.back().find_first_not_of(" \t") == std::string_view::npos) out.pop_back();
}

std::string_view TrimView(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// The same as copies, for the small tables.
std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string_view> views;
    SplitViews(text, views);
    return {views.begin(), views.end()};
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

// A row of nothing but separators, such as ";;;", counts as blank too.
bool IsBlankRow(std::string_view s) { return s.find_first_not_of(" \t;") == std::string_view::npos; }

// Digits with at most one decimal separator ("," or "."), no sign.
bool IsNumber(std::string_view s, bool allowFraction) {
    // At least one digit is needed: ",5" and "5," pass, while "," alone, an empty field, a sign or
    // a blank inside do not.
    bool digit = false, sep = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') digit = true;
        else if ((c == ',' || c == '.') && allowFraction && !sep) sep = true;
        else return false;
    }
    return digit;
}

// A decimal field as the lookup reads it: single-precision value times 100 in single
// precision, rounded half up.
long Hundredths(std::string_view s) {
    // Up to 15 digits the decimal is an exact integer over an exact power of ten, and
    // their one division rounds as a full parse does.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // "2,5" gives m = 25 with one decimal, so d = 2.5 and the result is 250. The text must have
    // passed IsNumber, because every character that is no digit is taken for the separator.
    unsigned long long m = 0;
    int digits = 0, decimals = 0;
    bool sep = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            m = m * 10 + unsigned(c - '0');
            ++digits;
            decimals += sep;
        } else {
            sep = true;
        }
    }
    double d;
    // Beyond 15 digits m may no longer be exact and is ignored. Volume cells are limited to 12
    // characters, so only a length can take the slow way.
    if (digits <= 15) {
        d = static_cast<double>(m) / kPow10[decimals];
    } else {
        std::string t(s);
        for (char& c : t)
            if (c == ',') c = '.';
        d = platform::ParseDouble(std::string_view(t));
    }
    float v = static_cast<float>(d);
    float scaled = v * 100.0f;
    return static_cast<long>(static_cast<double>(scaled) + 0.5);
}

// The whole file, read in one go where its size is known.
bool ReadWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    out.clear();
    // The size is just a hint for the memory. The loop below reads until the end, so a file that
    // has grown or reports no size is read whole as well.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size) + 1);
    char buf[65536];
    ssize_t n;
    // An interrupted read returns -1 with EINTR and is simply repeated; any other error ends the
    // loop.
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // n is 0 at the end of the file and negative after an error, so a partly read file counts as
    // failed.
    return n == 0;
}

// Owns the text of one file and reports faults into the caller's TableError, which must outlive
// it.
class Reader {
public:
    Reader(const std::string& path, TableError& err) : m_path(path), m_err(err) {}

    // The lines stay valid as long as the Reader.
    bool Read(std::vector<Line>& lines) {
        if (!ReadWholeFile(m_path, m_all)) return Fail(0, L"súbor chýba alebo sa nedá čítať");
        std::string_view rest(m_all);
        // A UTF-8 byte order mark would otherwise stick to the first field, and the table name
        // would not match.
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
        // Lines end at "\n" (a last line may lack it), "\r" before it dropped.
        int number = 0;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view text = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            // Numbers the lines before blank ones are dropped, so a message names the line as an
            // editor shows it.
            lines.push_back({++number, text});
        }
        while (!lines.empty() && IsBlankRow(lines.back().text)) lines.pop_back();
        // Blank rows at the end are already gone here, so a file made up of them counts as empty.
        // After success lines[0] exists, which both loaders rely on.
        if (lines.empty()) return Fail(0, L"prázdny súbor");
        for (const Line& l : lines)
            if (IsBlankRow(l.text)) return Fail(l.number, L"prázdny riadok");
        return true;
    }

    bool Fail(int line, const CString& reason) {
        m_err.file = m_path;
        m_err.line = line;
        m_err.reason = reason;
        return false;
    }

private:
    std::string m_path;
    TableError& m_err;
    std::string m_all;
};

CString Quoted(const std::string& s) { return L"'" + CString::FromUtf8(s) + L"'"; }

// Checks the table name in the first field and appends the diameters after it. They must be whole
// numbers in strictly ascending order, so duplicates are refused; the vector has to come in empty.
bool ParseHeader(Reader& r, const Line& line, const wchar_t* name, std::vector<long>& diameters) {
    std::vector<std::string> f = Split(line.text);
    if (CString::FromUtf8(Trim(f[0])) != name)
        return r.Fail(line.number, L"názov tabuľky je " + Quoted(Trim(f[0])) + L", očakáva sa '" + name + L"'");
    if (f.size() < 2) return r.Fail(line.number, L"hlavička bez priemerov");
    for (size_t i = 1; i < f.size(); ++i) {
        std::string t = Trim(f[i]);
        if (!IsNumber(t, false) || t.size() > 6)
            return r.Fail(line.number, L"chybný priemer " + Quoted(t));
        long d = platform::ParseLong(std::string_view(t));
        if (!diameters.empty() && d <= diameters.back())
            return r.Fail(line.number, L"priemery nie sú vzostupne");
        diameters.push_back(d);
    }
    return true;
}

// rowLimit includes the header row: 291 allows 290 lengths, and 2 allows a single one. A failure
// can leave t partly filled.
bool LoadVolume(const std::string& dir, const wchar_t* name, int rowLimit, VolumeTable& t, TableError& err) {
    std::string path = dir + "/VolumeTable" + CString(name).ToUtf8() + ".csv";
    Reader r(path, err);
    std::vector<Line> lines;
    if (!r.Read(lines)) return false;
    t = VolumeTable{};
    t.name = name;
    t.rowLimit = rowLimit;
    if (!ParseHeader(r, lines[0], name, t.diameters)) return false;
    // Row rowLimit, counted from 0, is the first one too many and is the one reported.
    if (static_cast<int>(lines.size()) > rowLimit)
        return r.Fail(lines[rowLimit].number,
                      CString::Formatted(L"viac ako %d riadkov dĺžok", rowLimit - 1));
    t.rows.reserve(lines.size() - 1);
    std::vector<std::string_view> f;
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        SplitViews(line.text, f);
        std::string_view len = TrimView(f[0]);
        if (!IsNumber(len, true)) return r.Fail(line.number, L"chybná dĺžka " + Quoted(std::string(len)));
        VolumeTable::Row row;
        row.key = Hundredths(len);
        // Compares the rounded keys, not the texts: 2,001 and 2,002 both become 200, and the
        // second is refused.
        if (!t.rows.empty() && row.key <= t.rows.back().key)
            return r.Fail(line.number, L"dĺžky nie sú vzostupne");
        // Guarantees one cell per diameter in every row, so a diameter's position is also the
        // index of its cell.
        if (f.size() - 1 != t.diameters.size())
            return r.Fail(line.number, CString::Formatted(L"%d hodnôt, očakáva sa %d",
                                                          static_cast<int>(f.size() - 1),
                                                          static_cast<int>(t.diameters.size())));
        row.cells.reserve(f.size() - 1);
        for (size_t k = 1; k < f.size(); ++k) {
            std::string_view v = TrimView(f[k]);
            if (!IsNumber(v, true) || v.size() > 12)
                return r.Fail(line.number, L"chybné číslo " + Quoted(std::string(v)));
            row.cells.push_back(Hundredths(v));
        }
        t.rows.push_back(std::move(row));
    }
    return true;
}

// z x 10000 from "0,6519"; at most four decimals, so the value is exact.
bool TenThousandths(const std::string& s, long& out) {
    // "0,65" is filled up to "6500" and gives 0 x 10000 + 6500 = 6500; "1" gives 10000. No
    // floating point is involved, and the nine characters allowed keep the product small.
    if (!IsNumber(s, true) || s.size() > 9) return false;
    size_t sep = s.find_first_of(",.");
    std::string whole = s.substr(0, sep);
    std::string frac = sep == std::string::npos ? "" : s.substr(sep + 1);
    if (frac.size() > 4) return false;
    frac.append(4 - frac.size(), '0');
    out = platform::ParseLong(std::string_view(whole)) * 10000 + platform::ParseLong(std::string_view(frac));
    return true;
}

bool LoadBark(const std::string& dir, LogTables& out, TableError& err) {
    Reader r(dir + "/BarkTables.csv", err);
    std::vector<Line> lines;
    if (!r.Read(lines)) return false;
    std::vector<long> diameters;
    if (!ParseHeader(r, lines[0], L"Kora", diameters)) return false;
    // The diameters are checked but not stored. Whoever reads the bark arrays has to know that
    // entry 0 belongs to 11 and the last to 100.
    if (diameters.size() != kBarkEntries || diameters.front() != 11 || diameters.back() != 100)
        return r.Fail(lines[0].number, L"priemery musia byť 11 až 100");
    for (int t = 0; t < kBarkTables; ++t) {
        // A missing table has no line to point to, hence 0.
        if (static_cast<size_t>(t + 1) >= lines.size())
            return r.Fail(0, CString::Formatted(L"chýba tabuľka %d", t + 1));
        const Line& line = lines[t + 1];
        std::vector<std::string> f = Split(line.text);
        // Tables must come in order, numbered from 1. The number is compared as text, so "01" is
        // refused.
        if (Trim(f[0]) != std::to_string(t + 1))
            return r.Fail(line.number, CString::Formatted(L"očakáva sa tabuľka %d", t + 1));
        if (f.size() - 1 != kBarkEntries)
            return r.Fail(line.number, CString::Formatted(L"%d hodnôt, očakáva sa %d",
                                                          static_cast<int>(f.size() - 1), kBarkEntries));
        for (int e = 0; e < kBarkEntries; ++e) {
            std::string v = Trim(f[e + 1]);
            if (!TenThousandths(v, out.bark[t][e]))
                return r.Fail(line.number, L"chybné číslo " + Quoted(v) + L" (najviac 4 desatinné miesta)");
        }
    }
    if (lines.size() > kBarkTables + 1)
        return r.Fail(lines[kBarkTables + 1].number, L"nadbytočný riadok");
    return true;
}

// Built on first use, so it exists even for a call made while other static objects are being set
// up.
LogTables& Global() {
    static LogTables tables;
    return tables;
}
bool gLoaded = false;

// The reading begun by StartLoadingTheLogTables: on its thread, or on the first thread
// that needs the tables before that thread has begun it.
struct ReadingAhead {
    // The work writes its result through this, so the object must not move and is held by pointer
    // in gLoading.
    explicit ReadingAhead(std::string dir)
        : work([this, dir = std::move(dir)] { ok = LoadLogTables(dir, tables, err); }) {}
    LogTables tables;
    TableError err;
    bool ok = false;
    bool taken = false;  // LoadTheLogTables took its result (the start's thread alone)
    // Declared last, so it is built after the members its task writes and destroyed before them.
    platform::WorkAhead work;
};
std::unique_ptr<ReadingAhead> gLoading;

}  // namespace

// Gives "file, riadok 3: reason", or "file: reason" when the line is 0.
CString TableError::Text() const {
    CString text = CString::FromUtf8(file);
    if (line > 0) text += CString::Formatted(L", riadok %d", line);
    return text + L": " + reason;
}

std::string DataDir() {
    // A non-empty WDL_DATA_DIR wins over the place derived from the program.
    const char* env = std::getenv("WDL_DATA_DIR");
    if (env && *env) return env;
    // share/wdl_ce beside the program's bin/ folder, in the build tree as when installed.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/wdl_ce";
    // Two levels up from the program: /opt/x/bin/prog gives /opt/x/share/wdl_ce. If the link can't
    // be read, a path relative to the working directory is used.
    return (exe.parent_path().parent_path() / "share" / "wdl_ce").string();
}

// Stops at the first table that fails and may leave out half filled, so callers should pass a
// fresh object.
bool LoadLogTables(const std::string& dir, LogTables& out, TableError& err) {
    return LoadBark(dir, out, err) && LoadVolume(dir, L"SC", 291, out.sc, err) &&
           LoadVolume(dir, L"TP", 291, out.tp, err) && LoadVolume(dir, L"JD", 81, out.jd, err) &&
           LoadVolume(dir, L"BO", 2, out.bo, err);
}

void StartLoadingTheLogTables() {
    // Without this reset the new reading would be created while the old one still existed, since
    // an assignment replaces the old object last.
    gLoading.reset();  // an earlier one ends first
    gLoading = std::make_unique<ReadingAhead>(DataDir());
    gLoading->work.Start();
}

// Drops a reading that nobody has taken; a later LoadTheLogTables then reads the files itself.
// After the result is taken this does nothing.
void LeaveTheLogTablesReadAhead() {
    if (gLoading && !gLoading->taken) gLoading.reset();
}

bool LoadTheLogTables(TableError& err) {
    LogTables fresh;
    if (gLoading && !gLoading->taken) {
        // Has to come before ok, err and tables are read, as the other thread may still be writing
        // them.
        gLoading->work.Finish();
        // Set on failure too, so a second call reads the files afresh and does not repeat the old
        // error.
        gLoading->taken = true;
        if (!gLoading->ok) {
            err = gLoading->err;
            return false;
        }
        fresh = std::move(gLoading->tables);
    } else if (!LoadLogTables(DataDir(), fresh, err)) {
        return false;
    }
    // Reached only with a complete set; a failed reload leaves the earlier tables and gLoaded
    // untouched. The shared object stays the same one, but its contents change under anyone
    // holding a reference.
    Global() = std::move(fresh);
    gLoaded = true;
    return true;
}

bool LogTablesLoaded() { return gLoaded; }

// Before a successful load this returns the tables in their initial state, so ask LogTablesLoaded
// first.
const LogTables& TheLogTables() { return Global(); }
