#include "ExchangeFiles.h"

#include "DeviceFiles.h"

namespace exchange {

std::vector<CString> RootDatFiles()
{
    std::vector<CString> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileW(L"\\*.dat", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Only regular files: a FIFO or device of such a name is never opened (it could
        // wait for ever); the export has said that it is there.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && platform::PlainFileExists(L"\\" + CString(fd.cFileName)))
            names.emplace_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

long ListOfFile(const DatFile::ExportResult& exported, const CString& fileName)
{
    for (size_t i = 0; i < exported.files.size() && i < exported.written.size(); ++i)
        if (exported.files[i].CompareNoCase(L"\\" + fileName) == 0)
            return exported.written[i];
    return -1;
}

} // namespace exchange
