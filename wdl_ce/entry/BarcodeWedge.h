#pragma once
// The optional barcode wedge of some devices: "\Windows\BarcodeDll.dll" reads a
// serial barcode reader and types what it reads into the focused control.
// The application object binds it once at the end of start-up and releases it
// at exit; the entry screens open it on every show and close it on their back key.
// Without the library (or an entry point) the calls do nothing.
#include "DeviceLibrary.h"

class CBarcodeWedge {
public:
    static constexpr const wchar_t* kLibraryPath = L"\\Windows\\BarcodeDll.dll";
    static constexpr const wchar_t* kPort = L"COM2:";
    static constexpr int kBaudRate = 9600;

    using PFN_WMS_Open = int (*)(const wchar_t* port, int baudRate);
    using PFN_WMS_Close = int (*)();

    CBarcodeWedge() = default;
    ~CBarcodeWedge() { Release(); }
    CBarcodeWedge(const CBarcodeWedge&) = delete;
    CBarcodeWedge& operator=(const CBarcodeWedge&) = delete;

    // Loads the library and looks up WMS_Open, WMS_Scan and WMS_Close;
    // TRUE when the library is there.
    BOOL Bind();
    void Release();
    BOOL IsBound() const { return m_hLibrary != nullptr; }

    // WMS_Open("COM2:", 9600) and its result; 0 without the entry point.
    int WmsOpen();
    // WMS_Close(); nothing without the entry point.
    void WmsClose();

private:
    HMODULE m_hLibrary = nullptr;
    PFN_WMS_Open m_pfnOpen = nullptr;
    FARPROC m_pfnScan = nullptr; // looked up, never called
    PFN_WMS_Close m_pfnClose = nullptr;
};
