#pragma once
// The settings screens of the function menu driven as the user does: keys of the
// on-screen keyboards tapped, controls tapped, device keys pressed; the profile, the
// secret store and the files of the device folder read back.
#include "NavTest.h"

#include <string>

class SetupApp : public NavApp {
protected:
    // Screen slots of the application.
    static constexpr int kMenuScreen = 6, kPrinterScreen = 9, kFirmScreen = 13, kDeviceScreen = 14, kCommScreen = 15;

    // Starts the program on the main screen.
    void SetUp() override;
    // Shows the screen of this slot (from the main screen, as the function menu would).
    void Open(int slot, int mode = -1);
    // Taps a control of the active screen in its middle.
    void TapControl(int id);
    // A device key pressed and released (to the focused control).
    void DeviceKey(UINT vk);
    // Taps OK on the key bar.
    void Enter() { TapBar(5); }
    CWnd* Control(int id);
    // The whole file of the device folder ("" when missing).
    std::string DeviceFileText(const std::string& rel);
    // The text of a PDF of the device folder, as pdftotext lays it out.
    std::string PdfText(const std::string& rel);
};
