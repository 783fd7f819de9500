#pragma once
// Application base of programs that use the database: names the one database file of
// the process. The library-wide path and connection are plain library objects (no
// application object is built at library load, so loading the library touches nothing).
#include "CString.h"
#include "VORecordset.h"
#include "VellMFCApp.h"

// The one database path of the process ("\WDL_CE\WDL_CE.cdb" once the application
// object is built); empty until then. Every recordset Open uses it.
extern CString g_DBPath;
// The connection on which every dataset creates its recordset.
extern CVOConnection g_Connection;

class CVellADOCEApp : public CVellMFCApp {
    DECLARE_DYNAMIC(CVellADOCEApp)
public:
    // Sets g_DBPath to the path, whichever object is being built.
    explicit CVellADOCEApp(LPCTSTR dbPath = L"");
    ~CVellADOCEApp() override;

    CVOConnection m_Connection;
    CString m_szDBPath;
};
