// The control break of the grouped summaries over the list's pieces in the database:
// levels, the rule that leaves out a subtotal, species gaps, placeholders, the total.
#include "ReportTest.h"

#include "SummaryBreak.h"

namespace {

using Lines = std::vector<std::string>;

// Records the rows as "<tag> <pieces> <keys joined by |> <volume>[ <stacked>]": tag D for
// a detail group, S<level> for a subtotal, T for the total; "H" heading, "-" species gap.
class Recorder : public CSummarySink {
public:
    // Rows and gaps in the order RunSummary reports them, so comparing the vector checks the
    // sequence as well as the contents.
    Lines lines;
    void Heading() override { lines.push_back("H"); }
    void Row(const SummaryRow& r) override { lines.push_back(Line(r)); }
    void SpeciesGap() override { lines.push_back("-"); }
    void Total(const SummaryRow& r) override { lines.push_back(Line(r)); }

private:
    static std::string Line(const SummaryRow& r)
    {
        // The total is asked for first, so a row that answered yes to both questions would be
        // tagged T. The level is the number of leading keys that keep their value: S1 keeps the
        // species only, S4 everything but the last of five keys.
        std::string tag = r.IsTotal() ? "T" : r.IsSubtotal() ? "S" + std::to_string(r.level) : "D";
        std::string s = tag + " " + std::to_string(r.pieces) + " ";
        // The bar goes before every key but the first, so blank keys still show their number: a
        // total over five keys reads "||||", over the four of stacked wood "|||".
        for (int k = 0; k < r.keyCount; ++k)
            s += (k ? "|" : "") + r.keys[k].ToUtf8();
        s += " " + std::to_string(r.volume);
        // A zero measure is left out, so the rows of logs and sawn timber end with the volume.
        if (r.stacked)
            s += " " + std::to_string(r.stacked);
        return s;
    }
};

// One run of the summary: the pieces go into list 1 of type typ (" " a receipt, "V" an issue). An
// empty expected means that RunSummary returns FALSE and reports nothing, not even the heading.
struct BreakCase {
    const char* name;
    PieceKind kind;
    const char* typ;
    std::vector<Piece> pieces;
    SummaryOptions options;
    Lines expected;
};

// The default options replace a summed-up key with four dots, whatever the width of the key.
SummaryOptions Wide() { return {}; }
SummaryOptions Narrow()
{
    SummaryOptions o;
    // With 0 the dots follow the key's width: the species subtotal reads SM|..|...|...|.. instead
    // of four dots each.
    o.placeholderDots = 0;
    return o;
}
// Keys are species and quality only. Widths merge: the DB pieces of 100 and 150 become one row of
// 2 + 1 = 3 pieces and 300 + 200 = 500.
SummaryOptions ScreenSawn()
{
    SummaryOptions o;
    o.speciesQualityOnly = true;
    return o;
}

// A vyber of 1 marks the piece as dispatched. The idFile keeps its default, which has to be 1, the
// list that the test adds and sums up.
Piece Log(const char* dr, const char* so, long cis, const char* ak, const char* hs, long pocet, long kub, long vyber = 0)
{
    Piece p;
    p.drevina = dr;
    p.sortiment = so;
    p.cisSort = cis;
    p.akost = ak;
    p.hrSt = hs;
    p.pocet = pocet;
    p.kubatura = kub;
    p.vyber = vyber;
    return p;
}

// The assortment number 0 and the empty diameter class leave only species, assortment and quality
// to tell stacks apart. The pm value comes back as the number after the volume.
Piece Stack(const char* dr, const char* ak, long pocet, long pm, long kub)
{
    Piece p = Log(dr, "PV", 0, ak, "", pocet, kub);
    p.pm = pm;
    return p;
}

Piece Sawn(const char* dr, const char* ak, long sirka, long pocet, long kub)
{
    Piece p = Log(dr, "R1", 0, ak, "", pocet, kub);
    p.sirka = sirka;
    return p;
}

// Rows come sorted by their keys, so BK precedes SM although it was added later. The quality
// subtotal of the five-key and four-key summaries appears even under a single detail; a coarser
// one appears only if it joins at least two groups of the next level. That is decided by groups,
// not by piece counts: with V1 counting 0 and V2 counting 3, the species subtotal of 3 equals the
// one before it and is still expected.
const BreakCase kCases[] = {
    {"one row: its detail, the quality subtotal, no coarser one, the total", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 12, "3A", "2a", 1, 41)},
     Wide(),
     {"H", "D 1 SM|V1| 12|3A |2a 41", "S4 1 SM|V1| 12|3A |.... 41", "T 1 |||| 41"}},
    {"two diameter classes: two details, one quality subtotal", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 12, "3A", "2a", 1, 41), Log("SM", "V1", 12, "3A", "3b", 2, 90)},
     Wide(),
     {"H", "D 1 SM|V1| 12|3A |2a 41", "D 2 SM|V1| 12|3A |3b 90", "S4 3 SM|V1| 12|3A |.... 131",
      "T 3 |||| 131"}},
    {"two species: a gap between them, none after the last", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 0, "3A", "2a", 1, 41), Log("BK", "V1", 0, "3A", "2a", 1, 50)},
     Wide(),
     {"H", "D 1 BK|V1|   |3A |2a 50", "S4 1 BK|V1|   |3A |.... 50", "-", "D 1 SM|V1|   |3A |2a 41",
      "S4 1 SM|V1|   |3A |.... 41", "T 2 |||| 91"}},
    {"zero assortment numbers are blank and group together", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 0, "3A", "2a", 1, 41), Log("SM", "V1", 0, "3A", "2a", 1, 40)},
     Wide(),
     {"H", "D 2 SM|V1|   |3A |2a 81", "S4 2 SM|V1|   |3A |.... 81", "T 2 |||| 81"}},
    {"an issue list reports its dispatched pieces only", PieceKind::Vyrezy, "V",
     {Log("SM", "V1", 0, "3A", "2a", 1, 41, 0), Log("SM", "V1", 0, "3A", "2a", 1, 40, 1)},
     Wide(),
     {"H", "D 1 SM|V1|   |3A |2a 40", "S4 1 SM|V1|   |3A |.... 40", "T 1 |||| 40"}},
    {"a receipt list ignores dispatched pieces", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 0, "3A", "2a", 1, 40, 1)},
     Wide(),
     {}},
    {"a group of two assortments of which one counts 0 pieces keeps its species subtotal", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 0, "3A", "2a", 0, 10), Log("SM", "V2", 0, "3A", "2a", 3, 50)},
     Wide(),
     {"H", "D 0 SM|V1|   |3A |2a 10", "S4 0 SM|V1|   |3A |.... 10", "D 3 SM|V2|   |3A |2a 50",
      "S4 3 SM|V2|   |3A |.... 50", "S1 3 SM|....|....|....|.... 60", "T 3 |||| 60"}},
    {"two qualities of one assortment: the assortment number subtotal, no coarser", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 5, "3A", "2a", 1, 10), Log("SM", "V1", 5, "3B", "2a", 1, 20)},
     Wide(),
     {"H", "D 1 SM|V1|  5|3A |2a 10", "S4 1 SM|V1|  5|3A |.... 10", "D 1 SM|V1|  5|3B |2a 20",
      "S4 1 SM|V1|  5|3B |.... 20", "S3 2 SM|V1|  5|....|.... 30", "T 2 |||| 30"}},
    {"narrow placeholders have the width of their key", PieceKind::Vyrezy, " ",
     {Log("SM", "V1", 5, "3A", "2a", 1, 10), Log("SM", "V2", 5, "3B", "2a", 1, 20)},
     Narrow(),
     {"H", "D 1 SM|V1|  5|3A |2a 10", "S4 1 SM|V1|  5|3A |.. 10", "D 1 SM|V2|  5|3B |2a 20",
      "S4 1 SM|V2|  5|3B |.. 20", "S1 2 SM|..|...|...|.. 30", "T 2 |||| 30"}},
    {"stacked wood sums Pocet and Pm", PieceKind::Rovnacka, " ",
     {Stack("BK", "A", 3, 120, 80), Stack("BK", "A", 5, 200, 130)},
     Wide(),
     {"H", "D 8 BK|PV|   |A   210 320", "S3 8 BK|PV|   |.... 210 320", "T 8 ||| 210 320"}},
    {"stacked wood in the narrow summary sums Pocet too", PieceKind::Rovnacka, " ",
     {Stack("BK", "A", 3, 120, 80), Stack("BK", "A", 5, 200, 130)},
     Narrow(),
     {"H", "D 8 BK|PV|   |A   210 320", "S3 8 BK|PV|   |... 210 320", "T 8 ||| 210 320"}},
    {"sawn timber on screen: species and quality; one quality leaves out the species", PieceKind::Rezivo, " ",
     {Sawn("DB", "I", 100, 2, 300), Sawn("DB", "I", 150, 1, 200), Sawn("SM", "I", 100, 1, 50),
      Sawn("SM", "II", 100, 1, 60)},
     ScreenSawn(),
     {"H", "D 3 DB|I   500", "-", "D 1 SM|I   50", "D 1 SM|II  60", "S1 2 SM|.... 110", "T 5 | 610"}},
};

// GoogleTest finds this overload through the namespace of BreakCase; without it a failing case
// would be printed as raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class SummaryBreak : public ReportApp, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(SummaryBreak, Rows)
{
    const BreakCase& c = GetParam();
    Start();
    AddList(1, c.typ, "ZOZNAM");
    for (const Piece& p : c.pieces) {
        // The same kind is passed to RunSummary below, so the pieces must go in through the
        // matching function or the summary would not find them.
        switch (c.kind) {
        case PieceKind::Vyrezy: AddLog(p); break;
        case PieceKind::Rovnacka: AddStack(p); break;
        case PieceKind::Tyce: AddPole(p); break;
        case PieceKind::Rezivo: AddSawn(p); break;
        }
    }
    Recorder rec;
    // Mode 0 counts the pieces with vyber 0, mode 1 those with vyber 1. Of the two logs in the
    // issue case only the one of volume 40 is left.
    const int listMode = std::string(c.typ) == " " ? 0 : 1;
    EXPECT_EQ(RunSummary(c.kind, 1, listMode, c.options, rec), c.expected.empty() ? FALSE : TRUE);
    EXPECT_EQ(rec.lines, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryBreak, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BreakCase>& info) {
                             // The descriptions hold blanks and punctuation, which GoogleTest does
                             // not allow in test names, so the index serves. A case inserted in
                             // the middle renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

} // namespace
