// The facade's bridge objects against the real bridge and the ZADO stand-in.
#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazFacadeAPI.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/DuzurazVizo.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"
#include "tests/vaz/support/BridgeFixture.h"
#include "tests/vaz/support/Gate.h"
#include "vaz/app/zud/DzObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using duzuraztest::EventRecorder;

namespace {

// The test host, with the facade's end of the connection.
struct FacadeTestHost final : vaztest::TestHost {
    void objectsync() override { DuzurazFacadeAPI::sharedInstance()->objectsync(); }
    void writeResponse(std::string json) override {
        DuzurazFacadeAPI::sharedInstance()->writeResponse(json);
        TestHost::writeResponse(std::move(json));
    }
    void cleanup() override { DuzurazFacadeAPI::sharedInstance()->cleanup(); }
};

class DuzurazFacadeAPIBridge : public vaztest::BridgeFixture {
protected:
    DuzurazFacadeAPIBridge() {
        vizo->resetForTesting();
        auto facadeHost = std::make_shared<FacadeTestHost>();
        facadeHost->version = host.host->version;
        facadeHost->certification = host.host->certification;
        facadeHost->zadoUrl = host.host->zadoUrl;
        facadeHost->caPath = host.host->caPath;
        host.host = facadeHost;
        duzuraz::DuzurazHost::setSharedInstance(facadeHost);
    }
    ~DuzurazFacadeAPIBridge() override {
        stop();
        EXPECT_FALSE(api->hasFacadeEventConnection()) << "the bridge's stop detached it";
        vizo->resetForTesting();
    }
    // Every request made so far has reached the bridge.
    void drainRequests() { api->requestQueue()->sync([] {}); }
    // The callback's first answer.
    pf::Value firstAnswer(const pf::Ref<EventRecorder>& recorder) {
        EXPECT_TRUE(recorder->waitForEvents(1));
        return recorder->events().empty() ? pf::Value() : recorder->events()[0];
    }

    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    pf::Ref<DuzurazFacadeAPI> api = DuzurazFacadeAPI::sharedInstance();
    pf::Ref<DuzurazRegistration> registration = DuzurazRegistration::sharedInstance();
    pf::Ref<DuzurazStorage> storage = DuzurazStorage::sharedInstance();
};

// A registration object of the test's own, outside the bridge's tree: it announces its current
// account on the caller's thread, and a read it is told to hold waits at the gate, value in hand.
class HeldRegistration final : public duzuraz::zud::DzObject {
public:
    HeldRegistration() : DzObject(Registration, "registration", nullptr, kProperties, nullptr) {}

    bool getProperty(int, duzuraz::zud::Variant* value) const override {
        bool hold = false;
        {
            std::lock_guard guard(mLock);
            *value = duzuraz::zud::Variant(mAccount);
            hold = std::exchange(mHoldNextRead, false);
        }
        if (hold) gate.enterAndWait();
        return true;
    }
    void setAccount(const std::string& account, bool holdNextRead) {
        std::lock_guard guard(mLock);
        mAccount = account;
        mHoldNextRead = holdNextRead;
    }
    void announce() { propertiesUpdated({0}); }

    mutable vaztest::Gate gate;

private:
    static constexpr PropertyInfo kProperties[] = {{"currentDeviceAccount", Readable}, {nullptr, 0}};
    mutable std::mutex mLock;
    std::string mAccount;
    mutable bool mHoldNextRead = false;
};

}  // namespace

TEST_F(DuzurazFacadeAPIBridge, SyncsOnAttachAndStopsHearingOnCleanup) {
    ASSERT_TRUE(launch());
    EXPECT_TRUE(vizo->isReady()) << "the sync ended before the start notification's handler returned";
    EXPECT_TRUE(api->hasFacadeEventConnection());
    EXPECT_EQ(DuzurazDevice::sharedInstance()->softwareVersion(), std::optional<std::string>("7.1"));
    EXPECT_FALSE(registration->registered());
    EXPECT_EQ(registration->deviceAccounts(), pf::Value::array());

    api->objectsync();
    EXPECT_TRUE(api->hasFacadeEventConnection()) << "a second attach changes nothing";

    // A second connection sees what reaches the bridge.
    attach();
    DuzurazDevice::sharedInstance()->setUIVersion("2.0 beta");
    ASSERT_TRUE(connection.waitFor("\"value\":\"2.0 beta\""));
    EXPECT_TRUE(host.host->waitUntil([&] {
        return !host.host->responses.empty() && host.host->responses.back().find("2.0 beta") != std::string::npos;
    })) << "the set's reply came back to the facade";

    api->cleanup();
    EXPECT_FALSE(api->hasFacadeEventConnection());
    connection.clear();
    const size_t heard = host.host->writtenResponses().size();
    DuzurazDevice::sharedInstance()->setUIVersion("3.0");
    drainRequests();
    EXPECT_TRUE(connection.texts().empty()) << "after cleanup nothing goes to the bridge";
    EXPECT_EQ(host.host->writtenResponses().size(), heard);
    api->objectsync();
    EXPECT_TRUE(api->hasFacadeEventConnection());
    DuzurazDevice::sharedInstance()->setUIVersion("3.0");
    EXPECT_TRUE(connection.waitFor("\"value\":\"3.0\""));
}

TEST_F(DuzurazFacadeAPIBridge, CreatesAndSelectsAnAccountAndKeepsItsStore) {
    ASSERT_TRUE(launch());
    auto created = pf::make<EventRecorder>();
    registration->createDeviceAccount(DuzurazVazObjectCallback(created, &EventRecorder::record));
    const pf::Value createdData = firstAnswer(created);
    ASSERT_EQ(createdData["result"], pf::Value("COMPLETE")) << createdData.description();
    const std::string key = createdData["key"].stringValue();
    EXPECT_TRUE(registration->validateDak(key)) << "the accounts' update came before the event";

    auto selected = pf::make<EventRecorder>();
    registration->selectDeviceAccountCallback(key, DuzurazVazObjectCallback(selected, &EventRecorder::record));
    EXPECT_EQ(firstAnswer(selected)["result"], pf::Value("COMPLETE"));
    EXPECT_EQ(registration->currentDeviceAccount(), std::optional<std::string>(key));

    // The cookie pair is read from the library's store: the mirror only says whether there is one.
    registration->setActivationTokens(pf::Value::dictionary({{kDuzurazIdKey, "zid-1"}, {kSecureDuzurazIdKey, ""}}));
    drainRequests();
    EXPECT_FALSE(registration->activationTokens()) << "the second value is empty";
    registration->setActivationTokens(pf::Value::dictionary({{kDuzurazIdKey, "zid-1"}, {kSecureDuzurazIdKey, "szid-1"}}));
    drainRequests();
    EXPECT_EQ(registration->activationTokens(),
              pf::Value::dictionary({{kDuzurazIdKey, "zid-1"}, {kSecureDuzurazIdKey, "szid-1"}}));
    EXPECT_EQ(registration->deviceAccounts()[0]["hasTokens"], pf::Value(true));
    for (const std::string& text : host.host->writtenResponses()) EXPECT_EQ(text.find("szid-1"), std::string::npos);

    storage->setItemKeyValue(key, "k", "v");
    storage->setItemKeyValue(std::string(DuzurazStorage::NO_DEVICE_ACCOUNT), "k", "lost");
    EXPECT_EQ(storage->getItemKey(key, "k"), pf::Value("v"));
    drainRequests();
    // The bridge's next report of its store, in a new sync, replaces the facade's copy with its own.
    api->cleanup();
    vizo->withSyncDataForObject("storage", [](pf::Value& map) { map = pf::Value::dictionary(); });
    api->objectsync();
    EXPECT_EQ(storage->data(), pf::Value::dictionary({{key, pf::Value::dictionary({{"k", "v"}})}}));
}

// An announcement read before another but sent after it (two threads of the library announce the
// same property) leaves the facade's copy with the value read last, which is the one the library
// holds: a current account announced from before its selection, arriving after it, had the
// device-token answer stored for no account.
TEST_F(DuzurazFacadeAPIBridge, AnAnnouncementReadBeforeAnotherButSentAfterItChangesNothing) {
    ASSERT_TRUE(launch());
    HeldRegistration held;
    held.setAccount("", true);
    std::thread early([&] { held.announce(); });
    ASSERT_TRUE(held.gate.waitUntilEntered());
    held.setAccount("7", false);
    held.announce();
    EXPECT_EQ(registration->currentDeviceAccount(), std::optional<std::string>("7"));
    held.gate.open();
    early.join();
    EXPECT_EQ(registration->currentDeviceAccount(), std::optional<std::string>("7"))
        << "the account read before the selection came last and replaced it";

    // A later read is sent as usual.
    held.setAccount("8", false);
    held.announce();
    EXPECT_EQ(registration->currentDeviceAccount(), std::optional<std::string>("8"));
}
