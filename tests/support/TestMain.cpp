#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/media/AudioServices.h"
#include "platform/media/PFURLAsset.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

// The folder at `relative` below the root, made, and `name` pointed at it.
void pointInto(const vtest::TestRoot& root, const char* name, const std::string& relative, mode_t mode = 0755) {
    const std::string path = root.pathFor(relative);
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    chmod(path.c_str(), mode);
    setenv(name, path.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The crypto library is never torn down at exit: a worker of the shared pool may still be
    // finishing a job (hashing a key, say) while the process ends, and its cleanup at exit then
    // freed the library's tables under that worker.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    testing::InitGoogleTest(&argc, argv);
    // Every test program runs under a box root of its own, and the home folder and the per-user
    // folders that libraries write into (sound server state, caches, runtime sockets) are inside it,
    // so a test run leaves nothing in the user's home. A test that wants the default root points
    // HOME or XDG_DATA_HOME elsewhere itself.
    vtest::TestRoot root;
    pointInto(root, "HOME", "home");
    pointInto(root, "XDG_CONFIG_HOME", "home/.config");
    pointInto(root, "XDG_CACHE_HOME", "home/.cache");
    pointInto(root, "XDG_DATA_HOME", "home/.local/share");
    pointInto(root, "XDG_RUNTIME_DIR", "run", 0700);
    pointInto(root, "PULSE_RUNTIME_PATH", "run/pulse", 0700);
    pointInto(root, "PULSE_STATE_PATH", "home/.config/pulse", 0700);
    pointInto(root, "PULSE_CONFIG_PATH", "home/.config/pulse", 0700);
    setenv("PULSE_COOKIE", root.pathFor("home/.config/pulse/cookie").c_str(), 1);
    // No test reaches the user's sound server by accident: the private daemons of
    // tests/support/media hand their own server to whoever they start.
    setenv("PULSE_SERVER", ("unix:" + root.pathFor("run/no-sound-server")).c_str(), 1);
    // GStreamer's plugin registry is one shared file in the build tree, so that it is not rebuilt
    // for every test process.
    if (!std::getenv("GST_REGISTRY"))
        setenv("GST_REGISTRY", VIMMERA_TEST_CACHE_DIR "/gstreamer-1.0/registry.bin", 1);
    // No test reaches the machine's system bus by accident: only the private daemons of
    // tests/support/dnssd point the address at a bus of their own.
    std::string noBus = "unix:path=" + root.path() + "/no-system-bus";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str(), 1);
    // Every test program runs in UTC whatever the machine's zone. Having TZ in the environment from
    // the start also matters: a test that sets another zone then replaces the value in place, while
    // adding a variable that is missing would reallocate the environment under running threads.
    setenv("TZ", "UTC", 1);
    tzset();
    int failed = RUN_ALL_TESTS();
    // A media asset dropped while it loads is still read on a worker; the program ends after that
    // read, since a worker that opens a connection while the exit handlers free the TLS library's
    // tables brings the process down after every test passed.
    if (!PFURLAsset::waitUntilNoLoadsRunForTesting(std::chrono::seconds(30))) {
        std::fprintf(stderr, "A media load still ran 30 s after the last test.\n");
        return 1;
    }
    // So does an interface sound the last test started: its first play loads the plugins of its
    // pipeline on the audio thread, and a library loaded after the exit code has run its libraries'
    // finalisers runs GLib's start-up again, which aborts the process.
    if (!pf::AudioServices::waitUntilNoPlaysForTesting(std::chrono::seconds(30))) {
        std::fprintf(stderr, "An interface sound still played 30 s after the last test.\n");
        return 1;
    }
    return failed;
}
