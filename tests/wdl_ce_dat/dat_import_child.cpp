// Starts as the program does (what an import killed on its way left is settled) and runs
// one import request, then ends. With WDL_STOP_AT it stops itself (SIGSTOP) at one moment
// of the import, for a test to kill it there:
//   "take"      the import file is about to be renamed aside (nothing done yet),
//   "taken"     it has been renamed aside, the list is not committed yet,
//   "removing"  a file of the import folder is about to be removed, after the commit,
//   "removed"   it has been removed, its token not yet.
// The moments are caught where the file calls reach the C library, so the program's
// own code runs unchanged.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "DatFile.h"
#include "VellADOCEApp.h"

namespace {

bool InImportFolder(const char* path) { return path && std::strstr(path, "/WDL_CE/Import/") != nullptr; }

void StopAt(const char* moment)
{
    const char* at = std::getenv("WDL_STOP_AT");
    if (at && std::strcmp(at, moment) == 0)
        std::raise(SIGSTOP);
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const bool inImport = InImportFolder(from) && InImportFolder(to);
    if (inImport)
        StopAt("take");
    const int r = real(from, to);
    if (inImport)
        StopAt("taken");
    return r;
}

extern "C" int unlink(const char* path)
{
    using Unlink = int (*)(const char*);
    static const Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    const bool inImport = InImportFolder(path);
    if (inImport)
        StopAt("removing");
    const int r = real(path);
    if (inImport)
        StopAt("removed");
    return r;
}

int main()
{
    g_DBPath = L"\\WDL_CE\\WDL_CE.cdb";
    DatFile::FinishImports(); // start-up
    DatFile::ImportResult r = DatFile::ImportDatFiles(-1);
    return r.kept.empty() ? 0 : 1;
}
