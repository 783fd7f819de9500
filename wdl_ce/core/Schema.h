#pragma once
// The tables of the database file "\WDL_CE\WDL_CE.cdb": one column array and one
// dataset object per table. Building them opens nothing; the first Reset of a dataset
// creates a missing database file, table and index. WDL_Nastavenia is never reset:
// its columns only buffer two settings screens.
#include <iterator>

#include "VellDBDataset.h"
#include "VellDBField.h"

extern CVellDBField HlavickaFields[48];
extern CVellDBField VyrezyFields[21];
extern CVellDBField RovnackaFields[21];
extern CVellDBField TyceFields[17];
extern CVellDBField RezivoFields[19];
extern CVellDBField NastaveniaFields[33];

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

extern CHlavickaDataset theHlavicka;
extern CVyrezyDataset theVyrezy;
extern CRovnackaDataset theRovnacka;
extern CTyceDataset theTyce;
extern CRezivoDataset theRezivo;
extern CNastaveniaDataset theNastavenia;
