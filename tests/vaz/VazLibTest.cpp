#include "vaz/vurozu-core/src/VazLib.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/LibraryLauncher.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoStub.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

using namespace duzuraz;
using zado::ZadoRequestScript;
using Reply = ZadoRequestScript::Reply;
using Bytes = std::vector<uint8_t>;

namespace {

using Handler = vaztest::RecordingZadoHandler;

// Waits in real time for the worker thread while moving the manual clock on; the limit only
// stops a broken test.
bool runUntil(vaztest::ManualTime& clock, const std::function<bool()>& condition, uint64_t stepMs = 1) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        clock.advance(stepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Stops the library on another thread while the manual clock moves, so that a periodic action
// still due can run or be given up.
void stopWhileTicking(VazLib& lib, vaztest::ManualTime& clock) {
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(lib.stop(), DZErr_OK);
        stopped = true;
    });
    EXPECT_TRUE(runUntil(clock, [&] { return stopped.load(); }, 10));
    stopper.join();
}

struct DeregistrationCounter : util::EventDispatcher::Listener {
    DeregistrationCounter() { util::EventDispatcher::listen(this, util::EventDispatcher::Deregistered); }
    ~DeregistrationCounter() override { util::EventDispatcher::ignore(this, util::EventDispatcher::Deregistered); }
    void receive(util::EventDispatcher::Event) override { ++count; }
    std::atomic<int> count{0};
};

class VazLibTest : public vaztest::LibraryLauncher {
protected:
    VazLibTest() {
        ZadoRequestScript::reset();
        // The versions every posted request names, the same as in the exchange tests.
        host.host->version = vaztest::VersionedSystemControl::kSoftwareVersion;
        host.host->certification = vaztest::VersionedSystemControl::kCertificationVersion;
    }
    ~VazLibTest() override {
        ZadoRequestScript::reset();
        http::HttpLib::setFailingShareOptionForTesting(0);
    }

    static std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
    // The library pings the service when it starts: the stand-in answers, never the real one.
    void pointAtStub() { systemData()->setZadoUrl(stub.url("/zado/controller")); }
    static device::FileSystem& device() {
        return *std::dynamic_pointer_cast<device::FileSystem>(device::DeviceLib::getSystem());
    }
    std::string caFile() const { return ca.rootFile(); }
    std::string activatedFlag() const { return root.pathFor("data/var/vaz/activated"); }

    std::shared_ptr<Handler> handler = std::make_shared<Handler>();
    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    vaztest::ZadoStub stub{ca.path("twoips.chain"), ca.path("twoips.key")};
};

TEST_F(VazLibTest, ConstructionBringsTheServicesUpAndDestructionTakesThemDownTwice) {
    for (int round = 0; round < 2; ++round) {
        {
            VazLib lib(caFile());
            ASSERT_TRUE(systemData()) << round;
            EXPECT_EQ(systemData()->encryptionType(), config::SystemData::FULL_ENCRYPTION);
            EXPECT_TRUE(systemcontrol::SystemControlRegistry::getSystemControl());
            EXPECT_TRUE(rodo::RODOLib::initialized());
            ASSERT_TRUE(http::HttpLib::data());
            EXPECT_EQ(http::HttpLib::data()->caFile, caFile());
            EXPECT_TRUE(zado::ZadoRegistry::getAuthorizationManager());
            EXPECT_FALSE(lib.getMediaControl());
            EXPECT_FALSE(lib.isRegistered());
        }
        EXPECT_FALSE(systemData());
        EXPECT_FALSE(systemcontrol::SystemControlRegistry::getSystemControl());
        EXPECT_FALSE(device::DeviceLib::getSystem());
        EXPECT_FALSE(rodo::RODOLib::initialized());
        EXPECT_FALSE(http::HttpLib::data());
        EXPECT_FALSE(zado::ZadoRegistry::getAuthorizationManager());
    }
}

TEST_F(VazLibTest, HttpStartFailureIsLoggedAndStreamsAnswerUninitialized) {
    vaztest::RecordingSink sink;
    http::HttpLib::setFailingShareOptionForTesting(1);
    VazLib lib(caFile());
    bool logged = false;
    for (const auto& message : sink.messages())
        logged |= message.traceArea == &DURAdiroz::TRACE_STARTUP && message.level == DURAdiroz::Log::Error;
    EXPECT_TRUE(logged);
    std::shared_ptr<http::IHttpStream> stream = http::HttpLib::getStream(false);
    http::IHttpStream::Request request;
    request.url = "https://127.0.0.1:1/";
    EXPECT_FALSE(stream->open(request));
    EXPECT_EQ(stream->lastError(), DZErr_Uninitialized);
}

TEST_F(VazLibTest, StartLogsTheBootRunsOnePingAndInstallsMediaControl) {
    vaztest::ManualTime clock(pf::Date::now());
    VazLib lib(caFile());
    pointAtStub();
    EXPECT_EQ(lib.start(nullptr), DZErr_BadParameter);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_BadParameter), 0xF0000005u);
    EXPECT_FALSE(lib.getMediaControl());
    EXPECT_FALSE(lib.zadoLogSink());

    vaztest::RecordingSink sink;
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    ASSERT_TRUE(lib.zadoLogSink());
    const std::regex banner(
        "Booting: BUILD_DATE [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}, BUILD_TIME [0-9]{2}:[0-9]{2}:[0-9]{2}, "
        "VERSION_NUMBER 3\\.1sm\n");
    for (const auto& received : {sink.messages(), lib.zadoLogSink()->messages()}) {
        size_t bannerAt = received.size(), startupAt = received.size();
        for (size_t i = 0; i < received.size(); ++i) {
            const auto& message = received[i];
            if (message.traceArea != &DURAdiroz::TRACE_STARTUP || message.level != DURAdiroz::Log::Info) continue;
            if (std::regex_match(message.text, banner)) bannerAt = i;
            auto sdkver = message.tags.find("sdkver");
            if (message.type == DURAdiroz::Log::Message::Startup && sdkver != message.tags.end() &&
                sdkver->second == "3.1sm")
                startupAt = i;
        }
        EXPECT_LT(bannerAt, startupAt);
        EXPECT_LT(startupAt, received.size());
    }

    EXPECT_TRUE(lib.getMediaControl());
    EXPECT_TRUE(zado::ZadoRegistry::getPlaydataPersistor());
    ASSERT_TRUE(runUntil(clock, [&] { return stub.count() == 1; }));
    EXPECT_EQ(stub.records()[0].path, "/zado/controller/2.11/ping");
    EXPECT_EQ(lib.start(handler), DZErr_InvalidStateTransition);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_InvalidStateTransition), 0xF000001Eu);
    for (int i = 0; i < 20; ++i) clock.advance(100);
    EXPECT_EQ(stub.count(), 1u) << "the ping does not repeat";

    EXPECT_EQ(lib.stop(), DZErr_OK);
    EXPECT_FALSE(lib.getMediaControl());
    EXPECT_FALSE(zado::ZadoRegistry::getPlaydataPersistor());
    EXPECT_EQ(lib.stop(), DZErr_OK);
    EXPECT_EQ(lib.start(handler), DZErr_OK) << "a stopped library starts again";
    EXPECT_TRUE(lib.getMediaControl());
    stopWhileTicking(lib, clock);
}

TEST_F(VazLibTest, StopAbortsAHangingActionAfterFiveSeconds) {
    vaztest::ManualTime clock(pf::Date::now());
    stub.script("ping", {pf::Value::dictionary({{"hang", true}})});
    VazLib lib(caFile());
    pointAtStub();
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    ASSERT_TRUE(runUntil(clock, [&] { return stub.count() == 1; }));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(lib.stop(), DZErr_OK);
        stopped = true;
    });
    // The clock is manual: before 5 s of it have passed, stop cannot have given up waiting.
    for (int i = 0; i < 49; ++i) {
        clock.advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(runUntil(clock, [&] { return stopped.load(); }, 100));
    stopper.join();
    EXPECT_FALSE(lib.getMediaControl());
}

TEST_F(VazLibTest, RegistrationProvisionsByAuthenticationType) {
    VazLib lib(caFile());
    pointAtStub();
    struct Case {
        uint32_t type;
        Reply provision;
        Reply registration;
        DZErrors result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {7, Reply::Success, Reply::Success, DZErr_OK, {"RegisterRequest"}},
        {7, Reply::None, Reply::Failure, DZErr_ZADOResponseFailed, {"RegisterRequest"}},
        {7, Reply::None, Reply::None, DZErr_ZADOResponseFailed, {"RegisterRequest"}},
        {2, Reply::Failure, Reply::Success, DZErr_ZADOResponseFailed, {"X509ProvisionRequest"}},
        {2, Reply::None, Reply::Success, DZErr_OK, {"X509ProvisionRequest", "RegisterRequest"}},
        {4, Reply::Success, Reply::Success, DZErr_OK, {"ECCLinkProvisionRequest", "RegisterRequest"}},
        {5, Reply::Success, Reply::Failure, DZErr_ZADOResponseFailed, {"NPTicketProvisionRequest", "RegisterRequest"}},
    };
    EXPECT_EQ(static_cast<uint32_t>(DZErr_ZADOResponseFailed), 0xF0000021u);
    for (const Case& c : cases) {
        for (bool byEmail : {true, false}) {
            ZadoRequestScript::reset();
            for (const char* provision : {"X509ProvisionRequest", "ECCLinkProvisionRequest", "NPTicketProvisionRequest"})
                ZadoRequestScript::setReply(provision, c.provision);
            ZadoRequestScript::setReply("RegisterRequest", c.registration);
            device().setAuthenticationTypeForTesting(c.type);
            const DZErrors result = byEmail ? lib.registerByEmailPassword("a@b.c", "secret", handler)
                                            : lib.registerByDuzurazID("zid", "szid", handler);
            EXPECT_EQ(result, c.result) << c.type << " " << byEmail;
            EXPECT_EQ(ZadoRequestScript::calls(), c.calls) << c.type << " " << byEmail;
        }
    }

    ZadoRequestScript::reset();
    EXPECT_EQ(lib.registerByEmailPassword("a@b.c", "secret", nullptr), DZErr_BadParameter);
    EXPECT_EQ(lib.getDeviceDuzurazID(nullptr), DZErr_BadParameter);
    EXPECT_EQ(lib.pingDuzuraz(nullptr), DZErr_BadParameter);
    EXPECT_TRUE(ZadoRequestScript::calls().empty());
    EXPECT_EQ(stub.count(), 0u);

    EXPECT_EQ(lib.getDeviceDuzurazID(handler), DZErr_ZADOResponseFailed);
    ZadoRequestScript::setReply("DeviceDuzurazIDRequest", Reply::Success);
    EXPECT_EQ(lib.getDeviceDuzurazID(handler), DZErr_OK);

    uint32_t serverTime = 7;
    device().setAuthenticationTypeForTesting(7);  // no keys: a plain ping, signed with the empty key
    pf::Value refused = vaztest::ZadoStub::error(3);
    refused.setObjectForKey(99, "serverTime");
    stub.script("ping", {refused, pf::Value::dictionary()});
    EXPECT_EQ(lib.pingDuzuraz(handler, &serverTime), DZErr_ZADOResponseFailed);
    EXPECT_EQ(serverTime, 7u);
    EXPECT_EQ(lib.pingDuzuraz(handler, &serverTime), DZErr_OK);
    EXPECT_EQ(serverTime, 1388534400u);

    VazLib::DeactivateListener listener;
    EXPECT_EQ(lib.massDeactivationCheck(listener), DZErr_ZADOResponseFailed);
    ZadoRequestScript::setReply("ZadoDeactivateChecker", Reply::Success);
    EXPECT_EQ(lib.massDeactivationCheck(listener), DZErr_OK);

    std::unique_ptr<IRegister> first = lib.getRegister(), second = lib.getRegister();
    EXPECT_TRUE(first && second && first != second);
}

class VazLibRegistered : public VazLibTest {
protected:
    // The state a successful registration of account "1" leaves behind.
    void registerAccount() {
        auto accounts = config::DeviceAccounts::instance();
        std::string key;
        ASSERT_EQ(accounts->createAccount(key), DZErr_OK);
        ASSERT_EQ(accounts->setCurrentAccount(key), DZErr_OK);
        systemData()->setAuthData(rodotest_bytes("ticket"), {"zid", "szid"}, 1388534400);
        systemData()->setDuzurazID({"zid", "szid"});
        systemData()->setStreamDownloadSpeedRecord("speed");
        crypto::RodoCryptoFactory::setKeys(Bytes(16, 1), Bytes(32, 2));
        crypto::RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
        ASSERT_TRUE(std::filesystem::exists(activatedFlag()));
    }
    static Bytes rodotest_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
    static void expectNoKeys() {
        Bytes encryption, hmac;
        crypto::RodoCryptoFactory::getKeys(encryption, hmac);
        EXPECT_TRUE(encryption.empty() && hmac.empty());
        crypto::RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
        EXPECT_TRUE(encryption.empty() && hmac.empty());
    }
    uint64_t manifestClears() {
        return mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->manifestCacheClears();
    }
};

TEST_F(VazLibRegistered, DeactivateForgetsTheCurrentAccountsCredentials) {
    VazLib lib(caFile());
    registerAccount();
    ASSERT_TRUE(lib.isRegistered());
    DeregistrationCounter deregistrations;
    const uint64_t clears = manifestClears();

    lib.deactivate();
    EXPECT_FALSE(lib.isRegistered());
    expectNoKeys();
    EXPECT_EQ(systemData()->duzurazID(), config::SystemData::IdPair());
    EXPECT_EQ(systemData()->streamDownloadSpeedRecord(), "");
    EXPECT_EQ(manifestClears(), clears + 1);
    EXPECT_EQ(deregistrations.count, 1);
    EXPECT_FALSE(std::filesystem::exists(activatedFlag()));
    EXPECT_EQ(systemData()->currentDeviceAccount(), "1") << "the account itself stays";
}

TEST_F(VazLibRegistered, DeactivateAllLeavesOnlyTheStoreStamps) {
    VazLib lib(caFile());
    pointAtStub();
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    registerAccount();
    config::Configuration::getInstance()->set(config::SystemKeys::Playdata, "records", false);
    DeregistrationCounter deregistrations;
    const uint64_t clears = manifestClears();

    lib.deactivateAll();
    EXPECT_EQ(deregistrations.count, 1);
    EXPECT_FALSE(std::filesystem::exists(activatedFlag()));
    EXPECT_FALSE(lib.isRegistered());
    expectNoKeys();
    EXPECT_TRUE(config::DeviceAccounts::instance()->getDeviceAccounts().empty());
    EXPECT_EQ(systemData()->currentDeviceAccount(), "");
    EXPECT_EQ(manifestClears(), clears + 1);
    for (const auto& [key, value] : systemDataEntries())
        EXPECT_TRUE(key == "wc" || key == "ver" || key == "CHECKSUM") << key << " = " << value;
    for (const auto& [key, value] : protectedEntries()) EXPECT_EQ(key, "CHECKSUM");
}

}  // namespace
