// The print jobs of the evaluation menu. They print through the application's printing
// layer; until it is part of the program the print keys do nothing.
#include "EvalMenuDlg.h"

void CEvalMenuDlg::OnPrint() {}
void CEvalMenuDlg::OnPrintNoHeader() {}
void CEvalMenuDlg::OnNarrowComplete() {}
void CEvalMenuDlg::OnNarrowCompleteSorted() {}
void CEvalMenuDlg::OnNarrowSorted() {}
BOOL CEvalMenuDlg::RecalcTransportVolume() { return FALSE; }
