// The touch-pad channel against the box's real sharing server on 127.0.0.1: prompt entries name
// their session, the port request admits that session's address, and frames written on loopback
// become events in the application's queue.

#include "mediacore/runtime/LMServerInterface.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/remotes/KRXHIDThread.h"
#include "sharing/remotes/KRXRemoteControlMessageHandler.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/remotes/TouchpadTestSupport.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

using shtest::RunningBox;
using tptest::buttonFrame;
using tptest::frame;
using tptest::join;
using tptest::LoopbackClient;
using Handler = KRXDirectionalRemoteConnectionHandler;

// Sent with the login and the logout; the curl request below passes the same header by hand.
const std::vector<std::string> kRemote = {"Viewer-Only-Client: 1"};
// Prompt dictionaries are keyed by the decimal text of a code, so the number is turned into a
// string once here.
const std::string kSessionKey = std::to_string(Handler::kPromptSessionCode);

// A box with a paired remote logged in, and a touch translator of its own.
class ChannelBox {
public:
    // Logs in and cuts the session number out of the decoded answer. std::stoul stops at the first
    // character that is not a digit, so whatever follows the number does no harm. Without an
    // "mlid=" the session stays 0, which a test can check before relying on it.
    ChannelBox() : box(1) {
        std::string decoded = box.decode(box.get("/login?pairing-guid=0x0123456789ABCDEF", false, kRemote).body);
        size_t at = decoded.find("mlid=");
        if (at != std::string::npos) session = std::stoul(decoded.substr(at + 5));
    }

    // The prompt update the translator's channel posted for a port request, null for none.
    pf::Value portInfo(const std::string& argument, std::optional<std::string> ssid = std::nullopt) {
        // The log has to listen before the request is posted: its entries are read straight after
        // the post, with no turn of the run loop between, so the update is expected while the post
        // is still under way.
        shtest::NotificationLog updates({GXRemotePromptUpdateNotification});
        pf::Value prompt = pf::Value::dictionary({{std::to_string(Handler::kPromptCommandCode), "DRPortInfoRequest"},
                                                  {std::to_string(Handler::kPromptArgumentCode), argument}});
        // Without an ssid the request comes from the logged-in session; a test passes its own text
        // to play an unknown or malformed one.
        prompt.setObjectForKey(pf::Value(ssid.value_or(std::to_string(session))), kSessionKey);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptReceivedNotification,
                                                                                   nullptr, prompt);
        // Updates posted by any other object are passed over, so an answer counts only if this
        // translator's own connection handler sent it.
        for (const auto& entry : updates.entries())
            if (entry.object.get() == handler->connectionHandler()) return entry.userInfo;
        return {};
    }
    // The port is 0 while no receiver is open, which is how the tests see that one has ended.
    std::pair<uint16_t, uint32_t> receiver() { return handler->connectionHandler()->receiverPortAndKey(); }

    // Writes each batch on one new connection, closes it, and answers the events that came of it.
    std::vector<std::string> eventsOf(const std::vector<pf::Bytes>& writes) {
        // Port and key are read before connecting, since closing the connection ends the receiver
        // and they could not be asked for afterwards.
        auto [port, key] = receiver();
        application.events.clear();
        {
            LoopbackClient remote(port);
            for (const auto& bytes : writes) EXPECT_TRUE(remote.send(bytes));
        }
        // The only connection closed: the receiver is gone once the HID thread has read it all,
        // and what it read is queued for the main thread by then.
        EXPECT_TRUE(RunningBox::pumpUntil([&] { return receiver().first == 0; }));
        // A refused frame gives no event to wait for, so the main loop gets a fixed five passes
        // that do not block, and then the list is taken as it stands.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        std::vector<std::string> seen;
        // An event reads as action/value/originator: a select frame, type 4 with value 1, comes
        // out as "5/1/3". The action is the application's number, not the frame's type.
        for (const auto& event : application.events)
            seen.push_back(std::to_string(event->remoteAction()) + "/" + std::to_string(event->value()) + "/" +
                           std::to_string(event->originator()));
        return seen;
    }
    // Ask for this after the port request of the same case; frames masked with an earlier
    // receiver's key would not decode.
    uint32_t keyNow() { return receiver().second; }

    // Members are built in this order and destroyed in reverse: the box starts after the paired
    // remotes exist, and the handler goes away before the application and the box.
    shtest::PairedRemotes paired;
    RunningBox box;
    RecordingApplication application;
    pf::Ref<KRXRemoteControlMessageHandler> handler = pf::make<KRXRemoteControlMessageHandler>();
    uint32_t session = 0;
};

TEST(KRXDirectionalRemoteChannel, APromptEntryNamesItsSessionWhoseAddressTheServerKnows) {
    if (!shtest::inFreshProcess()) return;
    ChannelBox remote;
    ASSERT_NE(remote.session, 0u);
    shtest::NotificationLog prompts({GXRemotePromptReceivedNotification});
    // 'cmbe' "ping" and an 'ssid' of the remote's own making.
    const std::string body = std::string("cmbe\0\0\0\x04ping", 12) + std::string("ssid\0\0\0\x03" "999", 11);
    // The body contains zero bytes, which is why its two strings carry explicit lengths: 4 + 4 + 4
    // = 12 and 4 + 4 + 3 = 11. A command-line argument would end at the first zero, so curl reads
    // it from a file.
    const std::string bodyFile = remote.box.root.pathFor("entry");
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before curl starts.
    std::ofstream(bodyFile, std::ios::binary) << body;
    RunningBox::Child curl({"curl", "-s", "-o", "/dev/null", "-H", "Viewer-Only-Client: 1", "--data-binary",
                            "@" + bodyFile,
                            remote.box.url("/ctrl-int/1/controlpromptentry?prompt-id=1&session-id=" +
                                           std::to_string(remote.session))},
                           remote.box.root.pathFor("curl.out"));
    EXPECT_EQ(curl.wait(), 0);
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return !prompts.entries().empty(); }));
    // The session in the request's address wins over the 999 that the body claims.
    EXPECT_EQ(prompts.entries()[0].userInfo[kSessionKey], pf::Value(std::to_string(remote.session)));

    std::string address;
    EXPECT_EQ(LMServerGetSessionPeerAddress(remote.box.context, remote.session, &address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    (void)remote.box.get("/logout?session-id=" + std::to_string(remote.session), false, kRemote);
    // The same number that answered 0 before the logout is now refused with -50, and so is a null
    // context.
    EXPECT_EQ(LMServerGetSessionPeerAddress(remote.box.context, remote.session, &address), -50);
    EXPECT_EQ(LMServerGetSessionPeerAddress(nullptr, remote.session, &address), -50);
}

TEST(KRXDirectionalRemoteChannel, APortRequestAnnouncesThePortAndKeyUnderTheRemotesKey) {
    if (!shtest::inFreshProcess()) return;
    ChannelBox remote;
    // The argument is a number, a comma and a title; the number masks the port and key in the
    // answer.
    pf::Value update = remote.portInfo("12345,Living room");
    auto [port, key] = remote.receiver();
    ASSERT_NE(port, 0);
    EXPECT_LE(key, 0x7FFFFFFFu);
    EXPECT_EQ(update[kKeybMsgKey_MessageType], pf::Value("5"));
    // The remote undoes the mask by applying its number again: with port 50000, 12345 ^ 50000 is
    // 62313, and 62313 ^ 12345 is 50000.
    EXPECT_EQ(update[kKeybMsgKey_String], pf::Value(std::to_string(12345u ^ port)));
    EXPECT_EQ(update[kKeybMsgKey_SubText], pf::Value(std::to_string(12345u ^ key)));
    EXPECT_EQ(update[kKeybMsgKey_Title], pf::Value("Living room"));

    // The same receiver again, under another key; "-5" is the key word 4294967291.
    update = remote.portInfo("-5,x");
    // port and key still hold the values read after the first request, so a match here also proves
    // that the second request opened nothing new.
    EXPECT_EQ(update[kKeybMsgKey_String], pf::Value(std::to_string(4294967291u ^ port)));
    EXPECT_EQ(update[kKeybMsgKey_SubText], pf::Value(std::to_string(4294967291u ^ key)));
    // Exactly one comma is needed: none, two or an empty argument bring no update.
    for (const char* argument : {"12345", "1,2,3", ""}) EXPECT_TRUE(remote.portInfo(argument).isNull()) << argument;
    // Only a live session may ask.
    EXPECT_TRUE(remote.portInfo("1,x", "4242").isNull());
    EXPECT_TRUE(remote.portInfo("1,x", "many").isNull());
}

TEST(KRXDirectionalRemoteChannel, FramesOnLoopbackBecomeEventsInTheApplicationsQueue) {
    if (!shtest::inFreshProcess()) return;
    ChannelBox remote;
    ASSERT_FALSE(remote.portInfo("7,Test").isNull());
    struct Case {
        const char* name;
        // A function rather than ready bytes, because the key is known only once the case has its
        // receiver.
        std::function<std::vector<pf::Bytes>(uint32_t key)> writes;
        std::vector<std::string> events;
    };
    // Ten bytes are two and a half words, so the cut falls inside the type word and the receiver
    // must keep a partial word between reads.
    auto halves = [](const pf::Bytes& bytes) {
        return std::vector<pf::Bytes>{pf::Bytes(bytes.begin(), bytes.begin() + 10), pf::Bytes(bytes.begin() + 10, bytes.end())};
    };
    // The words of a frame are length, version, type, value and payload length, then the payload.
    // 20 is the bare header; the touch frame has 20 + 16 = 36 bytes. A frame that breaks the rules
    // yields nothing, yet the good one ahead of it in the same write still counts.
    const Case cases[] = {
        {"a select frame", [](uint32_t k) { return std::vector<pf::Bytes>{buttonFrame(k, 4, 1)}; }, {"5/1/3"}},
        {"written as 10 + 10", [&](uint32_t k) { return halves(buttonFrame(k, 4, 1)); }, {"5/1/3"}},
        {"after another frame", [](uint32_t k) { return std::vector<pf::Bytes>{join({buttonFrame(k, 0), buttonFrame(k, 4)})}; },
         {"3/1/3", "5/1/3"}},
        {"length 19", [](uint32_t k) { return std::vector<pf::Bytes>{frame(k, {19, 0x00010000, 4, 1, 0})}; }, {}},
        {"length 84", [](uint32_t k) { return std::vector<pf::Bytes>{frame(k, {84, 0x00010000, 4, 1, 0})}; }, {}},
        {"version 2", [](uint32_t k) { return std::vector<pf::Bytes>{frame(k, {20, 0x00020000, 4, 1, 0})}; }, {}},
        {"a good frame, then a bad one",
         [](uint32_t k) { return std::vector<pf::Bytes>{join({buttonFrame(k, 4), frame(k, {19, 0x00010000, 4, 1, 0})})}; },
         {"5/1/3"}},
        {"a touch frame", [](uint32_t k) { return std::vector<pf::Bytes>{frame(k, {36, 0x00010000, 256, 0, 16, 1500, 2, 0x000A0014, 0x001E0028})}; },
         {"32/0/3"}},
    };
    for (const Case& c : cases) {
        // Each case on a receiver of its own: the one before closed with its last connection.
        remote.portInfo("7,Test");
        // The argument is evaluated before eventsOf is entered, so the bytes are masked with the
        // key of the receiver that eventsOf then connects to.
        EXPECT_EQ(remote.eventsOf(c.writes(remote.keyNow())), c.events) << c.name;
    }
}

TEST(KRXDirectionalRemoteChannel, OnlyTheSessionsAddressIsAdmittedAndTheLastCloseEndsTheReceiver) {
    if (!shtest::inFreshProcess()) return;
    ChannelBox remote;
    ASSERT_FALSE(remote.portInfo("7,Test").isNull());
    auto [port, key] = remote.receiver();
    LoopbackClient stranger(port, "127.0.0.2");
    EXPECT_TRUE(stranger.send(buttonFrame(key, 4)));
    EXPECT_TRUE(stranger.closedByPeer());

    LoopbackClient first(port), second(port);
    first.close();
    EXPECT_TRUE(second.send(buttonFrame(key, 5)));
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return !remote.application.events.empty(); }));
    // The stranger's select was written before the menu frame, so had it been let in there would
    // be two events here.
    ASSERT_EQ(remote.application.events.size(), 1u) << "nothing from the stranger";
    EXPECT_EQ(remote.application.events[0]->remoteAction(), kGXRemoteMenuButton);
    EXPECT_EQ(remote.receiver(), std::make_pair(port, key)) << "one of two closed: the receiver stays";
    second.close();
    EXPECT_TRUE(RunningBox::pumpUntil([&] { return remote.receiver().first == 0; }));
    ASSERT_FALSE(remote.portInfo("7,Test").isNull());
    EXPECT_NE(remote.receiver(), std::make_pair(port, key)) << "a new port and key";
}

// The remote app of tests/sharing/support/touchpad_remote.py against the program's own wiring:
// the network-remote manager's translator answers its port request through the server.
TEST(KRXDirectionalRemotePythonRemote, APairedRemoteDrivesTheBoxOverTheRawChannel) {
    if (!shtest::inFreshProcess()) return;
    shtest::PairedRemotes paired;
    RunningBox box(1);
    RecordingApplication application;
    KRXTapdeckManager::installStartupService();
    (void)KRXTapdeckManager::sharedInstance();
    // These arguments ask for six events: one select, one for type 1, one for type 0, two for
    // types 2 and 3, and one playpause. The wait below counts on that number.
    RunningBox::Child python({"python3", VIMMERA_TOUCHPAD_REMOTE_SCRIPT, std::to_string(box.port), "text:select",
                              "frame:1", "split:0", "several:2,3", "text:playpause"},
                             box.root.pathFor("python.out"));
    EXPECT_EQ(python.wait(), 0) << shtest::readFile(box.root.pathFor("python.out"));
    EXPECT_NE(shtest::readFile(box.root.pathFor("python.out")).find("title Python remote"), std::string::npos);
    ASSERT_TRUE(RunningBox::pumpUntil([&] { return application.events.size() >= 6; }));
    std::vector<int32_t> actions;
    for (const auto& event : application.events) {
        actions.push_back(event->remoteAction());
        EXPECT_EQ(event->originator(), kGXEventOriginatorNetworkRemote);
    }
    // The prompt channel and the raw channel are two ways in; only each one's own order holds.
    std::sort(actions.begin(), actions.end());
    // The actions were sorted, so this list has to stand in rising order of the constants' values,
    // not in the order they were sent.
    EXPECT_EQ(actions, (std::vector<int32_t>{kGXRemoteUpButton, kGXRemoteDownButton, kGXRemotePlayPauseSelectButton,
                                             kGXRemoteLeftButton, kGXRemoteRightButton, kGXRemotePlayPauseButton}));
    // The shared manager outlives this function unless it is dropped here, while the box and the
    // application still exist.
    KRXTapdeckManagerInterface::setShared(nullptr);
}

}  // namespace
