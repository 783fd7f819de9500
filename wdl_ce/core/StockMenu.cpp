// The function menu's stock page: build the stock list, delete dispatched pieces.
#include "FunctionMenuDlg.h"
#include "StockList.h"
#include "WdlApp.h"

void CFunctionMenuDlg::OnBuildStock()
{
    if (theApp.AskYesNo(L"Vytvoriť zásobník a", L"vymazať zoznamy?") != IDYES)
        return;
    if (theApp.AskYesNo(L"Zoznamy príjmu budú", L"vymazané!", L"Pokračovať?") != IDYES)
        return;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    stock::BuildStock();
    // Refilled whatever the build returned: one that stopped at a list it could not move has still
    // emptied and deleted the receipt lists before it.
    theApp.FillListSelection();
    SetCursor(nullptr);
}

void CFunctionMenuDlg::OnDeleteDispatched()
{
    if (theApp.AskYesNo(L"Vymazať odvezené kusy", L"zo zásobníka?") != IDYES)
        return;
    // Without a header of ID_File 0 the confirmed deletion ends here, before the wait cursor is
    // set.
    if (!stock::HasStockList())
        return;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    stock::DeleteDispatched();
    SetCursor(nullptr);
}
