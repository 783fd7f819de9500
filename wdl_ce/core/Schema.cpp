/*
 * Describes the database tables as arrays of CVellDBField and ties each array to a dataset class.
 * A constructor gives its dataset the table name, the array and the column count; the screens then
 * reach a column by name through Field or by position through m_pFields. The column objects also
 * hold the values of the current row, so whoever uses theHlavicka, for example, works on the same
 * single row. The arrays stand above the dataset objects and are therefore constructed before
 * them. EnsureIndexes is a separate step that runs SQL on tables that must exist by then.
 */
#include "Schema.h"

// Columns in stored order: (name, FT_BSTR, length, flags) or
// (name, FT_LONG, digits, decimals, flags).
namespace {
using FT = CVellDBField;
}

// The list headers, one row per list. Riadok30 to Riadok32 stand at the end, behind Typ, so a
// column's position cannot be worked out from the number in its name; look it up with Field. The
// new list screen keeps the list's name in Riadok28 and the creation time in Riadok29. An added
// column needs a higher bound in the brackets, as more entries than the bound do not compile.
CVellDBField HlavickaFields[48] = {
    CVellDBField(L"ID_File", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"Nazov", FT::FT_BSTR, 8, 0),
    CVellDBField(L"Datum", FT::FT_BSTR, 10, 0),
    CVellDBField(L"Prenos", FT::FT_LONG, 1, 0, 0),
    CVellDBField(L"Riadok1", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok2", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok3", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok4", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok5", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok6", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok7", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok8", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok9", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok10", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok11", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok12", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok13", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok14", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok15", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok16", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok17", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok18", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok19", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok20", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok21", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok22", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok23", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok24", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok25", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok26", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok27", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok28", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok29", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Text1", FT::FT_BSTR, 25, 0),
    CVellDBField(L"Text2", FT::FT_BSTR, 25, 0),
    CVellDBField(L"Text3", FT::FT_BSTR, 25, 0),
    CVellDBField(L"Text4", FT::FT_BSTR, 25, 0),
    CVellDBField(L"M3", FT::FT_LONG, 5, 2, 0),
    CVellDBField(L"Vzdialenost", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Odvoz", FT::FT_LONG, 4, 2, 0),
    CVellDBField(L"Nakladanie", FT::FT_LONG, 4, 2, 0),
    CVellDBField(L"Vykladanie", FT::FT_LONG, 4, 2, 0),
    CVellDBField(L"Pristavne", FT::FT_LONG, 4, 2, 0),
    CVellDBField(L"Dopravne", FT::FT_LONG, 6, 2, 0),
    CVellDBField(L"Typ", FT::FT_BSTR, 1, 0),
    CVellDBField(L"Riadok30", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok31", FT::FT_BSTR, 20, 0),
    CVellDBField(L"Riadok32", FT::FT_BSTR, 20, 0),
};

// The first of four piece tables. ID_File holds the number of the list a piece belongs to. Copying
// a model takes the ID over unchanged, so the same ID can occur in several lists and only ID_File
// and ID together point to one piece. The first seven columns, ID to Akost, are the same in all
// four tables, and so are the last three, Cena to Vyber; between them names, order and sizes
// differ.
CVellDBField VyrezyFields[21] = {
    CVellDBField(L"ID", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"ID_File", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Cislo", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Drevina", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Sortiment", FT::FT_BSTR, 2, 0),
    CVellDBField(L"CisSort", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Akost", FT::FT_BSTR, 3, 0),
    CVellDBField(L"Druh", FT::FT_BSTR, 1, 0),
    CVellDBField(L"HrSt", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Dlzka", FT::FT_LONG, 2, 2, 0),
    CVellDBField(L"Priemer", FT::FT_LONG, 4, 0, 0),
    CVellDBField(L"Kubatura", FT::FT_LONG, 2, 2, 0),
    CVellDBField(L"Odkor", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Cast", FT::FT_LONG, 2, 0, 0),
    CVellDBField(L"Zrazka", FT::FT_LONG, 2, 4, 0),
    CVellDBField(L"Pocet", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Znak", FT::FT_BSTR, 1, 0),
    CVellDBField(L"Poznamka", FT::FT_BSTR, 21, 0),
    CVellDBField(L"Cena", FT::FT_LONG, 5, 2, 0),
    CVellDBField(L"SortMerg", FT::FT_BSTR, 5, 0),
    CVellDBField(L"Vyber", FT::FT_LONG, 1, 0, 0),
};

// Faktor, Sirka and Vyska have one digit and two decimals, so the digit count cannot include the
// decimals. Kubatura has three digits here against two in VyrezyFields.
CVellDBField RovnackaFields[21] = {
    CVellDBField(L"ID", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"ID_File", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Cislo", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Drevina", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Sortiment", FT::FT_BSTR, 2, 0),
    CVellDBField(L"CisSort", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Akost", FT::FT_BSTR, 3, 0),
    CVellDBField(L"Faktor", FT::FT_LONG, 1, 2, 0),
    CVellDBField(L"Pm", FT::FT_LONG, 3, 2, 0),
    CVellDBField(L"Kubatura", FT::FT_LONG, 3, 2, 0),
    CVellDBField(L"Odkor", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Cast", FT::FT_LONG, 2, 0, 0),
    CVellDBField(L"Dlzka", FT::FT_LONG, 2, 2, 0),
    CVellDBField(L"Sirka", FT::FT_LONG, 1, 2, 0),
    CVellDBField(L"Vyska", FT::FT_LONG, 1, 2, 0),
    CVellDBField(L"Pocet", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Znak", FT::FT_BSTR, 1, 0),
    CVellDBField(L"Poznamka", FT::FT_BSTR, 21, 0),
    CVellDBField(L"Cena", FT::FT_LONG, 5, 2, 0),
    CVellDBField(L"SortMerg", FT::FT_BSTR, 5, 0),
    CVellDBField(L"Vyber", FT::FT_LONG, 1, 0, 0),
};

// The shortest of the piece tables: it has a Pocet and a Kubatura but no length, width or height
// column.
CVellDBField TyceFields[17] = {
    CVellDBField(L"ID", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"ID_File", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Cislo", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Drevina", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Sortiment", FT::FT_BSTR, 2, 0),
    CVellDBField(L"CisSort", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Akost", FT::FT_BSTR, 3, 0),
    CVellDBField(L"Faktor", FT::FT_LONG, 1, 2, 0),
    CVellDBField(L"Pocet", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Kubatura", FT::FT_LONG, 3, 2, 0),
    CVellDBField(L"Odkor", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Cast", FT::FT_LONG, 2, 0, 0),
    CVellDBField(L"Znak", FT::FT_BSTR, 1, 0),
    CVellDBField(L"Poznamka", FT::FT_BSTR, 21, 0),
    CVellDBField(L"Cena", FT::FT_LONG, 5, 2, 0),
    CVellDBField(L"SortMerg", FT::FT_BSTR, 5, 0),
    CVellDBField(L"Vyber", FT::FT_LONG, 1, 0, 0),
};

// Same names do not mean same precision: Dlzka has one decimal here and two in VyrezyFields and
// RovnackaFields, and Kubatura has three instead of two. Odkor is missing, so code that handles
// all four tables cannot count on it.
CVellDBField RezivoFields[19] = {
    CVellDBField(L"ID", FT::FT_LONG, 6, 0, FF_INDEX),
    CVellDBField(L"ID_File", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Cislo", FT::FT_LONG, 6, 0, 0),
    CVellDBField(L"Drevina", FT::FT_BSTR, 2, 0),
    CVellDBField(L"Sortiment", FT::FT_BSTR, 2, 0),
    CVellDBField(L"CisSort", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Akost", FT::FT_BSTR, 3, 0),
    CVellDBField(L"Faktor", FT::FT_LONG, 1, 2, 0),
    CVellDBField(L"Dlzka", FT::FT_LONG, 2, 1, 0),
    CVellDBField(L"Hrubka", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Sirka", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Kubatura", FT::FT_LONG, 3, 3, 0),
    CVellDBField(L"Cast", FT::FT_LONG, 2, 0, 0),
    CVellDBField(L"Znak", FT::FT_BSTR, 1, 0),
    CVellDBField(L"Poznamka", FT::FT_BSTR, 21, 0),
    CVellDBField(L"Pocet", FT::FT_LONG, 3, 0, 0),
    CVellDBField(L"Cena", FT::FT_LONG, 5, 2, 0),
    CVellDBField(L"SortMerg", FT::FT_BSTR, 5, 0),
    CVellDBField(L"Vyber", FT::FT_LONG, 1, 0, 0),
};

// Riadok1 to Riadok23 carry the same names as columns of HlavickaFields but hold 18 characters
// instead of 20, so a text that fits there can be too long here. No column is marked FF_INDEX.
CVellDBField NastaveniaFields[33] = {
    CVellDBField(L"Firma1", FT::FT_BSTR, 40, 0),
    CVellDBField(L"Firma2", FT::FT_BSTR, 80, 0),
    CVellDBField(L"Firma3", FT::FT_BSTR, 80, 0),
    CVellDBField(L"Firma4", FT::FT_BSTR, 80, 0),
    CVellDBField(L"Riadok1", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok2", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok3", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok4", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok5", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok6", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok7", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok8", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok9", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok10", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok11", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok12", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok13", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok14", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok15", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok16", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok17", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok18", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok19", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok20", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok21", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok22", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Riadok23", FT::FT_BSTR, 18, 0),
    CVellDBField(L"Modem", FT::FT_BSTR, 15, 0),
    CVellDBField(L"Server", FT::FT_BSTR, 40, 0),
    CVellDBField(L"Meno", FT::FT_BSTR, 15, 0),
    CVellDBField(L"Heslo", FT::FT_BSTR, 15, 0),
    CVellDBField(L"Adresar", FT::FT_BSTR, 15, 0),
    CVellDBField(L"IP", FT::FT_BSTR, 14, 0),
};

// No shared dataset object for this table is defined below. Each CImportDataset points at this one
// element, so two of them alive together would also share the current value.
CVellDBField ImportFields[1] = {
    CVellDBField(L"Kluc", FT::FT_BSTR, 16, 0),
};

CHlavickaDataset::CHlavickaDataset()
{
    m_strTable = L"WDL_Hlavicka";
    m_pFields = HlavickaFields;
    // The count follows the array by itself, but m_nFields takes a BYTE: the 48 columns here fit,
    // while 256 would wrap to 0.
    m_nFields = BYTE(std::size(HlavickaFields));
}

CVyrezyDataset::CVyrezyDataset()
{
    m_strTable = L"WDL_Vyrezy";
    m_pFields = VyrezyFields;
    m_nFields = BYTE(std::size(VyrezyFields));
}

CRovnackaDataset::CRovnackaDataset()
{
    m_strTable = L"WDL_Rovnacka";
    m_pFields = RovnackaFields;
    m_nFields = BYTE(std::size(RovnackaFields));
}

CTyceDataset::CTyceDataset()
{
    m_strTable = L"WDL_Tyce";
    m_pFields = TyceFields;
    m_nFields = BYTE(std::size(TyceFields));
}

CRezivoDataset::CRezivoDataset()
{
    m_strTable = L"WDL_Rezivo";
    m_pFields = RezivoFields;
    m_nFields = BYTE(std::size(RezivoFields));
}

CNastaveniaDataset::CNastaveniaDataset()
{
    m_strTable = L"WDL_Nastavenia";
    m_pFields = NastaveniaFields;
    m_nFields = BYTE(std::size(NastaveniaFields));
}

CImportDataset::CImportDataset()
{
    m_strTable = L"WDL_Import";
    m_pFields = ImportFields;
    m_nFields = BYTE(std::size(ImportFields));
}

// The datasets the whole program shares. The order of construction is fixed only within one source
// file, so a global object elsewhere must not use them in its own constructor.
CHlavickaDataset theHlavicka;
CVyrezyDataset theVyrezy;
CRovnackaDataset theRovnacka;
CTyceDataset theTyce;
CRezivoDataset theRezivo;
CNastaveniaDataset theNastavenia;

// Can run at every start, because IF NOT EXISTS passes over an index name already taken. For the
// same reason a changed column list in these statements does not alter an index that a database
// already has; that needs a new name or a DROP INDEX first.
void EnsureIndexes()
{
    CVellDBDataset* const pieceTables[] = {&theVyrezy, &theRovnacka, &theTyce, &theRezivo};
    CVellDBTransaction t; // one durable commit for all that is made
    for (CVellDBDataset* ds : pieceTables) {
        ds->ExecSQL(L"CREATE INDEX IF NOT EXISTS indexID_File ON " + ds->m_strTable + L" (ID_File, ID)");
        ds->ExecSQL(L"CREATE INDEX IF NOT EXISTS indexCislo ON " + ds->m_strTable + L" (Cislo)");
    }
    // Through a piece dataset: the header dataset is left as the start left it (closed).
    theVyrezy.ExecSQL(L"CREATE INDEX IF NOT EXISTS indexNazov ON " + theHlavicka.m_strTable + L" (Nazov)");
    // Needed to keep the work: a transaction object that goes out of scope without Commit leaves
    // nothing behind, which SaveNewList relies on as well.
    t.Commit();
}
