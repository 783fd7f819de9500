// Builds the stock list of the database in the device folder (WDL_DEVICE_ROOT) and
// ends; a test kills it half-way.
#include "StockList.h"
#include "WdlApp.h"

// The application object names the database file.
CWdlApp* volatile application = &theApp;

int main()
{
    return application && stock::BuildStock() ? 0 : 1;
}
