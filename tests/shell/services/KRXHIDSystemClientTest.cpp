/*
 * Drives KRXHIDSystemClient against a fake HID event system, where the backend string given to
 * create decides whether there is a receiver to talk to. Traffic is checked in both directions:
 * commands are read back from the fake receiver's log of property writes, and events sent by the
 * fake are seen as notifications and status alerts once the UI has run. The fixture keeps two
 * routes to one receiver, the client under test and a plain service handle. Through the second a
 * test can change the receiver without the client's knowledge and so tell cached answers from
 * fresh ones.
 */
#include "shell/services/KRXHIDSystemClient.h"

#include "platform/base/Error.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/HIDServiceClient.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/AggregateDictionary.h"
#include "shell/services/TVPeripheralManager.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/services/ServicesTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// One backend name and the status init must report for it. Zero means success and is the one value
// for which a client is expected.
struct InitCase {
    const char* backend;
    int32_t status;
};

class KRXHIDSystemClientInitTest : public testing::TestWithParam<InitCase> {};

TEST_P(KRXHIDSystemClientInitTest, AnswersTheConnectionsResult) {
    vtest::TestRoot root;
    // Starts at 1 so that the "fake" case, which expects 0, passes only if init writes the status
    // on success too.
    int32_t status = 1;
    auto client = KRXHIDSystemClient::init(pf::HIDEventSystem::create(GetParam().backend), &status);
    EXPECT_EQ(status, GetParam().status);
    // Pointer and status must agree: with status 0 a client comes back, with an error code the
    // result is null.
    EXPECT_EQ(client != nullptr, GetParam().status == 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, KRXHIDSystemClientInitTest,
                         testing::Values(InitCase{"fake", 0}, InitCase{"none", kKRXHIDNoReceiverService},
                                         InitCase{"off", kKRXHIDNoEventSystem}));

TEST(KRXHIDSystemClientSharedTest, WithoutAReceiverThereIsNoClientAndCommandsDoNothing) {
    vtest::TestRoot root;
    // The shared instance belongs to the whole process, so the test installs its own event system
    // first and resets without an argument at the end, which keeps this setup out of later tests.
    KRXHIDSystemClient::resetSharedInstanceForTesting(pf::HIDEventSystem::create("none"));
    EXPECT_EQ(KRXHIDSystemClient::sharedInstance(), nullptr);
    EXPECT_EQ(KRXHIDSystemClient::sharedInstance(), nullptr);  // asked again, still none
    // Start-up has to cope with having no client: the interface's shared pointer stays null, and
    // the version falls back to "FF.FF" instead of going through that pointer.
    KRXHIDSystemClient::installStartupService();
    EXPECT_EQ(KRXHIDSystemClientInterface::shared(), nullptr);
    EXPECT_EQ(KRXHIDSystemClientInterface::sharedMCUVersion(), "FF.FF");
    KRXHIDSystemClient::resetSharedInstanceForTesting();
}

TEST(KRXHIDSystemClientSharedTest, AFakeReceiverBecomesEveryonesReceiver) {
    vtest::TestRoot root;
    auto system = pf::HIDEventSystem::create("fake");
    system->fakeReceiver()->setFirmwareVersion("2.7");
    KRXHIDSystemClient::resetSharedInstanceForTesting(system);
    auto client = KRXHIDSystemClient::sharedInstance();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(KRXHIDSystemClient::sharedInstance(), client);
    KRXHIDSystemClient::installStartupService();
    EXPECT_EQ(KRXHIDSystemClientInterface::shared(), client.get());
    EXPECT_EQ(KRXHIDSystemClientInterface::sharedMCUVersion(), "2.7");
    // The interface hands out a plain pointer, so the reset must clear it as well. Otherwise
    // callers would go on using a client that is no longer the shared one.
    KRXHIDSystemClient::resetSharedInstanceForTesting();
    EXPECT_EQ(KRXHIDSystemClientInterface::shared(), nullptr);
}

// A client of a fake receiver, and a second handle on the same receiver service for what the
// receiver does behind the client's back.
class KRXHIDSystemClientTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_TEST_BUILT_RESOURCES);
        system = pf::HIDEventSystem::create("fake");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // members without null checks.
        ASSERT_TRUE(system);
        fake = system->fakeReceiver();
        fake->setRemoteInRange(true);
        client = KRXHIDSystemClient::init(system);
        ASSERT_TRUE(client);
        auto other = pf::HIDEventSystemClient::createWithEventSystem(system);
        // The match is set before the services are copied, so that the first one copied is the
        // receiver's.
        other->setMatching(pf::Value::dictionary({{"PrimaryUsagePage", 1}, {"PrimaryUsage", 128}}));
        service = other->copyServices().at(0);
        // The low battery record and the pop-up manager outlive a single test. Both are cleared so
        // that an earlier alert can neither suppress nor stand in for one expected here.
        TVPeripheralManager::sharedInstance()->resetLowBatteryForTesting();
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
        ui().settle();
    }

    // The newest key and value in the fake's log, or an empty pair when nothing was written, so
    // that a comparison fails instead of reading an empty list. Writes made through the service
    // handle land in the same log as the client's.
    std::pair<std::string, pf::Value> lastWrite() const {
        auto writes = fake->propertyWrites();
        return writes.empty() ? std::pair<std::string, pf::Value>{} : writes.back();
    }

    // A remote learned and committed through the receiver itself; the client does not know it.
    void learnRemoteBehindTheClient() {
        // The steps follow the receiver's own sequence: init, start for one button, a received
        // code, done, commit. A failed ASSERT ends only this helper and the calling test goes on.
        ASSERT_TRUE(service->setProperty("", pf::kIRPropertyRemoteInit));
        ASSERT_TRUE(service->setProperty(pf::Value::dictionary({{"usagePage", 12}, {"usageCode", 176}}),
                                         pf::kIRPropertyRemoteStartLearning));
        fake->receiveLearningCode(0x1234);
        // True keeps what was learned; cancelLearning writes false to the same property.
        ASSERT_TRUE(service->setProperty(true, pf::kIRPropertyRemoteDoneLearning));
        ASSERT_TRUE(service->setProperty("", pf::kIRPropertyRemoteCommit));
        ASSERT_EQ(service->copyProperty(pf::kIRPropertyRemotes).count(), 1u);
    }

    // The type of the status alert on screen, -1 for none.
    int32_t shownStatusAlert() {
        // Queued work runs first, because an alert raised by an event just sent need not be up
        // yet.
        ui().runUntilIdle();
        return vtest::shownStatusAlertType();
    }
    void dismissStatusAlert() {
        // Also called when no alert is up, as after the vendor events that show none.
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
        ui().settle();
    }

    // Members are released in reverse order, so the service handle and the client go before the
    // event system they were made from.
    pf::Ref<pf::HIDEventSystem> system;
    pf::Ref<pf::FakeInfraredReceiver> fake;
    pf::Ref<KRXHIDSystemClient> client;
    pf::Ref<pf::HIDServiceClient> service;
};

TEST_F(KRXHIDSystemClientTest, AReceiverWithoutAFirmwarePropertyAnswersFFFF) {
    fake->setFirmwareVersion(std::nullopt);
    EXPECT_EQ(client->mcuVersion(), "FF.FF");
    // Set after the client has already answered once: the version must be read at each call and
    // not kept from the first.
    fake->setFirmwareVersion("1.4");
    EXPECT_EQ(client->mcuVersion(), "1.4");
}

// A command and the write it must leave as the newest entry in the fake's log.
struct WriteCase {
    const char* name;
    std::function<void(KRXHIDSystemClient&)> command;
    const char* key;
    pf::Value value;
};

TEST_F(KRXHIDSystemClientTest, EachCommandWritesItsProperty) {
    // The rows run in order on one client and one receiver with no reset between them, so the
    // learning rows follow a session from reset to commit.
    const WriteCase cases[] = {
        {"pair", [](auto& c) { c.pairZeltoRemote(); }, pf::kIRPropertyPairControl,
         pf::Value::dictionary({{"action", "pair"}})},
        {"unpair", [](auto& c) { c.unpairZeltoRemote(); }, pf::kIRPropertyPairControl,
         pf::Value::dictionary({{"action", "unpair"}})},
        {"sleep", [](auto& c) { c.sleepDisplay(); }, pf::kIRPropertySystemEvent, "sleepDisplay"},
        {"wake", [](auto& c) { c.wakeDisplay(); }, pf::kIRPropertySystemEvent, "wakeDisplay"},
        {"off", [](auto& c) { c.setSILState_Off(); }, pf::kIRPropertySystemEvent, "off"},
        {"on", [](auto& c) { c.setSILState_On(); }, pf::kIRPropertySystemEvent, "on"},
        {"starting", [](auto& c) { c.setSILState_Starting(); }, pf::kIRPropertySystemEvent, "starting"},
        {"rejected", [](auto& c) { c.setSILState_RejectedCommand(); }, pf::kIRPropertySystemEvent,
         "rejectedCommand"},
        {"hardware", [](auto& c) { c.setSILState_HardwareProblem(); }, pf::kIRPropertySystemEvent,
         "hardwareProblem"},
        {"reset learning", [](auto& c) { c.resetLearningRemote(); }, pf::kIRPropertyRemoteInit, ""},
        {"start learning", [](auto& c) { c.startLearningUsagePageUsageCodeForRemoteUUID(12, 176, "U"); },
         pf::kIRPropertyRemoteStartLearning,
         pf::Value::dictionary({{"usagePage", 12}, {"usageCode", 176}, {"uuid", "U"}})},
        {"save", [](auto& c) { c.saveLearning(); }, pf::kIRPropertyRemoteDoneLearning, true},
        {"cancel", [](auto& c) { c.cancelLearning(); }, pf::kIRPropertyRemoteDoneLearning, false},
        {"commit", [](auto& c) { c.commitLearningRemote(); }, pf::kIRPropertyRemoteCommit, ""},
    };
    // Neighbouring rows differ in key or value. A command that wrote nothing would leave the
    // previous row's write on top and fail here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.command(*client);
        EXPECT_EQ(lastWrite().first, c.key);
        EXPECT_EQ(lastWrite().second, c.value);
    }
}

TEST_F(KRXHIDSystemClientTest, PairingIsReadFromTheReceiver) {
    EXPECT_FALSE(client->isPairedWithZeltoRemote());
    // No event is sent and no loop is run before the next check, so the answer has to reflect the
    // write at once.
    client->pairZeltoRemote();
    EXPECT_TRUE(client->isPairedWithZeltoRemote());
}

TEST_F(KRXHIDSystemClientTest, ARefusedWriteIsAnInvalidArgument) {
    pf::Ref<pf::Error> error;
    // The accepted values for this key are strings such as "on", so the integer is refused. Code
    // 22 in the POSIX domain is EINVAL.
    EXPECT_FALSE(client->setPropertyForKeyError(42, pf::kIRPropertySystemEvent, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), pf::PFPOSIXErrorDomain);
    EXPECT_EQ(error->code(), 22);
    // The variable still holds the refusal from above. A successful write must clear it, or a
    // caller reusing one variable would see a stale error.
    EXPECT_TRUE(client->setPropertyForKeyError("on", pf::kIRPropertySystemEvent, &error));
    EXPECT_FALSE(error);
}

TEST_F(KRXHIDSystemClientTest, TheRemoteListIsCachedUntilAnOperationRereadsIt) {
    // This first read fills the cache with an empty list, which is why the remote learned next
    // stays invisible.
    EXPECT_EQ(client->remotes().count(), 0u);
    learnRemoteBehindTheClient();
    EXPECT_EQ(client->remotes().count(), 0u);
    // Cancelling does not reread, so the client still answers 0 while the receiver has 1. Saving
    // does reread, even though the client itself had nothing being learned.
    client->cancelLearning();
    EXPECT_EQ(client->remotes().count(), 0u);
    client->saveLearning();
    ASSERT_EQ(client->remotes().count(), 1u);

    pf::Value remote = client->remotes()[0];
    client->setNameOfRemote("Sofa", remote);
    EXPECT_EQ(client->remotes()[0]["name"].stringValue(), "Sofa");

    // Without its identifier nothing is written and the cache is not reread.
    size_t writes = fake->propertyWrites().size();
    pf::Value anonymous = remote;
    // Only the copy loses its identifier; the original still supplies it for the delete through
    // the service.
    anonymous.removeObjectForKey("uuid");
    ASSERT_TRUE(service->setProperty(remote["uuid"], pf::kIRPropertyRemoteDelete));
    client->deleteRemote(anonymous);
    // The one extra write is the delete made through the service, so deleteRemote added none. The
    // cached count of 1 against an empty receiver shows that it did not reread either.
    EXPECT_EQ(fake->propertyWrites().size(), writes + 1);
    EXPECT_EQ(client->remotes().count(), 1u);

    client->rereadRemotes();
    EXPECT_EQ(client->remotes().count(), 0u);
}

TEST_F(KRXHIDSystemClientTest, DeletingARemoteWritesItsIdentifierAndRereads) {
    learnRemoteBehindTheClient();
    pf::Value remote = service->copyProperty(pf::kIRPropertyRemotes)[0];
    client->rereadRemotes();
    client->deleteRemote(remote);
    // The bare uuid is written, not the remote's dictionary, and it stays the last entry because
    // rereading the list writes nothing.
    EXPECT_EQ(lastWrite().first, pf::kIRPropertyRemoteDelete);
    EXPECT_EQ(lastWrite().second, remote["uuid"]);
    EXPECT_EQ(client->remotes().count(), 0u);
}

// Copies the value as it lies in memory, so numbers come out in the host's byte order. The length
// must not exceed the size of the object pointed to.
pf::Bytes bytesOf(const void* value, size_t length) {
    pf::Bytes bytes(length);
    std::memcpy(bytes.data(), value, length);
    return bytes;
}

TEST_F(KRXHIDSystemClientTest, VendorEventsBecomeNotificationsAndPopUps) {
    // Names missing from this list go unnoticed, so a row that expects no notification proves it
    // only for the names given here.
    vtest::PostedNotifications posted(
        {KRXHIDSystemClientNotification_StartBSR, KRXHIDSystemClientNotification_3rdPartyEvent,
         KRXHIDSystemClientNotification_3rdPartyError, KRXHIDSystemClientNotification_3rdPartyProgress,
         KRXHIDSystemClientNotification_3rdPartyCaptureDone, KRXHIDSystemClientNotification_3rdPartyDuplicate,
         KRXHIDSystemClientNotification_3rdPartyCaptureSuccess, KRXHIDSystemClientNotification_SendLogs,
         GXPairRemoteNotification, GXUnpairRemoteNotification});
    auto& counters = pf::AggregateDictionary::shared();
    // The counters are shared beyond this test, so they are cleared first; the single pairing row
    // and the single unpairing row then bring each to exactly 1.
    counters.clearScalarKey("com.zelto.vimmera.remote.zelto.paired");
    counters.clearScalarKey("com.zelto.vimmera.remote.zelto.unpaired");
    float half = 0.5f;
    int32_t five = 5;
    // The same 0.5 as half, but eight bytes long as a double, to show that a payload of the wrong
    // size is ignored and not cut down to four bytes.
    double eight = 0.5;
    struct Case {
        uint32_t page;
        uint32_t usage;
        pf::Bytes data;
        const char* notification;  // null: none
        int32_t popUp;             // -1: none
    };
    // Usages 3 and 4 need a four-byte payload: the two bytes {5, 0} and the eight-byte double
    // produce nothing. Usages 0x22 and 2 are unknown on their pages, and 0x20 on page 0xFF03 shows
    // that the page counts as well as the usage.
    const Case cases[] = {
        {0xFF01, 0x20, {}, GXPairRemoteNotification, kGXStatusAlertRemotePairing},
        {0xFF01, 0x21, {}, GXUnpairRemoteNotification, kGXStatusAlertRemoteUnpairing},
        {0xFF01, 0x31, {}, KRXHIDSystemClientNotification_StartBSR, -1},
        {0xFF01, 0x22, {}, nullptr, -1},
        {0xFF02, 1, {}, KRXHIDSystemClientNotification_3rdPartyEvent, -1},
        {0xFF02, 3, bytesOf(&five, 4), KRXHIDSystemClientNotification_3rdPartyError, -1},
        {0xFF02, 3, {5, 0}, nullptr, -1},
        {0xFF02, 4, bytesOf(&half, 4), KRXHIDSystemClientNotification_3rdPartyProgress, -1},
        {0xFF02, 4, bytesOf(&eight, 8), nullptr, -1},
        {0xFF02, 6, {}, KRXHIDSystemClientNotification_3rdPartyCaptureDone, -1},
        {0xFF02, 7, {}, KRXHIDSystemClientNotification_3rdPartyDuplicate, -1},
        {0xFF02, 8, {}, KRXHIDSystemClientNotification_3rdPartyCaptureSuccess, -1},
        {0xFF02, 16, {}, KRXHIDSystemClientNotification_SendLogs, -1},
        {0xFF02, 2, {}, nullptr, -1},
        {0xFF03, 0x20, {}, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.page << " " << c.usage << " " << c.data.size());
        posted.clear();
        fake->sendVendorEvent(c.page, c.usage, c.data);
        // Asking for the alert also runs the UI until idle, which gives the notification its
        // chance to be posted. The checks on posted must therefore come after this line.
        EXPECT_EQ(shownStatusAlert(), c.popUp);
        if (c.notification) {
            ASSERT_EQ(posted.names(), std::vector<std::string>{c.notification});
            // The client's own notifications carry the client as their object, the two remote
            // pairing ones carry null. The text of the name decides which is expected.
            bool fromClient = std::string(c.notification).starts_with("KRXHIDSystemClientNotification");
            EXPECT_EQ(posted.posted()[0].object, fromClient ? client.get() : nullptr);
        } else {
            EXPECT_TRUE(posted.names().empty());
        }
        // Taken down before the next row, or that row would find this alert still on screen.
        dismissStatusAlert();
    }
    EXPECT_EQ(counters.scalarValueForKey("com.zelto.vimmera.remote.zelto.paired"), 1);
    EXPECT_EQ(counters.scalarValueForKey("com.zelto.vimmera.remote.zelto.unpaired"), 1);
}

TEST_F(KRXHIDSystemClientTest, LearningErrorsAndProgressCarryTheirValues) {
    vtest::PostedNotifications posted(
        {KRXHIDSystemClientNotification_3rdPartyError, KRXHIDSystemClientNotification_3rdPartyProgress});
    // The bytes are little-endian: 05 00 00 00 is the integer 5, and 00 00 00 3F is 0x3F000000,
    // the float with exponent 126 - 127 = -1 and no fraction bits, so 0.5. That value is exact in
    // float and double alike, so widening it changes nothing.
    fake->sendVendorEvent(0xFF02, 3, {0x05, 0x00, 0x00, 0x00});
    fake->sendVendorEvent(0xFF02, 4, {0x00, 0x00, 0x00, 0x3F});
    ui().runUntilIdle();
    ASSERT_EQ(posted.posted().size(), 2u);
    auto error = posted.posted()[0].userInfo["error"].objectValueAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), pf::PFOSStatusErrorDomain);
    EXPECT_EQ(error->code(), 5);
    EXPECT_DOUBLE_EQ(posted.posted()[1].userInfo["progress"].doubleValue(), 0.5);
}

TEST_F(KRXHIDSystemClientTest, ALowBatteryPopUpIsShownOnceADay) {
    fake->sendLowBattery();
    EXPECT_EQ(shownStatusAlert(), kGXStatusAlertLowRemoteBattery);
    // Read once the alert is up, so a full interval counted from here is also a full interval
    // since the pop-up was shown.
    double first = pf::Clock::currentUptime();
    dismissStatusAlert();
    ui().advance(3600);
    fake->sendLowBattery();
    EXPECT_EQ(shownStatusAlert(), -1);
    dismissStatusAlert();
    // Lands half a second short of the interval, however long settling took. If the clock now
    // stands at first + 3602, the advance is the interval minus 3602.5, which ends at first +
    // interval - 0.5.
    ui().advance(first + TVPeripheralManager::kLowBatteryPopUpInterval - 0.5 - pf::Clock::currentUptime());
    fake->sendLowBattery();
    EXPECT_EQ(shownStatusAlert(), -1);
    // The last half second completes the interval. The two suppressed warnings must not have
    // restarted it, or this one would be suppressed too.
    ui().advance(0.5);
    fake->sendLowBattery();
    EXPECT_EQ(shownStatusAlert(), kGXStatusAlertLowRemoteBattery);
}

}  // namespace

// A new remote learned through the client alone: the empty uuid means the remote being learned,
// and the commit answers the uuid the receiver gave it.
TEST_F(KRXHIDSystemClientTest, ANewRemoteIsLearnedAndCommittedUnderTheUUIDTheCommitAnswers) {
    client->resetLearningRemote();
    client->startLearningUsagePageUsageCodeForRemoteUUID(1, 0x8C, "");
    // An empty uuid is left out of the dictionary altogether and not sent as an empty string.
    EXPECT_EQ(lastWrite().second, pf::Value::dictionary({{"usagePage", 1}, {"usageCode", 0x8C}}));
    fake->receiveLearningCode(0x1234);
    ui().settle();
    client->saveLearning();
    auto uuid = client->commitLearningRemote();
    ASSERT_TRUE(uuid);
    ASSERT_EQ(client->remotes().count(), 1u);
    EXPECT_EQ(client->remotes()[size_t(0)]["uuid"], pf::Value(*uuid));
    // One code was received for one usage, so the new remote has one button.
    EXPECT_EQ(client->remotes()[size_t(0)]["buttons"].count(), 1u);
    EXPECT_EQ(client->commitLearningRemote(), std::nullopt);  // nothing learning any more
}
