#pragma once
// The tables of the database file "\WDL_CE\WDL_CE.cdb": one column array and one
// dataset object per table. Building them opens nothing; the first Reset of a dataset
// creates a missing database file, table and index (EnsureIndexes adds the other
// indexes). WDL_Nastavenia is never reset: its columns only buffer two
// settings screens.
#include <iterator>

#include "VellDBDataset.h"
#include "VellDBField.h"

extern CVellDBField HlavickaFields[48];
extern CVellDBField VyrezyFields[21];
extern CVellDBField RovnackaFields[21];
extern CVellDBField TyceFields[17];
extern CVellDBField RezivoFields[19];
extern CVellDBField NastaveniaFields[33];
extern CVellDBField ImportFields[1];

// The column of a column array by name; an unknown name gives the array's first column.
template <size_t N>
CVellDBField* ColumnOf(CVellDBField (&fields)[N], const wchar_t* name)
{
    for (CVellDBField& f : fields)
        if (f.m_strName == name)
            return &f;
    return &fields[0];
}

class CHlavickaDataset : public CVellDBDataset {
public:
    CHlavickaDataset();
};

class CVyrezyDataset : public CVellDBDataset {
public:
    CVyrezyDataset();
};

class CRovnackaDataset : public CVellDBDataset {
public:
    CRovnackaDataset();
};

class CTyceDataset : public CVellDBDataset {
public:
    CTyceDataset();
};

class CRezivoDataset : public CVellDBDataset {
public:
    CRezivoDataset();
};

class CNastaveniaDataset : public CVellDBDataset {
public:
    CNastaveniaDataset();
};

// WDL_Import: one row (Kluc, a random token) for each DAT import committed whose file may
// still lie taken in the import folder; written in the transaction of the import's list
// and deleted once the file is gone (DatFile.h). Only the import uses it, each time
// through a dataset of its own.
class CImportDataset : public CVellDBDataset {
public:
    CImportDataset();
};

// Makes the indexes beyond the tables' sort columns, where they are missing (a new table,
// or a database file from before them): in the piece tables ID_File with ID, since lists
// are read, copied, exported and deleted one at a time ("ID_File = n", in ID order), and
// the piece number, by which issues look pieces up; in the header table the list name's
// old column (Nazov), so that the start's search for names left there reads a few keys
// instead of every list. A table that is missing is created.
void EnsureIndexes();

extern CHlavickaDataset theHlavicka;
extern CVyrezyDataset theVyrezy;
extern CRovnackaDataset theRovnacka;
extern CTyceDataset theTyce;
extern CRezivoDataset theRezivo;
extern CNastaveniaDataset theNastavenia;
