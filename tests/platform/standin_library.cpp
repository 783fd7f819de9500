// Stands in for a device library ("\Windows\BarcodeDll.dll") in the loader tests.
extern "C" int WMS_Open(const wchar_t* port, int baud)
{
    return port && port[0] == L'C' ? baud + 1 : -1;
}

extern "C" void WMS_Close() {}
