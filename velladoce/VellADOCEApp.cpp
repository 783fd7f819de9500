#include "VellADOCEApp.h"

CString g_DBPath;
CVOConnection g_Connection;
