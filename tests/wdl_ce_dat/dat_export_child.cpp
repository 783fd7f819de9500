// Exports the lists marked for transfer in the device folder (WDL_DEVICE_ROOT) and marks
// them transferred, as request 4 does, then ends; a test kills it on its way.
#include "DatFile.h"
#include "VellADOCEApp.h"

int main()
{
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    DatFile::ExportResult r = DatFile::ExportAndMarkTransferred(-1);
    return r.failed ? 1 : 0;
}
