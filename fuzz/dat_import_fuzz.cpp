// A DAT file dropped into the import folder, read into a new list. No stored text may
// carry a control character of the file. Between runs the lists are dropped so that the
// database stays small.
#include "DatFile.h"
#include "FuzzDevice.h"
#include "Schema.h"
#include "VellADOCEApp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
CVellDBDataset* const kTables[] = {&theHlavicka, &theVyrezy, &theRovnacka, &theTyce, &theRezivo};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Setup();
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    for (CVellDBDataset* ds : kTables)
        ds->Reset(CString()); // creates the tables
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(fuzz::DevicePath("WDL_CE/Import/IN.DAT"), data, size);
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1);
    (void)r;
    for (CVellDBDataset* ds : kTables) {
        for (ds->Reset(CString()); !ds->Eof(); ds->MoveNextDS())
            for (int i = 0; i < ds->m_nFields; ++i)
                if (ds->m_pFields[i].m_nType == CVellDBField::FT_BSTR) {
                    const CString text = ds->LoadFormated(i);
                    if (DatFile::LineText(text.str()) != text) // it holds a control character
                        std::abort();
                }
        ds->ExecSQL(L"DELETE FROM " + ds->m_strTable);
    }
    std::remove(fuzz::DevicePath("WDL_CE/Import/IN.DAT").c_str());
    return 0;
}
