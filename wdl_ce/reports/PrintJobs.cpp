// The print jobs of the evaluation menu: the wide job ("Tlač", "Tlač bez hlavičky") and
// the three narrow jobs of the roll printer.
#include "EvalMenuDlg.h"

#include "Keyboards.h"
#include "PrintLayer.h"
#include "ReportText.h"
#include "Settings.h"

namespace {

void WaitCursor(bool on) { SetCursor(on ? LoadCursorW(nullptr, IDC_WAIT) : nullptr); }

} // namespace

void CEvalMenuDlg::OnPrintNoHeader()
{
    m_bHeaderDetails = FALSE;
    OnPrint();
}

void CEvalMenuDlg::OnPrint()
{
    if (!theApp.SettingsRead()) // the printer settings of a start that could not read them
        return;
    WaitCursor(true);
    WidePrint = 1;
    const CString name = ListName();
    const BYTE type = theApp.m_nPrinterType;
    if (!theApp.OpenPrinter(type, PageLinesOf(type), name)) {
        // The next job prints the header details again, whatever this one was to do.
        m_bHeaderDetails = TRUE;
        WaitCursor(false);
        // After the layer's own box (or the printing component's): the user confirms both.
        theApp.ShowWarning(L"Chyba!");
        return;
    }
    // The footer of the job before held the page rule off; on a printer without codes or
    // in line-print mode nothing released it since.
    theApp.m_bNoFF = FALSE;
    if (theApp.m_nPrinterType == PRINTER_NOCODES)
        LineEnd();

    theApp.SetDoubleWidth(TRUE);
    theApp.PrintText(settings::GetFirmLine(1));
    LineEnd();
    theApp.SetDoubleWidth(FALSE);
    theApp.PrintBoldText(settings::GetFirmLine(2));
    LineEnd();
    theApp.PrintBoldText(settings::GetFirmLine(3));
    LineEnd();
    theApp.PrintBoldText(Dashes(78));
    LineEnd();
    LineEnd();

    PrintListHeader();

    const struct {
        int key;
        BOOL compact, exportA, exportD;
    } listings[] = {
        {KEY_KOMPL1, FALSE, FALSE, FALSE},
        {KEY_KOMPL2, TRUE, FALSE, FALSE},
        {KEY_EXPORT_A, FALSE, TRUE, FALSE},
        {KEY_EXPORT_D, FALSE, FALSE, TRUE},
    };
    for (const auto& l : listings) {
        if (!IsLatched(l.key))
            continue;
        m_bCompact = l.compact;
        m_bExportA = l.exportA;
        m_bExportD = l.exportD;
        PrintPieceList();
    }
    if (IsLatched(KEY_TRIEDENIE))
        PrintSummary();
    LineEnd();

    if (m_bHeaderDetails)
        PrintTransport();
    PrintSignatureFooter();
    theApp.ClosePrinter(name); // a failed job is reported there
    m_bHeaderDetails = TRUE;
    WaitCursor(false);
}

void CEvalMenuDlg::NarrowJob(bool pieceList, bool summary)
{
    if (!theApp.SettingsRead())
        return;
    WaitCursor(true);
    const CString name = ListName();
    const BYTE type = theApp.m_nPrinterType;
    if (!theApp.OpenPrinter(type, PageLinesOf(type), name)) {
        WaitCursor(false);
        theApp.ShowWarning(L"Chyba!"); // after the layer's or the component's own box
        return;
    }
    PrintNarrowHeader();
    if (pieceList)
        PrintNarrowPieceList();
    if (summary)
        PrintNarrowSummary();
    PrintNarrowTransport();
    theApp.ClosePrinter(name); // a failed job is reported there
    WaitCursor(false);
}

void CEvalMenuDlg::OnNarrowComplete() { NarrowJob(true, false); }
void CEvalMenuDlg::OnNarrowCompleteSorted() { NarrowJob(true, true); }
void CEvalMenuDlg::OnNarrowSorted() { NarrowJob(false, true); }
