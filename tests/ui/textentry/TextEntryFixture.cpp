#include "tests/ui/textentry/TextEntryFixture.h"

#include <cstdlib>

namespace {

// The shared typing history opens its file once, under the root of the moment, and keeps it. A
// test's own root goes when the test ends, taking the file's folder (and so every later write)
// with it; so the store is opened before the first test, under the program's root, which lives
// as long as the program.
class SharedHistoryUnderTheProgramsRoot final : public testing::Environment {
public:
    void SetUp() override { (void)GXTextEntryHistory::sharedInstance()->hasFile(); }
};

[[maybe_unused]] testing::Environment* const kSharedHistory =
    testing::AddGlobalTestEnvironment(new SharedHistoryUnderTheProgramsRoot);

}  // namespace
