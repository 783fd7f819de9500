#pragma once
// Test support of the printer tests: one application object and a fresh device folder
// per test; jobs on the print-file port read back as bytes.
#include "TestDevice.h"
#include "VellMFCApp.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

std::string ReadFileBytes(const std::string& path);
// Bytes as a readable text: printable ASCII as is, others as <n>.
std::string Show(const std::string& bytes);

class PrinterTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs a job of the type on the print-file port (7): Init_Printer, body, Close_Printer;
    // the bytes of "\<name>.rtf" (empty when the job failed).
    std::string FileJob(BYTE type, const std::function<void(CVellMFCApp&)>& body, const CString& name = L"job");
    // The bytes that Init_Printer sends for the type.
    std::string InitBytes(BYTE type);

    static CVellMFCApp* app;
    std::unique_ptr<TestDevice> dev;
};
