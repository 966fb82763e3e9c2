/*
 * Drives VazLib through construction, start, registration, deactivation and stop, with a local
 * stub answering for the service. A test builds its own library and then points the service URL at
 * the stub. That order is forced: the system data holding the URL exists only while a library
 * does, and start() soon sends a ping. Services are reached through process-wide registries, so
 * the tests look there to see what the library set up, changed or removed. Where timing matters, a
 * manual clock is advanced while the library's worker runs in real time.
 */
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
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"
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
using Bytes = std::vector<uint8_t>;

namespace {

using Handler = vaztest::RecordingZadoHandler;

// Waits in real time for the worker thread while moving the manual clock on; the limit only
// stops a broken test.
bool runUntil(vaztest::ManualTime& clock, const std::function<bool()>& condition, uint64_t stepMs = 1) {
    // The limit uses the real steady clock, so it still expires when the manual clock has no
    // effect on the awaited condition.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        // The condition is tested first, so one that already holds leaves the clock untouched.
        // Otherwise each pass adds stepMs of manual time for at least 1 ms of real time: a step of
        // 10 runs the clock up to ten times as fast.
        clock.advance(stepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Stops the library on another thread while the manual clock moves, so that a periodic action
// still due can run or be given up.
void stopWhileTicking(VazLib& lib, vaztest::ManualTime& clock) {
    // Written by the stopper thread and polled by this one, hence atomic.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(lib.stop(), DZErr_OK);
        stopped = true;
    });
    // EXPECT instead of ASSERT lets control go on to join(); leaving with a joinable thread would
    // terminate the process.
    EXPECT_TRUE(runUntil(clock, [&] { return stopped.load(); }, 10));
    stopper.join();
}

// Counts deregistration events for as long as it lives. Tests declare it after the library, so it
// is destroyed first and does not hear events from the library's own teardown.
struct DeregistrationCounter : util::EventDispatcher::Listener {
    DeregistrationCounter() { util::EventDispatcher::listen(this, util::EventDispatcher::Deregistered); }
    ~DeregistrationCounter() override { util::EventDispatcher::ignore(this, util::EventDispatcher::Deregistered); }
    void receive(util::EventDispatcher::Event) override { ++count; }
    std::atomic<int> count{0};
};

class VazLibTest : public vaztest::LibraryLauncher {
protected:
    // Runs before a test body builds its VazLib, so the versions are in place when the library
    // first needs them.
    VazLibTest() {
        // The versions every posted request names, the same as in the exchange tests.
        host.host->version = vaztest::VersionedSystemControl::kSoftwareVersion;
        host.host->certification = vaztest::VersionedSystemControl::kCertificationVersion;
    }
    ~VazLibTest() override {
        // The injected failure is static state. Resetting it here, even after a failed assertion,
        // keeps it out of the next test.
        http::HttpLib::setFailingShareOptionForTesting(0);
    }

    // Null before a library is constructed and again after it is destroyed, so callers that
    // dereference it need a living VazLib.
    static std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
    // The library pings the service when it starts: the stand-in answers, never the real one.
    void pointAtStub() { systemData()->setZadoUrl(stub.url("/zado/controller")); }
    // Needs a living VazLib too: the device system is gone once the library is destroyed, and the
    // result is dereferenced unchecked.
    static device::FileSystem& device() {
        return *std::dynamic_pointer_cast<device::FileSystem>(device::DeviceLib::getSystem());
    }
    std::string caFile() const { return ca.rootFile(); }
    // This file exists on disk while the device is registered and must vanish on deactivation.
    std::string activatedFlag() const { return root.pathFor("data/var/vaz/activated"); }

    std::shared_ptr<Handler> handler = std::make_shared<Handler>();
    // Must stay above the stub: members are initialized in declaration order, and the stub takes
    // its certificate and key paths from here.
    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    vaztest::ZadoStub stub{ca.path("twoips.chain"), ca.path("twoips.key")};
};

TEST_F(VazLibTest, ConstructionBringsTheServicesUpAndDestructionTakesThemDownTwice) {
    // The second round shows that teardown left nothing behind that would keep a new library from
    // starting up.
    for (int round = 0; round < 2; ++round) {
        {
            VazLib lib(caFile());
            ASSERT_TRUE(systemData()) << round;
            EXPECT_EQ(systemData()->encryptionType(), config::SystemData::FULL_ENCRYPTION);
            EXPECT_TRUE(systemcontrol::SystemControlRegistry::getSystemControl());
            EXPECT_TRUE(rodo::RODOLib::initialized());
            // ASSERT guards the dereference on the next line.
            ASSERT_TRUE(http::HttpLib::data());
            EXPECT_EQ(http::HttpLib::data()->caFile, caFile());
            EXPECT_TRUE(zado::ZadoRegistry::getAuthorizationManager());
            EXPECT_FALSE(lib.getMediaControl());
            EXPECT_FALSE(lib.isRegistered());
        }
        // The inner scope has closed, so the destructor has run and every registry must be empty.
        EXPECT_FALSE(systemData());
        EXPECT_FALSE(systemcontrol::SystemControlRegistry::getSystemControl());
        EXPECT_FALSE(device::DeviceLib::getSystem());
        EXPECT_FALSE(rodo::RODOLib::initialized());
        EXPECT_FALSE(http::HttpLib::data());
        EXPECT_FALSE(zado::ZadoRegistry::getAuthorizationManager());
    }
}

TEST_F(VazLibTest, HttpStartFailureIsLoggedAndStreamsAnswerUninitialized) {
    // The sink and the injected failure both come before the library, because the error is logged
    // during construction.
    vaztest::RecordingSink sink;
    http::HttpLib::setFailingShareOptionForTesting(1);
    VazLib lib(caFile());
    bool logged = false;
    for (const auto& message : sink.messages())
        logged |= message.traceArea == &DURAdiroz::TRACE_STARTUP && message.level == DURAdiroz::Log::Error;
    EXPECT_TRUE(logged);
    // A stream is still handed out after the failed start. It is open() that fails, and with the
    // uninitialized error instead of a connection error for the address given.
    std::shared_ptr<http::IHttpStream> stream = http::HttpLib::getStream(false);
    http::IHttpStream::Request request;
    request.url = "https://127.0.0.1:1/";
    EXPECT_FALSE(stream->open(request));
    EXPECT_EQ(stream->lastError(), DZErr_Uninitialized);
}

TEST_F(VazLibTest, StartLogsTheBootRunsOnePingAndInstallsMediaControl) {
    // Created before the library, so the library runs on manual time from the beginning.
    vaztest::ManualTime clock(pf::Date::now());
    VazLib lib(caFile());
    pointAtStub();
    // A null handler is refused before anything is installed, which leaves the library free to
    // start properly further down.
    EXPECT_EQ(lib.start(nullptr), DZErr_BadParameter);
    // Pins the numeric value of the code, so that renumbering the enum is noticed.
    EXPECT_EQ(static_cast<uint32_t>(DZErr_BadParameter), 0xF0000005u);
    EXPECT_FALSE(lib.getMediaControl());
    EXPECT_FALSE(lib.zadoLogSink());

    vaztest::RecordingSink sink;
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    ASSERT_TRUE(lib.zadoLogSink());
    // The compiler's date pads a day below ten with a space, as in "Jan  5 2024", so the first day
    // character may be a blank.
    const std::regex banner(
        "Booting: BUILD_DATE [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}, BUILD_TIME [0-9]{2}:[0-9]{2}:[0-9]{2}, "
        "VERSION_NUMBER 3\\.1sm\n");
    // The boot messages must reach both an ordinary sink and the library's own log sink, in the
    // same order.
    for (const auto& received : {sink.messages(), lib.zadoLogSink()->messages()}) {
        // The size stands for "not found". A missing banner fails the first comparison below, as
        // no index is greater than the size, and a missing startup message fails the second.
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
    // The ping is sent from the worker thread, so its arrival has to be awaited.
    ASSERT_TRUE(runUntil(clock, [&] { return stub.count() == 1; }));
    EXPECT_EQ(stub.records()[0].path, "/zado/controller/2.11/ping");
    EXPECT_EQ(lib.start(handler), DZErr_InvalidStateTransition);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_InvalidStateTransition), 0xF000001Eu);
    // Moves the clock 2 s on in steps of 100 ms, giving a repeating action the chance to show
    // itself.
    for (int i = 0; i < 20; ++i) clock.advance(100);
    EXPECT_EQ(stub.count(), 1u) << "the ping does not repeat";

    // The stop hands the log batch to the worker, which takes it once the clock moves on.
    stopWhileTicking(lib, clock);
    EXPECT_FALSE(lib.getMediaControl());
    EXPECT_FALSE(zado::ZadoRegistry::getPlaydataPersistor());
    // Stopping a stopped library succeeds and changes nothing that would prevent the restart
    // below.
    EXPECT_EQ(lib.stop(), DZErr_OK);
    EXPECT_EQ(lib.start(handler), DZErr_OK) << "a stopped library starts again";
    EXPECT_TRUE(lib.getMediaControl());
    stopWhileTicking(lib, clock);
}

TEST_F(VazLibTest, StopAbortsAHangingActionAfterFiveSeconds) {
    vaztest::ManualTime clock(pf::Date::now());
    // The stub takes the ping and never answers, so the worker is still busy when stop() is
    // called.
    stub.script("ping", {pf::Value::dictionary({{"hang", true}})});
    VazLib lib(caFile());
    pointAtStub();
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    // Stopping earlier could find the ping not yet sent, and nothing would be hanging.
    ASSERT_TRUE(runUntil(clock, [&] { return stub.count() == 1; }));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(lib.stop(), DZErr_OK);
        stopped = true;
    });
    // The clock is manual: before 5 s of it have passed, stop cannot have given up waiting.
    for (int i = 0; i < 49; ++i) {
        // 49 steps of 100 ms make 4.9 s, just short of the five seconds that stop() allows.
        clock.advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(stopped);
    // Further steps carry the clock past five seconds. The hanging ping is then given up, and
    // stop() still reports success.
    EXPECT_TRUE(runUntil(clock, [&] { return stopped.load(); }, 100));
    stopper.join();
    EXPECT_FALSE(lib.getMediaControl());
}

// The stop hands the waiting log batch to the worker while another action (the start's ping,
// which the service answers late) still runs there: the batch is sent before the worker goes.
TEST_F(VazLibTest, TheLastLogBatchHandedToAStoppingLibraryReachesTheService) {
    vaztest::ManualTime clock(pf::Date::now());
    stub.script("ping", {pf::Value::dictionary({{"delay", 0.5}})});
    VazLib lib(caFile());
    pointAtStub();
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    systemData()->setLogLevel(DURAdiroz::Log::Info);
    // The stub has the ping but holds back its answer, so the worker is occupied when the message
    // below is logged.
    ASSERT_TRUE(runUntil(clock, [&] { return stub.count() == 1; }));
    DURAdiroz::Log::error(DURAdiroz::TRACE_STARTUP, "the last words before the stop");

    // The clock moves about as fast as real time, so the ping's late answer comes well within
    // the stop's five seconds.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        EXPECT_EQ(lib.stop(), DZErr_OK);
        stopped = true;
    });
    EXPECT_TRUE(runUntil(clock, [&] { return stopped.load(); }));
    stopper.join();

    // Counted only for the failure text, which then tells "no batch came" from "a batch came
    // without the message".
    int batches = 0;
    bool sent = false;
    // The message may be in any of the batches, so all their lines are searched.
    for (const auto& record : stub.records()) {
        if (record.path != "/zado/controller/2.11/logblob") continue;
        ++batches;
        for (const std::string& line : record.logLines)
            sent |= line.find("\"msg=the last words before the stop\"") != std::string::npos;
    }
    EXPECT_TRUE(sent) << batches << " batches";
    EXPECT_EQ(stub.records()[0].path, "/zado/controller/2.11/ping");
}

TEST_F(VazLibTest, RegistrationProvisionsByAuthenticationType) {
    VazLib lib(caFile());
    pointAtStub();
    stub.setGroup(util::AuthHelpers::kDiffieHellmanParams);
    const vaztest::DeviceIdentity& identity = vaztest::DeviceIdentity::shared();
    // Supplies the material the provisioning types use: certificate and private key for one, a
    // ticket for another. It is static and is cleared after the loop.
    device::DeviceCredentials credentials;
    credentials.ncf_x509PemCert = identity.certificatePem;
    credentials.ncf_x509PrivKey = identity.keyPem;
    credentials.ncf_npTicket = {'n', 'p'};
    device::DeviceCredentials::setForTesting(credentials);
    const pf::Value none;
    // Twelve hours ahead, in seconds: 12 * 3600 = 43200, so the ticket is still valid while the
    // cases run.
    const uint64_t expiration = static_cast<uint64_t>(pf::Date::now().timeIntervalSince1970()) + 12 * 3600;
    const pf::Value registered = vaztest::ZadoStub::registered("TICKET", expiration, "zid", "szid");
    // One row gives the device's authentication type, the stub's two answers, the expected result
    // and the endpoints expected in order. A null provision means that no provisioning is
    // expected.
    struct Case {
        uint32_t type;
        pf::Value provision;     // the stand-in's answer to the provisioning
        pf::Value registration;  // and to the registration
        DZErrors result;
        std::vector<std::string> posted;
    };
    // Type 7 registers directly, while 2, 4 and 5 provision first. A failed provisioning ends the
    // attempt, so "register" is then absent from the posted list even though the stub would have
    // accepted it.
    const Case cases[] = {
        {7, none, registered, DZErr_OK, {"register"}},
        {7, none, vaztest::ZadoStub::error(1), DZErr_ZADOResponseFailed, {"register"}},
        {7, none, pf::Value::dictionary({{"status", 404}}), DZErr_ZADOResponseFailed, {"register"}},
        // A success whose credentials cannot be stored registered nothing.
        {7, none, vaztest::ZadoStub::registered("TICKET", expiration, "zid", "szid", {"rs"}), DZErr_ZADOResponseFailed,
         {"register"}},
        {2, vaztest::ZadoStub::error(1), registered, DZErr_ZADOResponseFailed, {"x509provision"}},
        {2, vaztest::ZadoStub::provisioned(), registered, DZErr_OK, {"x509provision", "register"}},
        // Nor is a provisioning success whose keys cannot be derived.
        {2, vaztest::ZadoStub::provisioned({"rs"}), registered, DZErr_ZADOResponseFailed, {"x509provision"}},
        // This client has no link credentials to sign with: nothing goes out.
        {4, vaztest::ZadoStub::provisioned(), registered, DZErr_ZADOResponseFailed, {}},
        {5, vaztest::ZadoStub::provisioned(), vaztest::ZadoStub::error(1), DZErr_ZADOResponseFailed,
         {"npticketprovision", "register"}},
    };
    EXPECT_EQ(static_cast<uint32_t>(DZErr_ZADOResponseFailed), 0xF0000021u);
    for (const Case& c : cases) {
        // Both ways of registering must behave alike for every row.
        for (bool byEmail : {true, false}) {
            // Forgets the previous round's registration, so isRegistered() reports on this round
            // alone. The stub is reset afterwards, which also drops anything recorded up to here.
            lib.deactivate();
            stub.reset();
            stub.setGroup(util::AuthHelpers::kDiffieHellmanParams);
            // All three provisioning endpoints get the same answer, so the posted list alone shows
            // which one the type selects.
            for (const char* provision : {"x509provision", "ecclinkprovision", "npticketprovision"})
                stub.script(provision, {c.provision.isNull() ? pf::Value::dictionary() : c.provision});
            stub.script("register", {c.registration});
            device().setAuthenticationTypeForTesting(c.type);
            const DZErrors result = byEmail ? lib.registerByEmailPassword("a@b.c", "secret", handler)
                                            : lib.registerByDuzurazID("zid", "szid", handler);
            EXPECT_EQ(result, c.result) << c.type << " " << byEmail;
            std::vector<std::string> posted;
            // Keeps the part after the last slash: "/zado/controller/2.11/ping" would become
            // "ping".
            for (const auto& record : stub.records()) posted.push_back(record.path.substr(record.path.rfind('/') + 1));
            EXPECT_EQ(posted, c.posted) << c.type << " " << byEmail;
            EXPECT_EQ(lib.isRegistered(), c.result == DZErr_OK) << c.type << " " << byEmail;
        }
    }
    device::DeviceCredentials::clear();
    // Back to the type that needs no provisioning, before the remaining calls.
    device().setAuthenticationTypeForTesting(7);
    stub.reset();

    // A missing handler is rejected before any request is made, as the count of 0 confirms.
    EXPECT_EQ(lib.registerByEmailPassword("a@b.c", "secret", nullptr), DZErr_BadParameter);
    EXPECT_EQ(lib.getDeviceDuzurazID(nullptr), DZErr_BadParameter);
    EXPECT_EQ(lib.pingDuzuraz(nullptr), DZErr_BadParameter);
    EXPECT_EQ(stub.count(), 0u);

    // Scripted answers are used up in order: the first call gets the error, the second the ids.
    stub.script("deviceduzurazid", {vaztest::ZadoStub::error(1), vaztest::ZadoStub::deviceId("dz", "sdz")});
    EXPECT_EQ(lib.getDeviceDuzurazID(handler), DZErr_ZADOResponseFailed);
    EXPECT_EQ(lib.getDeviceDuzurazID(handler), DZErr_OK);
    EXPECT_EQ(systemData()->duzurazIDCookie(), (config::SystemData::IdPair{"dz", "sdz"}));

    // The 7 is a marker. The refused answer carries a serverTime of 99, yet the caller's value
    // must stay 7; only a successful ping may write it.
    uint32_t serverTime = 7;
    pf::Value refused = vaztest::ZadoStub::error(3);
    refused.setObjectForKey(99, "serverTime");
    stub.script("ping", {refused, pf::Value::dictionary()});
    EXPECT_EQ(lib.pingDuzuraz(handler, &serverTime), DZErr_ZADOResponseFailed);
    EXPECT_EQ(serverTime, 7u);
    EXPECT_EQ(lib.pingDuzuraz(handler, &serverTime), DZErr_OK);
    EXPECT_EQ(serverTime, 1388534400u);

    // Without device accounts the check has nothing to ask.
    const size_t posts = stub.count();
    VazLib::DeactivateListener listener;
    EXPECT_EQ(lib.massDeactivationCheck(listener), DZErr_OK);
    EXPECT_EQ(stub.count(), posts);

    // Each call hands the caller a separate object to own.
    std::unique_ptr<IRegister> first = lib.getRegister(), second = lib.getRegister();
    EXPECT_TRUE(first && second && first != second);
}

// Builds the registered state by hand instead of through an exchange, so the deactivation tests do
// not depend on the registration path.
class VazLibRegistered : public VazLibTest {
protected:
    // The state a successful registration of account "1" leaves behind.
    void registerAccount() {
        auto accounts = config::DeviceAccounts::instance();
        std::string key;
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(accounts->createAccount(key), DZErr_OK);
        ASSERT_EQ(accounts->setCurrentAccount(key), DZErr_OK);
        systemData()->setAuthData(rodotest_bytes("ticket"), {"zid", "szid"}, 1388534400);
        systemData()->setDuzurazID({"zid", "szid"});
        systemData()->setStreamDownloadSpeedRecord("speed");
        // Both the lasting and the ephemeral pair are filled, so expectNoKeys() would notice if
        // deactivation cleared just one of them.
        crypto::RodoCryptoFactory::setKeys(Bytes(16, 1), Bytes(32, 2));
        crypto::RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
        // Confirms that the flag is there first; otherwise its absence after deactivation would
        // prove nothing.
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
    // A running total held by a shared instance, so tests note it beforehand and compare the
    // difference.
    uint64_t manifestClears() {
        return mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->manifestCacheClears();
    }
};

TEST_F(VazLibRegistered, DeactivateForgetsTheCurrentAccountsCredentials) {
    VazLib lib(caFile());
    registerAccount();
    ASSERT_TRUE(lib.isRegistered());
    // Subscribed after the account is set up, so only events from the deactivation are counted.
    DeregistrationCounter deregistrations;
    const uint64_t clears = manifestClears();

    lib.deactivate();
    EXPECT_FALSE(lib.isRegistered());
    expectNoKeys();
    // A default-constructed pair stands for "no id".
    EXPECT_EQ(systemData()->duzurazID(), config::SystemData::IdPair());
    EXPECT_EQ(systemData()->streamDownloadSpeedRecord(), "");
    // Exactly one more: the cache must be cleared, and not twice.
    EXPECT_EQ(manifestClears(), clears + 1);
    EXPECT_EQ(deregistrations.count, 1);
    EXPECT_FALSE(std::filesystem::exists(activatedFlag()));
    EXPECT_EQ(systemData()->currentDeviceAccount(), "1") << "the account itself stays";
}

TEST_F(VazLibRegistered, DeactivateAllLeavesOnlyTheStoreStamps) {
    VazLib lib(caFile());
    pointAtStub();
    // The library is started so that the playdata persistor exists and takes part in the clearing.
    ASSERT_EQ(lib.start(handler), DZErr_OK);
    registerAccount();
    // Leaves a playdata entry behind, so the check of the protected entries has something that
    // must have been removed.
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
    // Works as a list of permitted keys: anything else that survives, including keys added in
    // future, fails here and is printed with its value.
    for (const auto& [key, value] : systemDataEntries())
        EXPECT_TRUE(key == "wc" || key == "ver" || key == "CHECKSUM") << key << " = " << value;
    // The playdata persistor's clear writes its two keys back as empty texts: no report.
    for (const auto& [key, value] : protectedEntries())
        EXPECT_TRUE(key == "CHECKSUM" || ((key == "s/PD" || key == "s/PDQ") && value.empty())) << key << " = " << value;
}

}  // namespace
