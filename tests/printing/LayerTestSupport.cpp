/*
 * Gets the bytes of a print job by running an empty job first and cutting its length off the front
 * of the real one, so a test compares only what its body printed. SetUp puts the shared theApp and
 * the print globals into a known state and installs a hook that answers modal boxes; TearDown
 * takes the hook out again.
 */
#include "LayerTestSupport.h"

#include "Dlg.h"
#include "PlatformSleep.h"
#include "Wnd.h"

#include <fstream>
#include <sstream>

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Visible(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '<')
            out += char(c);
        else
            out += "<" + std::to_string(int(c)) + ">";
    }
    return out;
}

void LayerTest::SetUp()
{
    platform::SetSleepScale(0);
    platform::SetModalHook([this](HWND box) {
        wchar_t buf[256] = {};
        if (HWND s = GetDlgItem(box, IDC_BOX_LINE1))
            GetWindowText(s, buf, 255);
        warnings.push_back(CString(buf).ToUtf8());
        // IDOK is tried first; a box with neither button stays unanswered.
        for (int id : {IDOK, int(IDC_BOX_OK)})
            if (GetDlgItem(box, id)) {
                platform::ClickDlgButton(box, id);
                return;
            }
    });
    ZebraMode = 0;
    WidePrint = 1;
    theApp.m_bPrinterCE = FALSE;
    theApp.m_nPort = 7;
    theApp.m_bNoFF = FALSE;
}

void LayerTest::TearDown()
{
    // The hook holds this fixture's pointer, so it must go before the fixture does.
    platform::SetModalHook(nullptr);
    platform::SetSleepScale(1);
    ZebraMode = 0;
}

std::string LayerTest::FileJob(BYTE type, const std::function<void()>& body, BYTE lines)
{
    theApp.m_nPort = 7;
    if (!theApp.OpenPrinter(type, lines, L"empty") || !theApp.ClosePrinter(L"empty"))
        return "<failed>";
    // An RTF job ends in two closing bytes, which are not part of the start.
    size_t start = ReadBytes(dev.path("empty.rtf")).size() - (type == PRINTER_RTF ? 2 : 0);
    if (!theApp.OpenPrinter(type, lines, L"job"))
        return "<failed>";
    body();
    if (!theApp.ClosePrinter(L"job"))
        return "<failed>";
    std::string all = ReadBytes(dev.path("job.rtf"));
    return all.substr(start, all.size() - start - (type == PRINTER_RTF ? 2 : 0));
}
