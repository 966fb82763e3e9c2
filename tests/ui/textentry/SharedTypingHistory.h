#pragma once

#include "ui/textentry/GXTextEntryHistory.h"

#include <gtest/gtest.h>

namespace vtest {

// Opens the shared typing history before the first test, under the program's root, so that a
// program's tests start from one store. (A test's own root is followed too: the history makes
// its store again when the file it had open is gone or the root is another.)
class SharedTypingHistoryUnderTheProgramsRoot final : public testing::Environment {
public:
    void SetUp() override { (void)GXTextEntryHistory::sharedInstance()->hasFile(); }
};

inline testing::Environment* const kSharedTypingHistory =
    testing::AddGlobalTestEnvironment(new SharedTypingHistoryUnderTheProgramsRoot);

}  // namespace vtest
