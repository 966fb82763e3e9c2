#include "platform/base/LeakCheckerSuppressions.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every test program runs under a box root of its own, so nothing it writes reaches the home
    // folder; a test that wants the default root points HOME or XDG_DATA_HOME elsewhere itself.
    vtest::TestRoot root;
    // Libraries keep caches under the home folder too (GStreamer's plugin registry): one shared
    // folder in the build tree keeps them out of it without rebuilding them for every test.
    if (!std::getenv("XDG_CACHE_HOME")) setenv("XDG_CACHE_HOME", VIMMERA_TEST_CACHE_DIR, 1);
    // No test reaches the machine's system bus by accident: only the private daemons of
    // tests/support/dnssd point the address at a bus of their own.
    std::string noBus = "unix:path=" + root.path() + "/no-system-bus";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str(), 1);
    return RUN_ALL_TESTS();
}
