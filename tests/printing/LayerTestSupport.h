#pragma once
// Test support of the printing layer: theApp (not started) on a fresh device folder,
// "Pozor!" boxes answered and their lines kept, jobs read back from the print file.
#include "PrintLayer.h"
#include "TestDevice.h"
#include "WdlApp.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

std::string ReadBytes(const std::string& path);
std::string Visible(const std::string& bytes);

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A job of the layer on the print file (port 7): OpenPrinter(type, lines, name), body,
    // ClosePrinter(name); the bytes of "\<name>.rtf" after the type's start.
    std::string FileJob(BYTE type, const std::function<void()>& body, BYTE lines = 0);

    TestDevice dev;
    std::vector<std::string> warnings; // first line of every warning box
};
