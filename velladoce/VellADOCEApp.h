#pragma once
// The library-wide database: its path and the connection every dataset uses.
#include "CString.h"
#include "VORecordset.h"

// The one database path of the process ("\WDL_CE\WDL_CE.cdb" once the application
// object is built); empty until then.
extern CString g_DBPath;
extern CVOConnection g_Connection;
