/*
 * Loads a library at run time and passes calls to it through looked-up function pointers; until
 * Bind has filled them, opening returns 0 and closing does nothing.
 */
#include "BarcodeWedge.h"

BOOL CBarcodeWedge::Bind()
{
    Release();
    m_hLibrary = LoadLibrary(kLibraryPath);
    if (!m_hLibrary)
        return FALSE;
    m_pfnOpen = reinterpret_cast<PFN_WMS_Open>(GetProcAddress(m_hLibrary, "WMS_Open"));
    m_pfnScan = GetProcAddress(m_hLibrary, "WMS_Scan");
    m_pfnClose = reinterpret_cast<PFN_WMS_Close>(GetProcAddress(m_hLibrary, "WMS_Close"));
    // TRUE says only that the library loaded: an export not found leaves its pointer NULL.
    return TRUE;
}

void CBarcodeWedge::Release()
{
    m_pfnOpen = nullptr;
    m_pfnScan = nullptr;
    m_pfnClose = nullptr;
    if (m_hLibrary)
        FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
}

int CBarcodeWedge::WmsOpen()
{
    return m_pfnOpen ? m_pfnOpen(kPort, kBaudRate) : 0;
}

void CBarcodeWedge::WmsClose()
{
    if (m_pfnClose)
        m_pfnClose();
}
