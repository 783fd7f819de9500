#pragma once
// The sanitizers' options name suppression files in the checkout, which another user cannot
// read when the checkout lies in a folder that only its owner may enter: a program started
// as that user would end at once. WithSuppressionCopies gives the options of the variable
// name with each "suppressions=<file>" naming a copy of that file in dir, a folder that the
// other user can read.
#include <string>

inline constexpr const char* kSanitizerOptions[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};

std::string WithSuppressionCopies(const std::string& name, const std::string& options, const std::string& dir);
