#pragma once
// DAT transfer files: one list per fixed-column 8-bit text file (code page of the
// layer setting, CR LF line ends). The export writes the lists marked for transfer
// into the root folder and drops the marker "\WDL_CE\Export\export.tmp"; the import
// turns every "*.dat" of "\WDL_CE\Import" into a new list and deletes the file.
//
// The application object's members forward here; the boxes, the status window and
// the wait cursor come through DatFileUi (an empty callback does nothing).
#include <functional>
#include <string_view>
#include <vector>

#include "CString.h"
#include "VellDBField.h"

namespace DatFile {

// Transfer states of a list (Prenos).
constexpr long PRENOS_NONE = 0;
constexpr long PRENOS_MARKED = 1;
constexpr long PRENOS_DONE = 2;
constexpr long PRENOS_MODEL = 9;

struct DatFileUi {
    // Framework message box with one OK button ("Could not create the file!").
    std::function<void(const CString& text)> messageBox;
    // ShowWarning with up to three lines.
    std::function<void(const CString& line1, const CString& line2, const CString& line3)> warning;
    // ShowStatus; an empty text hides the status window.
    std::function<void(const CString& text)> status;
    // Wait cursor on (true) or off.
    std::function<void(bool on)> waitCursor;
};

struct ExportResult {
    long currentFileId = 0;       // CurrentFileId after the export
    std::vector<long> written;    // ID_File of every list whose file was fully written
    std::vector<CString> files;   // their device paths, in the same order
    std::vector<long> skipped;    // marked lists left unexported (and left marked)
    bool markerWritten = false;
    bool failed = false;          // the lists could not be read or the old files not
                                  // deleted: nothing written, nothing to mark, said so
};

struct ImportResult {
    long currentFileId = 0;       // CurrentFileId after the import
    std::vector<long> created;    // ID_File of every list created, in file order
    std::vector<CString> kept;    // import files left in place (unreadable or not saved)
};

// Writes one DAT file per list marked for transfer (Prenos 1), in ID_File order, after
// deleting the root "*.dat" files; then the marker. currentFileId is returned changed
// to the last list handled. Lists whose file could not be fully written, whose file
// name another list of this export has taken, or with a value too wide for its column
// are reported and left out.
ExportResult ExportDatFiles(long currentFileId, const DatFileUi& ui = {});
// ExportDatFiles and MarkTransferred in one: the same files, boxes and marks, the marks
// made while the files are written and committed once they are all on disk.
ExportResult ExportAndMarkTransferred(long currentFileId, const DatFileUi& ui = {});

// Every list marked for transfer whose file the last ExportDatFiles wrote becomes
// transferred (Prenos 2). Lists left out of that export stay marked. False (and
// said) when a list could not be marked: it stays marked and travels again.
bool MarkTransferred(const DatFileUi& ui = {});
// Only these lists, when they are marked for transfer, become transferred (the lists
// whose files a transfer handed over whole).
bool MarkTransferred(const std::vector<long>& lists, const DatFileUi& ui = {});

// Imports every "*.dat" (any case) of "\WDL_CE\Import" into a new list, then deletes it.
// Each file is taken (renamed aside in its folder, under a random token) before its list
// is committed, and the token is stored in the list's transaction, so that a kill at any
// moment never leaves the file to be read in again beside its list, nor lost.
ImportResult ImportDatFiles(long currentFileId, const DatFileUi& ui = {});
// Settles what an import killed on its way left: a taken file whose token was committed
// is deleted; one whose token was not takes its name again, to be imported anew; a token
// whose file is gone (killed after the file's removal) is removed. Start-up runs it, and
// every import first. False when one stays taken: the database could not tell (it is
// settled by a later call), or no name was free.
bool FinishImports();

// The text of one line that comes from outside (a lookup reply, the text columns of an
// import file's line): up to its first zero character, every other control character a
// blank, so that its fixed columns stay and no control byte reaches a stored text, a DAT
// line, a modem frame or a printer. A number's columns are read as they stand.
CString LineText(std::wstring_view line);

// Fixed-point text to the column's scaled number: blanks removed, the fraction padded
// to the column's decimals (never cut), the point removed, read as "%lu"; "" gives 0.
void SetFieldFromText(CVellDBField* field, const CString& text);

// Device number of the "AD" record, 0 to 999999, from the device's serial number:
// a serial of decimal digits gives its last six digits, any other serial the FNV-1a
// hash of its UTF-8 bytes modulo 1000000, no serial 0.
unsigned long GetDeviceNumber();
unsigned long DeviceNumberFromSerial(const CString& serial);

// The file name of a list's DAT file: the name with trailing blanks removed, made a
// safe file name, plus ".DAT".
CString DatFileName(const CString& listName);

} // namespace DatFile
