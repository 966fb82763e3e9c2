#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/ZUDLauncher.h"
#include "vaz/app/zud/ZUDZadoHandler.h"

#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"

#include "tests/vaz/support/BridgeFixture.h"
#include "tests/vaz/support/FailingSyscalls.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <thread>

using duzuraz::zud::ZUDApplication;
using duzuraz::zud::ZUDConfiguration;
using duzuraz::zud::ZUDZadoHandler;

namespace {

class ZUDLauncherTest : public vaztest::BridgeFixture {
protected:
    ~ZUDLauncherTest() override { ZUDConfiguration::sTraceAreas.clear(); }
};

}  // namespace

TEST_F(ZUDLauncherTest, RefusesAnEmptyZadoUrl) {
    host.host->zadoUrl = "";
    testing::internal::CaptureStdout();
    ZUDApplication application;
    EXPECT_FALSE(application.launch());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ZUDApplication:40:9: ZADO URL must not be empty!"), std::string::npos) << out;
    EXPECT_FALSE(application.isLaunched());
    EXPECT_EQ(application.server(), nullptr);
}

TEST_F(ZUDLauncherTest, ListsTheTraceAreasAndStarts) {
    ZUDConfiguration::sTraceAreas = "list";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(launch());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Traceareas:\n", 0), 0u) << out.substr(0, 200);
    EXPECT_NE(out.find("\n7 - ZUD\n"), std::string::npos);
    EXPECT_TRUE(application->isLaunched());
    EXPECT_TRUE(application->isLocalVAZ());
}

TEST_F(ZUDLauncherTest, ABadTraceSpecEndsTheLauncherWithoutABridge) {
    ZUDConfiguration::sTraceAreas = "xyz";
    testing::internal::CaptureStderr();
    ZUDApplication application;
    EXPECT_TRUE(application.launch());
    application.shutdownServer();  // waits for the launcher thread
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Couldn't initialize trace areas with 'xyz'\n'"), std::string::npos) << err;
    EXPECT_NE(err.find("ZUDLauncher finished!\n"), std::string::npos) << err;
    EXPECT_FALSE(application.isLaunched());
    EXPECT_EQ(starts(), 0) << "no start notification";
}

// With the secure random source failing (a kernel without it: glibc's own draws then read
// /dev/urandom), the bridge still starts with its crypto up: nothing of ours seeds OpenSSL, which
// seeds itself, and the log says so.
TEST_F(ZUDLauncherTest, WithTheRandomSourceFailingTheCryptoStillComesUp) {
    // The launcher's own set-up is the one looked at.
    (void)duzuraz::crypto::OpenSSLLib::cleanup();
    application = std::make_unique<ZUDApplication>();
    bool filtered = false;
    const bool launched = launchApplication([&] {
        bool started = false;
        filtered = vaztest::runWithFailingSyscalls({SYS_getrandom}, ENOSYS, [&] { started = application->launch(); });
        return started;
    });
    if (!filtered) GTEST_SKIP() << "the kernel refuses a seccomp filter";
    ASSERT_TRUE(launched);
    EXPECT_TRUE(duzuraz::crypto::OpenSSLLib::cryptoReady());
    EXPECT_TRUE(duzuraz::crypto::OpenSSLLib::sslReady());
    EXPECT_TRUE(logged("No secure random bytes for the crypto library's seed: OpenSSL seeds itself"));
    for (const std::string& line : sink.texts())
        EXPECT_EQ(line.rfind("OpenSSLLib::init() failed", 0), std::string::npos) << line;
}

// A launch whose thread could not be made keeps no launcher: the next launch starts the bridge.
TEST_F(ZUDLauncherTest, ALaunchAfterOneWhoseThreadFailedStartsTheBridge) {
    application = std::make_unique<ZUDApplication>();
    bool first = true;
    std::vector<long> threadCalls{SYS_clone};
#ifdef SYS_clone3
    threadCalls.push_back(SYS_clone3);
#endif
    if (!vaztest::runWithFailingSyscalls(threadCalls, EAGAIN, [&] { first = application->launch(); }))
        GTEST_SKIP() << "the kernel refuses a seccomp filter";
    EXPECT_FALSE(first);
    EXPECT_EQ(application->server(), nullptr);
    EXPECT_FALSE(application->isLocalVAZ());
    ASSERT_TRUE(launchApplication([&] { return application->launch(); }));
    EXPECT_TRUE(application->isLaunched());
}

TEST_F(ZUDLauncherTest, AShutdownMeetingAStartUpWaitsForIt) {
    for (int round = 0; round < 3; ++round) {
        ZUDApplication application;
        ASSERT_TRUE(application.launch());
        application.shutdownServer();
        EXPECT_FALSE(application.isLaunched()) << round;
        EXPECT_EQ(duzuraz::zud::ZUD::instance(), nullptr) << round;
    }
}

TEST_F(ZUDLauncherTest, RequestsRacingAShutdownEndWithTheErrorResponse) {
    ASSERT_TRUE(launch());
    std::atomic<bool> stopping{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> requests;
    for (int i = 0; i < 4; ++i)
        requests.emplace_back([&] {
            while (true) {
                duzuraz::zud::StringMap arguments;
                (void)arguments.setQuery("object=vizo.device&method=sendKey&key=UP", true);
                const bool refused = duzuraz::zud::ZUD::instance()->send(duzuraz::zud::Request(&arguments)).isError();
                ++answered;
                if (stopping && refused) break;
            }
        });
    while (answered < 50) std::this_thread::yield();
    stopping = true;
    // The core stops under the requests; it is deleted only once they are done with it.
    duzuraz::zud::ZUD::instance()->shutdown();
    for (std::thread& thread : requests) thread.join();
    EXPECT_TRUE(send("object=vizo.device&property=ESN").isError());
}

TEST_F(ZUDLauncherTest, ZadoHandlerReportsWhatItDoesNotRetry) {
    ASSERT_TRUE(launch());
    attach();
    connection.clear();
    duzuraz::zud::DzObject* registration = zud()->root()->findObject("vizo.registration");
    ZUDZadoHandler handler(registration, "bind");
    handler.startTransaction(nullptr);
    handler.stopTransaction(0, 0, "", "");
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"data\":{\"origin\":\"complete\"},\"name\":\"bind\",\"object\":\"vizo.registration\",\"type\":\"Event\"}"}));

    struct Case {
        const char* name;
        uint32_t actionId, maxRetries, retryCount;
        int carriedOut;
        bool reported;
    };
    const Case cases[] = {
        {"bind", 2, 3, 3, 0, true},
        {"bind", 2, 3, 1, 1, false},
        {"bind", 12, 1, 0, 1, false},
        {"bind", 9, 5, 0, 0, true},
        {"cache.zado", 2, 3, 3, 0, false},
        {"cache.zado", 2, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        connection.clear();
        ZUDZadoHandler one(registration, c.name);
        one.startTransaction(nullptr);
        EXPECT_EQ(one.handleActionId(nullptr, c.actionId, 7, "text", "en", c.maxRetries, c.retryCount), c.carriedOut)
            << c.name << " " << c.actionId;
        bool reported = false;
        for (const std::string& text : connection.texts())
            reported = reported || text.find("\"origin\":\"handleActionId\"") != std::string::npos;
        EXPECT_EQ(reported, c.reported) << c.name << " " << c.actionId << " " << c.retryCount;
        connection.clear();
        one.stopTransaction(c.actionId, 7, "text", "en");
        bool stopReported = false, complete = false;
        for (const std::string& text : connection.texts()) {
            stopReported = stopReported || text.find("\"origin\":\"stopTransaction\"") != std::string::npos;
            complete = complete || text.find("\"origin\":\"complete\"") != std::string::npos;
        }
        EXPECT_TRUE(complete);
        EXPECT_EQ(stopReported, !c.reported) << "an action already reported ends with complete alone";
    }

    connection.clear();
    ZUDZadoHandler detached(nullptr, "bind");
    detached.reportNetworkingError();
    EXPECT_EQ(detached.handleActionId(nullptr, 9, 0, "", "", 0, 0), 0);
    EXPECT_TRUE(connection.texts().empty());
}
