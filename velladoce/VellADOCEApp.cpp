/*
 * Defines the process-wide database path and connection; constructing an application object sets
 * the path.
 */
#include "VellADOCEApp.h"

CString g_DBPath;
CVOConnection g_Connection;

IMPLEMENT_DYNAMIC(CVellADOCEApp, CVellMFCApp)

CVellADOCEApp::CVellADOCEApp(LPCTSTR dbPath) : m_szDBPath(dbPath ? dbPath : L"")
{
    g_DBPath = m_szDBPath;
}

CVellADOCEApp::~CVellADOCEApp() = default;
