#include "DatFile.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "CodePage.h"
#include "DeviceFiles.h"
#include "DeviceId.h"
#include "FreeMemory.h"
#include "Schema.h"
#include "VORecordset.h"
#include "VellADOCEApp.h"

namespace DatFile {

namespace {

const wchar_t* const kImportFolder = L"\\WDL_CE\\Import\\";
// An import file is taken before its list is committed: renamed in the import folder to
// its name followed by this mark and a random token of kTokenDigits hex digits (a name that
// "*.dat" does not match), the folder synced. The token is written to WDL_Import in the
// list's transaction; after the commit the taken file is deleted, then its token. What a
// kill leaves between is settled by FinishImports by whether the token is in the database:
// only that import's commit can have put it there (a list number, which a later list may
// take, would not tell).
const wchar_t* const kTakenMark = L".wdlimport-";
constexpr int kTokenDigits = 16;
const wchar_t* const kMarker = L"\\WDL_CE\\Export\\export.tmp";
// Larger import files are refused: a list of many thousand pieces stays far below.
constexpr size_t kMaxImportFileBytes = 16u << 20;

// ID_File of the lists whose file the last export wrote.
std::set<long> g_exported;

// The datasets of one export or import: its own, over the same tables and connection
// as the screens' theHlavicka ... theRezivo, so that it never changes the column
// values, filter or position of a dataset that an open screen shows.
struct Tables {
    CVellDBOwnDataset header{theHlavicka};
    CVellDBOwnDataset logs{theVyrezy};
    CVellDBOwnDataset stacks{theRovnacka};
    CVellDBOwnDataset poles{theTyce};
    CVellDBOwnDataset sawn{theRezivo};
    CImportDataset imports;
};

void Say(const DatFileUi& ui, const CString& a, const CString& b, const CString& c)
{
    if (ui.warning)
        ui.warning(a, b, c);
}

void Box(const DatFileUi& ui, const CString& text)
{
    if (ui.messageBox)
        ui.messageBox(text);
}

void Status(const DatFileUi& ui, const CString& text)
{
    if (ui.status)
        ui.status(text);
}

void Wait(const DatFileUi& ui, bool on)
{
    if (ui.waitCursor)
        ui.waitCursor(on);
}

// Names of the plain files that match a device pattern such as "\WDL_CE\Import\*.dat";
// folderRead (when given) tells whether the folder could be read at all.
std::vector<CString> FindFiles(const wchar_t* pattern, bool* folderRead = nullptr)
{
    std::vector<CString> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern, &fd);
    if (folderRead)
        *folderRead = h != INVALID_HANDLE_VALUE || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(fd.cFileName);
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return names;
}

bool AllBlank(std::wstring_view s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        if (s[i] != L' ')
            return false;
    return true;
}

// ---------------------------------------------------------------- export

// Builds the lines of one list, in the code page of the setting; remembers the first
// value too wide for its column.
class LineWriter {
public:
    explicit LineWriter(UINT codePage) : m_codePage(codePage) {}

    void Text(std::wstring_view s) { platform::AppendCodePage(m_out, s, m_codePage); }

    // A formatted value in exactly `width` columns. Numbers are right-aligned: blanks
    // in front beyond the width are dropped. Texts are left-aligned: blanks behind it
    // are dropped. Anything else beyond the width is a value too wide.
    void Value(std::wstring_view s, int width, bool number, const wchar_t* column)
    {
        size_t w = size_t(width);
        if (s.size() == w) {
            Text(s);
        } else if (s.size() < w) {
            if (number)
                m_out.append(w - s.size(), ' '); // a blank is one byte in every code page
            Text(s);
            if (!number)
                m_out.append(w - s.size(), ' ');
        } else if (number && AllBlank(s, 0, s.size() - w)) {
            Text(s.substr(s.size() - w, w));
        } else if (!number && AllBlank(s, w, s.size() - w)) {
            Text(s.substr(0, w));
        } else {
            if (m_tooWide.IsEmpty())
                m_tooWide = column;
            Text(s.substr(number ? s.size() - w : 0, w)); // keeps the columns
        }
    }

    void EndLine() { m_out += "\r\n"; }

    const CString& TooWide() const { return m_tooWide; }
    const std::string& Bytes() const { return m_out; }
    // Empty again, its room kept.
    void Reset()
    {
        m_out.clear();
        m_tooWide.Empty();
    }

private:
    UINT m_codePage;
    std::string m_out;
    CString m_tooWide;
};

// One column of a record: a table column at its width, or a literal text.
struct Item {
    const wchar_t* column; // nullptr: literal
    int width;             // column width, or 0 for a literal
    const wchar_t* literal = nullptr;
};

// A record layout bound to a dataset: column positions looked up once.
class Record {
public:
    Record(CVellDBDataset& ds, const wchar_t* tag, std::vector<Item> items) : m_ds(ds), m_tag(tag), m_items(std::move(items))
    {
        for (const Item& it : m_items)
            m_pos.push_back(it.column ? ds.FindField(it.column) : -1);
    }

    void Write(LineWriter& w)
    {
        w.Text(m_tag);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Item& it = m_items[i];
            if (!it.column) {
                w.Text(it.literal);
                continue;
            }
            int p = m_pos[i];
            bool number = p >= 0 && m_ds.m_pFields[p].m_nType == CVellDBField::FT_LONG;
            m_value.clear();
            m_ds.AppendFormated(p, m_value);
            w.Value(m_value, it.width, number, it.column);
        }
        w.EndLine();
    }

private:
    CVellDBDataset& m_ds;
    const wchar_t* m_tag;
    std::vector<Item> m_items;
    std::vector<int> m_pos;
    std::wstring m_value; // one value at a time, its room kept
};

Item C(const wchar_t* column, int width) { return Item{column, width}; }
Item L(const wchar_t* text) { return Item{nullptr, 0, text}; }

// The leading columns that every piece record shares (columns 3-18).
std::vector<Item> PieceHead(std::vector<Item> rest)
{
    std::vector<Item> items{C(L"Cislo", 6), C(L"Drevina", 2), C(L"Sortiment", 2), C(L"CisSort", 3), C(L"Akost", 3)};
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

Record LogRecord(CVellDBDataset& ds)
{
    return Record(ds, L"2M ",
                  PieceHead({C(L"Druh", 1), C(L"HrSt", 2), L(L" "), C(L"Dlzka", 5), C(L"Priemer", 3), C(L"Odkor", 2),
                             C(L"Kubatura", 5), C(L"Cast", 2), C(L"Poznamka", 21), L(L"        "), C(L"Pocet", 3),
                             C(L"Vyber", 1)}));
}

Record StackRecord(CVellDBDataset& ds)
{
    return Record(ds, L"2O ",
                  PieceHead({L(L" "), C(L"Faktor", 4), C(L"Pm", 6), C(L"Odkor", 2), C(L"Kubatura", 6), C(L"Cast", 2),
                             C(L"Poznamka", 21), L(L"                      1"), C(L"Vyber", 1)}));
}

Record PoleRecord(CVellDBDataset& ds)
{
    return Record(ds, L"2Q ",
                  PieceHead({C(L"Pocet", 3), L(L" "), C(L"Faktor", 4), C(L"Kubatura", 6), C(L"Cast", 2),
                             C(L"Poznamka", 21), C(L"Vyber", 1)}));
}

Record SawnRecord(CVellDBDataset& ds)
{
    return Record(ds, L"2P ",
                  PieceHead({L(L" "), C(L"Faktor", 4), C(L"Dlzka", 4), C(L"Hrubka", 3), C(L"Sirka", 3),
                             C(L"Kubatura", 5), C(L"Cast", 2), C(L"Poznamka", 21), C(L"Pocet", 3), C(L"Vyber", 1)}));
}

CString Riadok(int n) { return CString::Formatted(L"Riadok%d", n); }

// The header records of the current header row; the columns are looked up once.
class HeaderWriter {
public:
    explicit HeaderWriter(CVellDBDataset& h) : m_h(h), m_typ(h.FindField(L"Typ")), m_datum(h.FindField(L"Datum"))
    {
        for (int n = 1; n <= kLines; ++n) {
            m_names[n] = Riadok(n);
            m_lines[n] = h.FindField(m_names[n]);
        }
    }

    void Write(LineWriter& w, const CString& fileName, unsigned long deviceNumber)
    {
        w.Text(L"AD");
        w.Value(fileName.str(), 14, false, L"Riadok28");
        w.Value(CString::Formatted(L"%6lu", deviceNumber).str(), 6, true, L"AD");
        w.Text(L"WDL_CE       V 4.13");
        w.EndLine();

        w.Text(L"0X");
        Column(w, m_typ, L"Typ", 1);
        w.EndLine();

        // DD.MM.YY from the stored DD.MM.YYYY.
        std::wstring d = m_h.LoadFormated(m_datum).str();
        if (d.size() < 10)
            d.append(10 - d.size(), L' ');
        w.Text(L"0A");
        w.Text(std::wstring{d[0], d[1], L'.', d[3], d[4], L'.', d[8], d[9]});
        Line(w, 1);
        w.EndLine();

        const wchar_t* const pairTags[] = {L"0B", L"0C", L"0D", L"0E", L"0F", L"0G", L"0e",
                                           L"0f", L"0g", L"0h", L"0i", L"0j", L"0k"};
        int n = 2;
        for (const wchar_t* tag : pairTags) {
            w.Text(tag);
            Line(w, n);
            Line(w, n + 1);
            w.EndLine();
            n += 2;
        }

        w.Text(L"0l                    ");
        Line(w, 29);
        w.EndLine();

        w.Text(L"0m");
        Line(w, 30);
        Line(w, 31);
        Line(w, 32);
        w.EndLine();

        w.Text(L"0o");
        Column(w, m_typ, L"Typ", 1);
        w.EndLine();
    }

private:
    static constexpr int kLines = 32;

    void Column(LineWriter& w, int column, const wchar_t* name, int width)
    {
        m_value.clear();
        m_h.AppendFormated(column, m_value);
        w.Value(m_value, width, false, name);
    }
    void Line(LineWriter& w, int n) { Column(w, m_lines[n], m_names[n].c_str(), 20); }

    CVellDBDataset& m_h;
    int m_typ, m_datum;
    int m_lines[kLines + 1] = {};
    CString m_names[kLines + 1];
    std::wstring m_value;
};

// Writes a whole file durably through a temporary file: a kill or a failure meanwhile
// never leaves a cut file under the name.
bool WriteFile(const CString& path, const std::string& bytes)
{
    return platform::WriteWholeFile(path, bytes);
}

// ---------------------------------------------------------------- import

struct Span {
    const wchar_t* column;
    int first; // columns of the current layout
    int last;
};

// Piece fields, current layout. The old layout has Cislo in 3-7, every later field one
// column further left, and no Vyber.
const std::vector<Span> kLogSpans = {
    {L"Cislo", 3, 8},     {L"Drevina", 9, 10},  {L"Sortiment", 11, 12}, {L"CisSort", 13, 15},
    {L"Akost", 16, 18},   {L"Druh", 19, 19},    {L"HrSt", 20, 21},      {L"Pocet", 69, 71},
    {L"Dlzka", 23, 27},   {L"Priemer", 28, 30}, {L"Odkor", 31, 32},     {L"Kubatura", 33, 37},
    {L"Cast", 38, 39},    {L"Poznamka", 40, 60}, {L"Vyber", 72, 72}};
const std::vector<Span> kStackSpans = {
    {L"Cislo", 3, 8},   {L"Drevina", 9, 10}, {L"Sortiment", 11, 12}, {L"CisSort", 13, 15},
    {L"Akost", 16, 18}, {L"Faktor", 20, 23}, {L"Pm", 24, 29},        {L"Odkor", 30, 31},
    {L"Kubatura", 32, 37}, {L"Cast", 38, 39}, {L"Poznamka", 40, 60}, {L"Vyber", 61, 61}};
const std::vector<Span> kPoleSpans = {
    {L"Cislo", 3, 8},   {L"Drevina", 9, 10}, {L"Sortiment", 11, 12}, {L"CisSort", 13, 15},
    {L"Akost", 16, 18}, {L"Pocet", 19, 21},  {L"Faktor", 23, 26},    {L"Kubatura", 27, 32},
    {L"Cast", 33, 34},  {L"Poznamka", 35, 55}, {L"Vyber", 56, 56}};
const std::vector<Span> kSawnSpans = {
    {L"Cislo", 3, 8},   {L"Drevina", 9, 10}, {L"Sortiment", 11, 12}, {L"CisSort", 13, 15},
    {L"Akost", 16, 18}, {L"Pocet", 62, 64},  {L"Faktor", 20, 23},    {L"Dlzka", 24, 27},
    {L"Hrubka", 28, 30}, {L"Sirka", 31, 33}, {L"Kubatura", 34, 38},  {L"Cast", 39, 40},
    {L"Poznamka", 41, 61}, {L"Vyber", 65, 65}};

CString Cols(const CString& line, int first, int last) { return line.Mid(first, last - first + 1); }
// The columns as a text: each control character a blank. A number's columns are read as
// they stand, so that a control character ends the number as any other non-digit does.
CString TextCols(const CString& line, int first, int last) { return LineText(Cols(line, first, last).str()); }

// Appends one piece line to its table; FALSE when the row could not be written.
bool ImportPiece(CVellDBDataset& ds, const std::vector<Span>& spans, const CString& line, bool oldLayout, long id,
                 long pieceId)
{
    ds.ClearFields(); // nothing of the previous piece carries over
    ds.Field(L"ID_File")->SetLValue(id);
    ds.Field(L"ID")->SetLValue(pieceId);
    for (const Span& s : spans) {
        int first = s.first, last = s.last;
        if (oldLayout) { // Cislo five wide, the rest one column further left, no Vyber
            if (CString(s.column) == L"Vyber")
                continue;
            if (first > 3)
                --first;
            --last;
        }
        CVellDBField* f = ds.Field(s.column);
        if (f->m_nType == CVellDBField::FT_LONG)
            SetFieldFromText(f, Cols(line, first, last));
        else
            f->SetBstrValue(TextCols(line, first, last));
    }
    ds.Field(L"SortMerg")->SetBstrValue(ds.Field(L"Sortiment")->GetFormatedValue() +
                                        ds.Field(L"CisSort")->GetFormatedValue());
    bool ok = ds.SaveDSNoUpdate() != 0;
    ds.MoveNextDS();
    return ok;
}

void ImportHeaderLine(CVellDBDataset& h, const CString& tag, const CString& line, CString& version)
{
    auto set = [&](const CString& column, int first, int last) { h.Field(column)->SetBstrValue(TextCols(line, first, last)); };

    if (tag == L"AD") {
        version = TextCols(line, 39, 42);
        CString name = version < CString(L"4.10") ? TextCols(line, 2, 11) : TextCols(line, 2, 9);
        int dot = name.Find(L'.');
        if (dot >= 0)
            name = name.Left(dot);
        h.Field(L"Riadok28")->SetBstrValue(name);
        return;
    }
    if (tag == L"0A") {
        h.Field(L"Datum")->SetBstrValue(TextCols(line, 2, 7) + L"20" + TextCols(line, 8, 9));
        set(Riadok(1), 10, 29);
        return;
    }
    const wchar_t* const pairTags[] = {L"0B", L"0C", L"0D", L"0E", L"0F", L"0G", L"0e",
                                       L"0f", L"0g", L"0h", L"0i", L"0j", L"0k"};
    for (int i = 0; i < 13; ++i)
        if (tag == pairTags[i]) {
            set(Riadok(2 + 2 * i), 2, 21);
            set(Riadok(3 + 2 * i), 22, 41);
            return;
        }
    if (tag == L"0l") {
        set(Riadok(29), 22, 41);
    } else if (tag == L"0m") {
        set(Riadok(30), 2, 21);
        set(Riadok(31), 22, 41);
        set(Riadok(32), 42, 61);
    } else if (tag == L"0o") {
        set(L"Typ", 2, 2);
    }
}

enum class Imported { Saved, NotSaved, NotTaken };

// Reads one import file into a new list inside one transaction, with the token of its taken
// file, which is committed only once take() has taken the file. Nothing is kept when a row
// could not be written, the file not be taken or the commit failed.
Imported ImportText(Tables& t, const CString& content, long id, const CString& token, const std::function<bool()>& take)
{
    CVellDBTransaction trans;
    if (!trans.IsActive())
        return Imported::NotSaved;

    CVellDBDataset& h = t.header;
    h.ClearFields();
    h.Field(L"ID_File")->SetLValue(id);
    h.MoveLastDS(); // the header row is appended
    while (!h.Eof())
        h.MoveNextDS();

    for (CVellDBDataset* ds : {&t.logs, &t.stacks, &t.poles, &t.sawn}) {
        ds->Reset(CString::Formatted(L"ID_File = %d", id));
        while (!ds->Eof())
            ds->MoveNextDS();
    }

    CString version;
    long pieceId = 0;
    bool ok = true;
    const std::wstring& all = content.str();
    size_t pos = 0;
    while (ok && pos < all.size()) {
        size_t nl = all.find(L'\n', pos);
        size_t end = nl == std::wstring::npos ? all.size() : nl;
        std::wstring_view text(all.data() + pos, end - pos);
        pos = nl == std::wstring::npos ? all.size() : nl + 1;
        if (!text.empty() && text.back() == L'\r')
            text.remove_suffix(1);
        // As a C string: a zero character ends the line (the rest reads as blanks).
        std::wstring raw(text.substr(0, text.find(L'\0')));
        if (raw.size() > 199)
            raw.resize(199);
        raw.append(200 - raw.size(), L' ');
        CString line(std::move(raw));
        CString tag = line.Left(2);

        bool oldLayout = version < CString(L"1.19");
        if (tag == L"2M" || tag == L"2N")
            ok = ImportPiece(t.logs, kLogSpans, line, oldLayout, id, pieceId++);
        else if (tag == L"2O")
            ok = ImportPiece(t.stacks, kStackSpans, line, oldLayout, id, pieceId++);
        else if (tag == L"2Q")
            ok = ImportPiece(t.poles, kPoleSpans, line, oldLayout, id, pieceId++);
        else if (tag == L"2P")
            ok = ImportPiece(t.sawn, kSawnSpans, line, oldLayout, id, pieceId++);
        else
            ImportHeaderLine(h, tag, line, version);
    }
    if (ok)
        ok = h.SaveDS() != 0;
    if (ok) // a table missing (a database from before it) is made in the transaction
        ok = t.imports.ExecSQL(L"INSERT INTO WDL_Import (Kluc) VALUES ('" + token + L"')") != 0;
    if (!ok) {
        trans.Rollback();
        return Imported::NotSaved;
    }
    if (!take()) {
        trans.Rollback();
        return Imported::NotTaken;
    }
    return trans.Commit() ? Imported::Saved : Imported::NotSaved;
}

// Renames an import file to its taken name; lasting (the folder synced) before it returns.
bool TakeFile(const CString& path, const CString& taken)
{
    return MoveFile(path, taken) && platform::SyncParentFolder(platform::HostPath(taken));
}

// A random token for a taken file: kTokenDigits hex digits.
CString NewToken()
{
    std::random_device random;
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) ^ random();
    return CString::Formatted(L"%016llx", bits);
}

// The name under which an import file is taken: its name (fitted) with the mark and token.
CString TakenName(const CString& name, const CString& token)
{
    const CString tail = kTakenMark + token;
    return platform::FitFileName(name, platform::HostFileName(tail).size()) + tail;
}

// The tokens in WDL_Import; nothing when the database could not be read.
std::optional<std::set<CString>> CommittedTokens()
{
    CImportDataset imports;
    imports.Reset(CString()); // a missing table is made: no import was committed with it
    std::set<CString> tokens;
    const int kluc = imports.FindField(L"Kluc");
    for (; !imports.ReadFailed() && !imports.Eof(); imports.MoveNextDS())
        tokens.insert(CString(imports.Load(kluc).bstrVal));
    if (imports.ReadFailed())
        return std::nullopt;
    return tokens;
}

// A taken import file (name in the import folder): deleted when its token is in the
// database (the import was committed), then the token; else given its name again, or a
// free name beside it when a new file has that name, for the next import to read it
// anew. False when it stays taken: the database could not tell, or no name was free.
bool SettleTaken(const CString& name, const std::optional<std::set<CString>>& committed)
{
    const size_t mark = name.str().rfind(kTakenMark);
    if (mark == std::wstring::npos || mark == 0)
        return true; // not a name this program gives
    const CString original = name.Left(int(mark)), token = name.Mid(int(mark + std::wcslen(kTakenMark)));
    const CString path = kImportFolder + name;
    if (token.GetLength() == kTokenDigits && token.SpanIncluding(L"0123456789abcdef").GetLength() == kTokenDigits) {
        if (!committed)
            return false;
        if (committed->count(token)) {
            // Should either fail, the next settling does it; the token goes only after its file.
            if (DeleteFile(path))
                CImportDataset().ExecSQL(L"DELETE FROM WDL_Import WHERE Kluc = '" + token + L"'");
            return true;
        }
    } else if (!token.IsEmpty() && token.GetLength() <= 9 &&
               token.SpanIncluding(L"0123456789").GetLength() == token.GetLength()) {
        // Taken by an earlier version, which named the file after the number its list was
        // to get: that list's presence is all that tells.
        CVellDBOwnDataset h(theHlavicka);
        h.Reset(L"ID_File = " + token);
        if (h.ReadFailed())
            return false;
        if (!h.Eof()) {
            DeleteFile(path); // should that fail, the next settling deletes it
            return true;
        }
    } else {
        return true;
    }
    for (int n = 0; n < 100; ++n) {
        const CString free = platform::FitFileName((n ? CString::Formatted(L"%d-", n) : CString()) + original, 0);
        if (MoveFile(path, kImportFolder + free))
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return false;
}

// Removes the tokens that no taken file carries any more: a kill came after a file's
// removal and before its token's. The table is only read (a missing one holds none); so
// long as the import folder was read whole, a token left means no file of it is there.
void ForgetSpentTokens(const std::vector<CString>& taken)
{
    std::set<CString> carried;
    for (const CString& name : taken)
        if (const size_t mark = name.str().rfind(kTakenMark); mark != std::wstring::npos)
            carried.insert(name.Mid(int(mark + std::wcslen(kTakenMark))));
    std::vector<CString> spent;
    {
        CVORecordset rs(g_Connection);
        if (!rs.Open(L"SELECT Kluc FROM WDL_Import"))
            return;
        for (; !rs.ReadFailed() && !rs.IsEOF(); rs.MoveNext()) {
            const VARIANT v = rs.GetFieldValue(0);
            const CString token = v.vt == VT_BSTR ? CString(v.bstrVal) : CString();
            if (!carried.count(token))
                spent.push_back(token);
        }
        if (rs.ReadFailed())
            return;
    }
    for (CString token : spent) {
        token.Replace(L"'", L"''");
        CImportDataset().ExecSQL(L"DELETE FROM WDL_Import WHERE Kluc = '" + token + L"'");
    }
}

// The whole import file, or false when it is no plain file of the import folder (a
// link, a FIFO, a name that would be read as a path), is too large, or cannot be read.
bool ReadImportFile(const CString& name, std::string& bytes)
{
    if (name.Find(L'\\') >= 0 || name.Find(L'/') >= 0)
        return false;
    return platform::ReadOutsideFile(kImportFolder + name, kMaxImportFileBytes, bytes) == platform::ReadResult::Ok;
}

} // namespace

CString DatFileName(const CString& listName)
{
    CString name = listName;
    name.TrimRight(L' ');
    return platform::SafeFileName(name) + L".DAT";
}

// The export could not read the lists or clear the old files: nothing is written and
// no list is marked.
ExportResult ExportFailed(ExportResult result, long currentFileId, const DatFileUi& ui, const CString& line1)
{
    g_exported.clear();
    Wait(ui, false);
    Status(ui, CString());
    Say(ui, line1, L"Zoznamy neboli prenesené!", CString());
    result.failed = true;
    result.currentFileId = currentFileId;
    return result;
}

namespace {

// What marking lists found: the names of lists whose row could not be saved, and whether
// the header table could not be read.
struct Marks {
    std::vector<CString> unmarked;
    bool readFailed = false;
    bool Clean() const { return unmarked.empty() && !readFailed; }
};

// Marks the lists transferred, within the caller's transaction.
Marks MarkRows(const std::set<long>& lists)
{
    Marks m;
    CVellDBOwnDataset h(theHlavicka);
    const int prenos = h.FindField(L"Prenos"), idFile = h.FindField(L"ID_File"), nameCol = h.FindField(L"Riadok28");
    for (h.Reset(CString()); !h.Eof() && !h.ReadFailed(); h.MoveNextDS()) {
        if (h.Load(prenos).lVal != PRENOS_MARKED || !lists.count(h.Load(idFile).lVal))
            continue;
        h.Read();
        h.Field(L"Prenos")->SetLValue(PRENOS_DONE);
        if (!h.SaveDS()) {
            CString name = h.Load(nameCol).bstrVal;
            name.TrimRight(L' ');
            m.unmarked.push_back(name);
        }
    }
    m.readFailed = h.ReadFailed() != 0;
    return m;
}

// Says what could not be marked; true when every list was.
bool SayMarks(const Marks& m, bool committed, const DatFileUi& ui)
{
    for (const CString& name : m.unmarked)
        Say(ui, L"Zoznam " + name, L"sa nedá označiť", L"ako prenesený!");
    if (m.readFailed)
        Say(ui, L"Databáza sa nedá prečítať!", L"Zoznamy neboli označené", L"ako prenesené!");
    else if (!committed) // the marks could not be written
        Say(ui, L"Chyba pri ukladaní dát", L"Zoznamy neboli označené", L"ako prenesené!");
    return m.Clean() && committed;
}

// False (and said) when a list could not be marked: it stays marked and travels again.
bool MarkLists(const std::set<long>& lists, const DatFileUi& ui)
{
    // All marks of one export in one transaction (one durable commit); the boxes come after it.
    Marks m;
    bool committed = false;
    {
        CVellDBTransaction tx;
        // Without the transaction each mark is saved on its own, and what MarkRows says of
        // each list is all there is to say.
        const bool together = tx.IsActive() != FALSE;
        m = MarkRows(lists);
        committed = !together || tx.Commit();
    }
    return SayMarks(m, committed, ui);
}

// The export; with mark, the lists whose files were written are marked transferred too,
// as MarkTransferred marks them after it.
//
// The lists are written as they are read: one forward pass over each piece table for all
// marked lists in ID_File order (the four passes side by side, each list taking its rows
// from each in turn), each file's bytes handed to the file layer in chunks. No list is
// held whole, so the memory of an export does not grow with its pieces.
ExportResult Export(long currentFileId, const DatFileUi& ui, bool mark)
{
    ExportResult result;
    const long currentBefore = currentFileId;
    Status(ui, L"Pripravujem prenos...");
    Wait(ui, true);
    g_exported.clear();

    // The header records of every marked list, in ID_File order.
    struct Pending {
        long id;
        CString listName, fileName;
        LineWriter lines;
    };
    std::vector<Pending> lists;
    const UINT codePage = platform::CodePage();
    const unsigned long deviceNumber = GetDeviceNumber();
    Tables t;
    CVellDBDataset& h = t.header;
    const int prenos = h.FindField(L"Prenos"), idFile = h.FindField(L"ID_File"), nameCol = h.FindField(L"Riadok28");
    HeaderWriter header(h);
    for (h.ResetForward(CString()); !h.Eof(); h.MoveNextDS()) {
        if (h.ReadFailed())
            break;
        if (h.Load(prenos).lVal != PRENOS_MARKED)
            continue;
        Pending p{h.Load(idFile).lVal, h.Load(nameCol).bstrVal, CString(), LineWriter(codePage)};
        p.listName.TrimRight(L' ');
        p.fileName = DatFileName(p.listName);
        header.Write(p.lines, p.fileName, deviceNumber);
        lists.push_back(std::move(p));
    }
    if (h.ReadFailed())
        return ExportFailed(result, currentBefore, ui, L"Databáza sa nedá prečítať!");

    // The files of the last export go first; one that stays would travel as if new. They
    // are set aside at once (so are the temporary files of an export killed on its way),
    // on a thread of their own while the piece tables are opened, and their space is used
    // for the new files (see below).
    // A FIFO or device of such a name is left alone (never opened, which could wait for
    // ever); as the transfers send only regular files, the export goes on.
    platform::SetAsideFiles old;
    bool cleared = false;
    CString notCleared;
    std::vector<CString> leftAlone;
    auto clear = [&] { cleared = old.AddMatching(L"\\*.dat", &notCleared, &leftAlone); };
    std::jthread clearing;
    try {
        clearing = std::jthread(clear);
    } catch (const std::system_error&) { // no thread: cleared here
        clear();
    }

    // The pieces of all marked lists, each table in ID_File and ID order.
    std::pair<CVellDBDataset*, Record> kinds[] = {{&t.logs, LogRecord(t.logs)},
                                                  {&t.stacks, StackRecord(t.stacks)},
                                                  {&t.poles, PoleRecord(t.poles)},
                                                  {&t.sawn, SawnRecord(t.sawn)}};
    int owners[4];
    bool piecesRead = true;
    if (!lists.empty()) {
        CString filter = L"ID_File IN (";
        for (size_t i = 0; i < lists.size(); ++i)
            filter.AppendFormat(i ? L", %d" : L"%d", lists[i].id);
        filter += L")";
        for (size_t k = 0; k < 4; ++k) {
            CVellDBDataset& ds = *kinds[k].first;
            owners[k] = ds.FindField(L"ID_File");
            ds.ResetForward(filter, L"ID_File, ID");
            piecesRead = piecesRead && !ds.ReadFailed();
        }
    }
    if (clearing.joinable())
        clearing.join();
    // Before any box: a pass left open would be read in whole by the next write.
    auto closePieces = [&] {
        for (auto& kind : kinds)
            kind.first->Close();
    };
    auto sayLeftAlone = [&] {
        for (const CString& name : leftAlone)
            Say(ui, L"Súbor " + name, L"sa nedá vymazať!", CString());
    };
    if (!piecesRead) { // nothing is written: the old files take their names again
        closePieces();
        old.PutBack();
        sayLeftAlone();
        return ExportFailed(result, currentBefore, ui, L"Databáza sa nedá prečítať!");
    }
    if (!cleared) {
        closePieces();
        sayLeftAlone();
        return ExportFailed(result, currentBefore, ui, L"Súbor " + notCleared + L" sa nedá vymazať!");
    }

    // Each file is written into the space of an old file or a new temporary file as its
    // rows are read, and once whole it is synced and takes its name on a thread of its own
    // while the next is written (WholeFilesWriter); each is complete and durable under its
    // name before its list can be marked. The old files left over are deleted. The marker
    // comes last. A list is left out when another list of this export has taken its file
    // name, or when a value is too wide for its column; that is said once all are read.
    constexpr size_t kChunk = 64 * 1024;
    platform::WholeFilesWriter writer(&old);
    std::set<CString> taken; // file names written, folded as the file layer matches names
    std::vector<const Pending*> toWrite;
    std::vector<std::array<CString, 3>> leftOut;
    LineWriter body(codePage);
    for (Pending& p : lists) {
        currentFileId = p.id;
        const CString folded = platform::FoldFileName(p.fileName);
        CString tooWide = p.lines.TooWide();
        bool writing = !taken.count(folded) && tooWide.IsEmpty();
        if (writing) {
            writer.Begin(L"\\" + p.fileName);
            writer.Write(p.lines.Bytes());
        }
        body.Reset();
        for (size_t k = 0; k < 4; ++k) {
            auto& [ds, record] = kinds[k];
            for (; !ds->Eof(); ds->MoveNextDS()) {
                const long owner = ds->Load(owners[k]).lVal;
                if (owner > p.id)
                    break; // the next list's
                if (owner < p.id || !writing)
                    continue;
                record.Write(body);
                if (!body.TooWide().IsEmpty()) { // the list stays back: nothing of its file is kept
                    tooWide = body.TooWide();
                    writer.Drop();
                    writing = false;
                } else if (body.Bytes().size() >= kChunk) {
                    writer.Write(body.Bytes());
                    body.Reset();
                }
            }
            if (ds->ReadFailed()) { // the rest of the rows are not there: no file is cut short
                closePieces();
                writer.Drop();
                writer.Finish();
                sayLeftAlone();
                return ExportFailed(result, currentBefore, ui, L"Databáza sa nedá prečítať!");
            }
        }
        if (taken.count(folded)) {
            leftOut.push_back({L"Zoznam " + p.listName, L"má rovnaký názov ako iný", L"a nebol prenesený!"});
            result.skipped.push_back(p.id);
            continue;
        }
        if (!tooWide.IsEmpty()) {
            leftOut.push_back({L"Zoznam " + p.listName, L"príliš veľká hodnota: " + tooWide, L"Zoznam nebol prenesený!"});
            result.skipped.push_back(p.id);
            continue;
        }
        writer.Write(body.Bytes());
        writer.End();
        p.lines = LineWriter(codePage); // its header is written
        taken.insert(folded);
        toWrite.push_back(&p);
    }
    body = LineWriter(codePage);
    sayLeftAlone();
    for (const auto& [a, b, c] : leftOut)
        Say(ui, a, b, c);

    // With the marks: the rows are marked while the last files are synced, in one
    // transaction that is committed only when every file is durable under its name and the
    // marker is written. Anything amiss, and it is rolled back (before any box) and the
    // lists are marked afterwards as MarkTransferred marks them.
    std::optional<CVellDBTransaction> tx;
    Marks marks;
    if (mark && !toWrite.empty()) {
        std::set<long> ids;
        for (const Pending* p : toWrite)
            ids.insert(p->id);
        tx.emplace();
        // Marks saved on their own would stand before the files do: without the
        // transaction the lists are marked after the files, as MarkTransferred does.
        if (tx->IsActive())
            marks = MarkRows(ids);
        else
            tx.reset();
    }
    const std::vector<bool> written = writer.Finish();
    auto dropMarks = [&] {
        if (tx)
            tx->Rollback();
        tx.reset();
    };
    if (std::find(written.begin(), written.end(), false) != written.end())
        dropMarks();
    for (size_t i = 0; i < toWrite.size(); ++i) {
        if (!written[i]) {
            Box(ui, L"Could not create the file!");
            result.skipped.push_back(toWrite[i]->id);
            continue;
        }
        g_exported.insert(toWrite[i]->id);
        result.written.push_back(toWrite[i]->id);
        result.files.push_back(L"\\" + toWrite[i]->fileName);
    }

    result.markerWritten = WriteFile(kMarker, std::string());
    if (!result.markerWritten) {
        dropMarks();
        Box(ui, L"Datei kann nicht erzeugt werden!");
    }
    bool marked = false, committed = false;
    if (tx && marks.Clean()) {
        committed = tx->Commit();
        marked = true;
    }
    dropMarks();

    Wait(ui, false);
    Status(ui, CString());
    result.currentFileId = currentFileId;
    if (mark) {
        if (marked)
            SayMarks(marks, committed, ui);
        else
            MarkLists(g_exported, ui);
        g_exported.clear();
    }
    return result;
}

} // namespace

ExportResult ExportDatFiles(long currentFileId, const DatFileUi& ui)
{
    ExportResult r = Export(currentFileId, ui, false);
    platform::GiveBackFreedMemory(); // what the reading and writing took
    return r;
}

ExportResult ExportAndMarkTransferred(long currentFileId, const DatFileUi& ui)
{
    ExportResult r = Export(currentFileId, ui, true);
    platform::GiveBackFreedMemory();
    if (r.failed) // as the marks after a failed export go (nothing to mark, a fault said)
        MarkTransferred(ui);
    return r;
}

bool MarkTransferred(const DatFileUi& ui)
{
    bool ok = MarkLists(g_exported, ui);
    g_exported.clear();
    return ok;
}

bool MarkTransferred(const std::vector<long>& lists, const DatFileUi& ui)
{
    bool ok = MarkLists(std::set<long>(lists.begin(), lists.end()), ui);
    g_exported.clear();
    return ok;
}

bool FinishImports()
{
    bool folderRead = false;
    const std::vector<CString> taken = FindFiles(L"\\WDL_CE\\Import\\*.wdlimport-*", &folderRead);
    if (!folderRead)
        return true; // nothing is known of its files: nothing is settled
    bool settled = true;
    if (!taken.empty()) {
        const std::optional<std::set<CString>> committed = CommittedTokens();
        for (const CString& name : taken)
            settled = SettleTaken(name, committed) && settled;
    }
    ForgetSpentTokens(taken);
    return settled;
}

ImportResult ImportDatFiles(long currentFileId, const DatFileUi& ui)
{
    ImportResult result;
    Wait(ui, true);
    // What a kill left is imported now, or deleted; a file that stays taken waits for a
    // later import, while the others are imported (its token alone decides its fate).
    FinishImports();
    Tables t;
    for (const CString& name : FindFiles(L"\\WDL_CE\\Import\\*.dat")) {
        CString path = kImportFolder + name;
        std::string bytes;
        if (!ReadImportFile(name, bytes)) {
            Say(ui, L"Súbor " + name, L"sa nedá prečítať!", CString());
            result.kept.push_back(path);
            continue;
        }
        // A file that could not be removed after its list is saved would be read in again
        // by every later import, as one more list: it is left as it is, and makes none.
        if (!platform::CanRemoveFile(path)) {
            Say(ui, L"Súbor " + name, L"sa nedá vymazať!", CString());
            result.kept.push_back(path);
            continue;
        }

        // The new list follows the last one; an empty header table starts at 1
        // (0 is the stock list).
        long id = 1;
        t.header.Reset(CString());
        if (t.header.MoveLastDS() && !t.header.Eof())
            id = t.header.Load(t.header.FindField(L"ID_File")).lVal + 1;

        // The file is taken (renamed aside) just before its list commits, deleted after.
        const CString token = NewToken();
        const CString takenName = TakenName(name, token);
        const CString taken = kImportFolder + takenName;
        // Without the last number the new list could take an existing list's number.
        const Imported imported = t.header.ReadFailed()
            ? Imported::NotSaved
            : ImportText(t, platform::FromCodePage(bytes), id, token, [&] { return TakeFile(path, taken); });
        if (imported != Imported::Saved) {
            if (platform::FileExists(taken)) // taken, but the commit failed
                SettleTaken(takenName, CommittedTokens());
            Say(ui, L"Súbor " + name, imported == Imported::NotTaken ? L"sa nedá vymazať!" : L"sa nedá uložiť!", CString());
            result.kept.push_back(path);
            continue;
        }
        currentFileId = id;
        result.created.push_back(id);
        // Should either fail, the next settling does it; the token goes only after its file.
        if (DeleteFile(taken))
            t.imports.ExecSQL(L"DELETE FROM WDL_Import WHERE Kluc = '" + token + L"'");
    }
    Wait(ui, false);
    result.currentFileId = currentFileId;
    return result;
}

CString LineText(std::wstring_view line)
{
    std::wstring text(line.substr(0, line.find(L'\0')));
    std::replace_if(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }, L' ');
    return CString(std::move(text));
}

void SetFieldFromText(CVellDBField* field, const CString& text)
{
    field->SetLValue(field->ValueFromText(text));
}

unsigned long DeviceNumberFromSerial(const CString& serial)
{
    CString s = serial;
    s.Trim();
    if (s.IsEmpty())
        return 0;
    if (s.SpanIncluding(L"0123456789").GetLength() == s.GetLength())
        return std::stoul(s.Right(6).ToUtf8());
    uint32_t hash = 2166136261u;
    for (unsigned char c : s.ToUtf8()) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash % 1000000u;
}

unsigned long GetDeviceNumber()
{
    return DeviceNumberFromSerial(platform::DeviceSerialNumber());
}

} // namespace DatFile
