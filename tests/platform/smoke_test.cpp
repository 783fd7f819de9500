/*
 * Checks that a new TestDevice gives an existing, empty root folder.
 */
#include "TestDevice.h"
#include <gtest/gtest.h>
#include <filesystem>

TEST(TestDevice, GivesAFreshEmptyFolder)
{
    TestDevice dev;
    EXPECT_TRUE(std::filesystem::is_directory(dev.root()));
    EXPECT_TRUE(std::filesystem::is_empty(dev.root()));
}
