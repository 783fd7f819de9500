#pragma once
// What the transfers (FTP, modem, storage card) share: the DAT files of the root
// folder and the list each of them came from.
#include <vector>

#include "CString.h"
#include "DatFile.h"

namespace exchange {

// Names of the regular files of the root folder that match "*.dat" (any case), in name
// order; folders, FIFOs, sockets and devices are skipped.
std::vector<CString> RootDatFiles();

// The ID_File of the list whose file the export wrote under this name (any case),
// or -1 for a file that the export did not write.
long ListOfFile(const DatFile::ExportResult& exported, const CString& fileName);

} // namespace exchange
