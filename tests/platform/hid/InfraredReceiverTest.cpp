/*
 * Drives a simulated infrared receiver through the same client interface an application uses:
 * properties are written and read on the service, and events come back through a callback. The
 * fixture creates the event system, client and service afresh for each test. Events are queued on
 * the run loop, so a test must call drain() before it looks at what has arrived. Pairing and
 * learned remotes are kept in a preference domain, which the tests also read or rewrite directly.
 * The learning tests follow a fixed sequence: init, start learning, receive a code, done, name,
 * commit.
 */
#include "platform/base/Error.h"
#include "platform/base/UUID.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Thread.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/platform/hid/HIDTestSupport.h"

#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace {

using hidtest::FakeReceiverTest;
using pf::Value;
using Usages = std::vector<std::pair<uint32_t, uint32_t>>;

class InfraredReceiver : public FakeReceiverTest {};

TEST_F(InfraredReceiver, MatchingFindsTheReceiverOnlyByItsPrimaryUsage) {
    // The fixture matched usage 128 on the same page and found the service; changing only the
    // usage must lose it.
    client->setMatching(Value::dictionary({{"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}}));
    EXPECT_TRUE(client->copyServices().empty());

    // "none" is a working system without services, whereas "off" and an unknown kind give no
    // system at all.
    auto none = pf::HIDEventSystem::create("none");
    ASSERT_TRUE(none);
    auto plain = pf::HIDEventSystemClient::createWithEventSystem(none);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->copyServices().empty());
    EXPECT_FALSE(pf::HIDEventSystem::create("off"));
    EXPECT_FALSE(pf::HIDEventSystemClient::createWithEventSystem(nullptr));
    EXPECT_FALSE(pf::HIDEventSystem::create("serial:/dev/ttyS0"));
}

// Device back ends open only character devices of their own kind, by their real path; none of
// these is opened.
TEST_F(InfraredReceiver, DeviceBackEndsRefuseOtherPaths) {
    // The link has the name of a hidraw device but leads to /dev/null, so a check of the name
    // alone would accept it.
    const std::string link = root.pathFor("hidraw0");
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    const std::string specs[] = {"hidraw:/dev/null", "hidraw:" + link, "hidraw:/dev/hidraw/../null",
                                 "evdev:/etc/passwd", "evdev:/dev/input/../null", "evdev:", "hidraw:relative"};
    for (const std::string& spec : specs) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::HIDEventSystem::create(spec, &error)) << spec;
        EXPECT_TRUE(error) << spec;
    }
}

TEST_F(InfraredReceiver, PropertiesOfTheStatusLightAndTheDisplay) {
    // The version is null until the receiver has reported one.
    EXPECT_TRUE(receiver->copyProperty(pf::kIRPropertyMCUVersion).isNull());
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(false));
    fake->setFirmwareVersion("1.7");
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyMCUVersion), Value("1.7"));

    EXPECT_TRUE(set("starting", pf::kIRPropertySystemEvent));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertySILState), Value("starting"));
    // An unknown word and a value of the wrong type are both refused, and the light stays in its
    // last accepted state.
    EXPECT_FALSE(set("blink", pf::kIRPropertySystemEvent));
    EXPECT_FALSE(set(3, pf::kIRPropertySystemEvent));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertySILState), Value("starting"));

    EXPECT_TRUE(set("sleepDisplay", pf::kIRPropertySystemEvent));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyDisplayAsleep), Value(true));
    EXPECT_TRUE(set("wakeDisplay", pf::kIRPropertySystemEvent));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyDisplayAsleep), Value(false));
    // The five system events written above: the two refused ones are recorded as well.
    EXPECT_EQ(fake->propertyWrites().size(), 5u);
    // Draining first makes the check meaningful: an event still in the queue would not show up in
    // the list.
    drain();
    EXPECT_TRUE(events.empty());
}

TEST_F(InfraredReceiver, PairingIsKeptAcrossStopStartAndANewEventSystem) {
    // Pairing needs a remote in range; the end of this test shows what happens without one.
    fake->setRemoteInRange(true);
    ASSERT_TRUE(set(Value::dictionary({{"action", "pair"}}), pf::kIRPropertyPairControl));
    // The write has already succeeded here, but the callback runs only from the run loop and never
    // inside the write.
    EXPECT_TRUE(events.empty()) << "delivered before the client's run loop ran";
    drain();
    EXPECT_EQ(vendorUsages(), (Usages{{0xFF01, 0x20}}));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(true));

    EXPECT_TRUE(set("stop", pf::kIRPropertyCommand));
    EXPECT_TRUE(set("start", pf::kIRPropertyCommand));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(true));
    EXPECT_EQ(pf::PreferenceStore::sharedInstance()->copyAppValue("isPaired", pf::kIRPreferenceDomain), Value(true));

    // The list belongs to the fixture and outlives open(), which replaces the system, the fake,
    // the client and the service. The scratch root stays, so the new system finds the stored
    // pairing.
    events.clear();
    open();
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(true));
    fake->setRemoteInRange(true);
    EXPECT_TRUE(set(Value::dictionary({{"action", "unpair"}}), pf::kIRPropertyPairControl));
    // The key must be "action", and a bare string is not accepted in place of the dictionary.
    EXPECT_FALSE(set(Value::dictionary({{"act", "pair"}}), pf::kIRPropertyPairControl));
    EXPECT_FALSE(set("pair", pf::kIRPropertyPairControl));
    fake->setRemoteInRange(false);
    // The write is accepted although no remote is in range: true means the request was understood,
    // not that pairing happened. Only the earlier unpair has left an event, and the state stays
    // unpaired.
    EXPECT_TRUE(set(Value::dictionary({{"action", "pair"}}), pf::kIRPropertyPairControl));
    drain();
    EXPECT_EQ(vendorUsages(), (Usages{{0xFF01, 0x21}}));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(false));
}

// The migration tool rewrites the domain file while the receiver is stopped; "start" takes it up,
// and a remote record of another shape in it is skipped.
TEST_F(InfraredReceiver, StartRereadsTheDomainFromDisk) {
    // The receiver must be stopped before the file is replaced, as the new content is taken up by
    // the "start" that follows.
    ASSERT_TRUE(set("stop", pf::kIRPropertyCommand));
    const std::string uuid = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
    Value migrated = Value::dictionary({
        {"isPaired", true},
        {"remotes", Value::array({Value::dictionary({{"uuid", uuid}, {"name", "Old"}, {"buttons", Value::array()}}),
                                  Value::dictionary({{"uuid", "../../etc"}, {"name", "Bad"}})})},
    });
    const std::string folder = root.pathFor("var/mobile/Library/Preferences");
    ASSERT_TRUE(pf::createDirectory(folder, true));
    ASSERT_TRUE(pf::writePropertyListToFile(migrated, folder + "/com.zelto.VimmeraIR.plist", pf::PropertyListFormat::XML));
    ASSERT_TRUE(set("start", pf::kIRPropertyCommand));
    EXPECT_EQ(receiver->copyProperty(pf::kIRPropertyIsPaired), Value(true));
    const Value remotes = receiver->copyProperty(pf::kIRPropertyRemotes);
    // Of the two records one remains: the other's uuid is not a UUID and it has no buttons.
    ASSERT_EQ(remotes.count(), 1u);
    EXPECT_EQ(remotes[0]["uuid"], Value(uuid));
}

TEST_F(InfraredReceiver, EventsOfTheRemoteAndNothingWhileStopped) {
    // Moves the manual clock from 1000 s to 1002.5 s, so the events carry a time of 1002500000000
    // ns.
    clock->advance(2.5);
    fake->sendLowBattery();
    fake->pressDisplayRecovery();
    fake->sendRawCode(0x00FF00FF, 0x0000000700000000ull);
    ASSERT_TRUE(set("stop", pf::kIRPropertyCommand));
    // What is sent while stopped is dropped, not held back: after the start only the three earlier
    // events arrive.
    fake->sendLowBattery();
    fake->pressDisplayRecovery();
    ASSERT_TRUE(set("start", pf::kIRPropertyCommand));
    drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].keyboardUsagePage(), 0x85u);
    EXPECT_EQ(events[0].keyboardUsage(), 0x4Bu);
    // An event answers 0 to questions about a kind it is not, so a receiver can tell the kinds
    // apart by their usage page.
    EXPECT_EQ(events[0].vendorDefinedUsagePage(), 0u);
    EXPECT_EQ(events[1].vendorDefinedUsagePage(), 0xFF01u);
    EXPECT_EQ(events[1].vendorDefinedUsage(), 0x31u);
    EXPECT_EQ(events[1].keyboardUsagePage(), 0u);
    const pf::HIDEvent& raw = events[2];
    EXPECT_EQ(raw.rawUsagePage(), 0xFF01u);
    EXPECT_EQ(raw.rawUsage(), 0xC0u);
    EXPECT_EQ(raw.rawValue(), 0x00FF00FFu);
    EXPECT_EQ(raw.rawExtendedSignature(), 0x0000000700000000ull);
    EXPECT_EQ(raw.timestamp(), uint64_t((1000 + 2.5) * 1e9)) << "nanoseconds of the monotonic clock";
}

// A client scheduled on another thread's loop gets every event there, in the order sent.
TEST_F(InfraredReceiver, EventsReachAClientOnItsOwnLoopInOrder) {
    auto thread = pf::Thread::runLoopThreadWithName("HIDTestClientThread");
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<uint32_t, std::string>> seen;
    auto other = pf::HIDEventSystemClient::createWithEventSystem(system);
    other->registerEventCallback([&](const pf::HIDEvent& event) {
        // The callback runs on the other thread, so the list is shared between two threads and
        // needs the lock.
        std::lock_guard lock(mutex);
        seen.emplace_back(event.vendorDefinedUsage(), pf::Thread::currentThread()->name());
        arrived.notify_all();
    });
    other->scheduleWithRunLoop(thread->runLoop(), pf::kRunLoopDefaultMode);
    for (uint32_t usage = 1; usage <= 50; ++usage) fake->sendVendorEvent(0xFF02, usage);
    {
        std::unique_lock lock(mutex);
        // The condition is tested under the lock before waiting, so events that arrived earlier
        // are not missed.
        arrived.wait(lock, [&] { return seen.size() == 50; });
    }
    // All 50 are in and nothing more is sent, so the list can be read without the lock.
    for (uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(seen[i].first, i + 1);
        EXPECT_EQ(seen[i].second, "HIDTestClientThread");
    }
    // The callback refers to local variables of this test. The client goes first, then the thread
    // is cancelled and joined, before those variables are destroyed.
    other = nullptr;
    thread->cancel();
    thread->join();
    // The fixture's client is scheduled on this thread's loop, which has not run until now; its
    // events have waited in the queue.
    drain();
    EXPECT_EQ(events.size(), 50u) << "the first client gets them too";
}

class InfraredReceiverLearning : public FakeReceiverTest {
protected:
    // Without a uuid the button goes to the remote begun by the init write; with one it is added
    // to a remote already stored. A failed assertion in here ends only this helper, not the test
    // that calls it.
    void startLearning(int64_t usage, const Value& uuid = Value()) {
        Value request = Value::dictionary({{"usagePage", 12}, {"usageCode", usage}});
        if (!uuid.isNull()) request.setObjectForKey(uuid, "uuid");
        ASSERT_TRUE(set(request, pf::kIRPropertyRemoteStartLearning));
    }
    // Read anew on each call, so a check after a write sees its effect.
    Value remotes() { return receiver->copyProperty(pf::kIRPropertyRemotes); }
    static pf::Bytes le(std::initializer_list<uint8_t> bytes) { return pf::Bytes(bytes); }
};

TEST_F(InfraredReceiverLearning, LearnsNamesAndCommitsARemote) {
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteInit));
    startLearning(176);
    // Two progress values, then the code. They arrive as usage 4 twice with the value as data, 6
    // for the code caught and 8 for its acceptance.
    fake->receiveLearningCode(0x1234, {0.5f, 1.0f});
    drain();
    EXPECT_EQ(vendorUsages(), (Usages{{0xFF02, 4}, {0xFF02, 4}, {0xFF02, 6}, {0xFF02, 8}}));
    ASSERT_EQ(events.size(), 4u);
    // The data is a 32-bit float, lowest byte first: 0.5 is 0x3F000000 and 1.0 is 0x3F800000.
    EXPECT_EQ(events[0].vendorDefinedData(), le({0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(events[1].vendorDefinedData(), le({0x00, 0x00, 0x80, 0x3F}));

    // True keeps the caught button. The remote reaches the stored list only with the commit, after
    // its name is set.
    ASSERT_TRUE(set(true, pf::kIRPropertyRemoteDoneLearning));
    ASSERT_TRUE(set(Value::dictionary({{"name", "TV"}}), pf::kIRPropertyRemoteName));
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteCommit));
    ASSERT_EQ(remotes().count(), 1u);
    const Value remote = remotes()[0];
    EXPECT_EQ(remote["uuid"].stringValue().size(), 36u);
    EXPECT_TRUE(pf::UUID::fromString(remote["uuid"].stringValue()));
    EXPECT_EQ(remote["name"], Value("TV"));
    // 4660 is 0x1234, the code received above.
    EXPECT_EQ(remote["buttons"], Value::array({Value::dictionary({{"usagePage", 12}, {"usageCode", 176}, {"code", 4660}})}));
    EXPECT_EQ(pf::PreferenceStore::sharedInstance()->copyAppValue("remotes", pf::kIRPreferenceDomain), remotes());

    // The same code for another button of that remote is a duplicate; nothing is kept.
    events.clear();
    // 0xB1 is 177, another button than the 176 learned first. The code is the same, so 6 is
    // followed by 7 instead of 8, and there is nothing for the done write to keep.
    startLearning(0xB1, remote["uuid"]);
    fake->receiveLearningCode(0x1234, {});
    drain();
    EXPECT_EQ(vendorUsages(), (Usages{{0xFF02, 6}, {0xFF02, 7}}));
    EXPECT_FALSE(set(true, pf::kIRPropertyRemoteDoneLearning));

    // With a uuid the name of a stored remote changes at once, without init or commit.
    ASSERT_TRUE(set(Value::dictionary({{"uuid", remote["uuid"]}, {"name", "Amp"}}), pf::kIRPropertyRemoteName));
    EXPECT_EQ(remotes()[0]["name"], Value("Amp"));
    ASSERT_TRUE(set(remote["uuid"], pf::kIRPropertyRemoteDelete));
    EXPECT_EQ(remotes().count(), 0u);
    EXPECT_FALSE(set(remote["uuid"], pf::kIRPropertyRemoteDelete));
}

TEST_F(InfraredReceiverLearning, EveryWaitEndsOnceAlsoWhenCutShort) {
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteInit));
    startLearning(176);
    // The failure ends the wait with usage 3 and carries its number as a 32-bit value, lowest byte
    // first.
    fake->failLearning(5);
    fake->failLearning(6);  // no wait any more: nothing
    drain();
    ASSERT_EQ(vendorUsages(), (Usages{{0xFF02, 3}}));
    EXPECT_EQ(events[0].vendorDefinedData(), le({0x05, 0x00, 0x00, 0x00}));

    events.clear();
    startLearning(176);
    fake->receiveLearningCode(0x99, {});
    // False discards the caught button but leaves the remote begun by init open, so another wait
    // can start.
    ASSERT_TRUE(set(false, pf::kIRPropertyRemoteDoneLearning));
    startLearning(177);
    // A new init cuts the wait for 177 short, and the stop below does the same to 178. Each gives
    // one usage 3 with the data 0xFFFFFFFF, which is -1, in place of a failure number. The code
    // sent while stopped adds nothing.
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteInit));
    startLearning(178);
    ASSERT_TRUE(set("stop", pf::kIRPropertyCommand));
    fake->receiveLearningCode(0x77, {});
    ASSERT_TRUE(set("start", pf::kIRPropertyCommand));
    drain();
    EXPECT_EQ(vendorUsages(), (Usages{{0xFF02, 6}, {0xFF02, 8}, {0xFF02, 3}, {0xFF02, 3}}));
    EXPECT_EQ(events[2].vendorDefinedData(), le({0xFF, 0xFF, 0xFF, 0xFF}));
    // The remote begun before the stop can still be committed after the start, even with no
    // buttons.
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteCommit));
    EXPECT_EQ(remotes()[0]["buttons"].count(), 0u) << "doneLearning false kept the button";
}

TEST_F(InfraredReceiverLearning, WrongShapesAnswerFalseAndChangeNothing) {
    // Each write is refused either for its shape or because the step it needs has not come first.
    // The all-zero uuid is well formed but names no stored remote.
    const std::pair<Value, const char*> writes[] = {
        {Value(), pf::kIRPropertyRemoteInit},
        {Value::dictionary({{"usagePage", 12}, {"usageCode", 176}}), pf::kIRPropertyRemoteStartLearning},  // no init
        {Value::dictionary({{"name", "TV"}}), pf::kIRPropertyRemoteName},                                  // no init
        {Value(""), pf::kIRPropertyRemoteCommit},                                                           // no init
        {Value(true), pf::kIRPropertyRemoteDoneLearning},                                                   // nothing caught
        {Value(7), pf::kIRPropertyRemoteDelete},
        {Value("00000000-0000-0000-0000-000000000000"), pf::kIRPropertyRemoteDelete},
        {Value("x"), "com.zelto.VimmeraHID.unknown"},
        {Value("restart"), pf::kIRPropertyCommand},
    };
    for (auto& [value, key] : writes) EXPECT_FALSE(set(value, key)) << key << " " << value.description();
    // With the init in place the order is right, so the following writes can fail only by their
    // content: a page given as text, an unknown uuid, a name that is a number.
    ASSERT_TRUE(set("", pf::kIRPropertyRemoteInit));
    EXPECT_FALSE(set(Value::dictionary({{"usagePage", "12"}, {"usageCode", 176}}), pf::kIRPropertyRemoteStartLearning));
    EXPECT_FALSE(set(Value::dictionary({{"usagePage", 12}, {"usageCode", 176}, {"uuid", "nope"}}),
                     pf::kIRPropertyRemoteStartLearning));
    EXPECT_FALSE(set(Value::dictionary({{"name", 5}}), pf::kIRPropertyRemoteName));
    drain();
    // A refused write must not leave a trace, neither an event nor a remote.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(remotes().count(), 0u);
}

}  // namespace
