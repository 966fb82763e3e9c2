#include "platform/foundation/Bundle.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

// The program's own main bundle, as the build lays it out, answers the keys its screens ask in
// English (a missing table or key would answer the key itself).
TEST(ProgramStringTables, EnglishTextsShipForTheKeysTheScreensAsk) {
    vtest::TestRoot root;
    pf::Bundle::setMainBundlePath(VIMMERA_MAIN_BUNDLE);
    struct Case { const char* key; const char* english; };
    for (Case c : {Case{"loading", "Loading"}}) {
        EXPECT_EQ(GXLocalizedStringManager::accessibilityLocalizedStringForKey(c.key), c.english) << c.key;
    }
}

}  // namespace
