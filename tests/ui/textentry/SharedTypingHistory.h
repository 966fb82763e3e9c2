#pragma once

#include "ui/textentry/GXTextEntryHistory.h"

#include <gtest/gtest.h>

namespace vtest {

// The shared typing history opens its file once, under the root of the moment, and keeps it. A
// test's own root goes when the test ends, taking the file's folder (and so every later write)
// with it; so a program whose tests type into it opens the store before the first test, under
// the program's root, which lives as long as the program.
class SharedTypingHistoryUnderTheProgramsRoot final : public testing::Environment {
public:
    void SetUp() override { (void)GXTextEntryHistory::sharedInstance()->hasFile(); }
};

inline testing::Environment* const kSharedTypingHistory =
    testing::AddGlobalTestEnvironment(new SharedTypingHistoryUnderTheProgramsRoot);

}  // namespace vtest
